'use strict';
// The page for learners who listen to it or use no mouse: the live region
// says each step of the main flows in the screen's own words, the
// accessibility tree holds the current window's text, axe-core finds no
// WCAG 2.2 A or AA fault in any main state, and the keyboard alone reaches
// the picture chooser, chooses a file and comes back to the screen.
//
// The program runs on a clock whose timed waits pass at once.
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const { test, before, after } = require('node:test');
const web = require('./web_support');

const AXE = path.join(path.dirname(require.resolve(path.join(
  process.env.TOBIX_WEB_MODULES || path.join(__dirname, '../../build/web-test/node_modules'), 'axe-core'))), 'axe.min.js');
const WCAG_22_A_AA = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22a', 'wcag22aa'];
const TIMEOUT = { timeout: 20000, interval: 10 };

let session;
before(async () => { session = await web.launch(); });
after(async () => { await session.close(); });

// What the live region says now, one line of the screen a sentence (the
// region says them as one paragraph).
const spoken = (page) => page.evaluate(() => document.getElementById('reading').textContent);

async function waitSaid(page, what, probe) {
  return web.waitUntil(what, async () => {
    const said = await spoken(page);
    return probe(said) ? said : null;
  }, TIMEOUT);
}

async function violations(page, state) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ path: AXE });
  const result = await page.evaluate((tags) => axe.run(document, { runOnly: { type: 'tag', values: tags } }),
    WCAG_22_A_AA);
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepStrictEqual(found, [], `axe in ${state}`);
}

// Every name and value in Chromium's accessibility tree, joined.
async function accessibilityTree(page) {
  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  return nodes;
}
async function accessibleText(page) {
  const nodes = await accessibilityTree(page);
  return nodes.map((n) => [n.name && n.name.value, n.value && n.value.value].filter(Boolean).join(' ')).join('\n');
}

// The focus ring of the screen lies whole within the stage and the window
// (the stage clips what lies outside it), and a screenshot shows its colour
// in the middle of each of its four sides.
async function focusRingWhole(page, what) {
  const RING = [0xff, 0xff, 0x55];
  // Laid out anew for the window: the same box twice, a while apart.
  let last = null;
  const ring = await web.waitUntil(`${what}: the screen laid out`, async () => {
    const now = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    const style = getComputedStyle(screen);
    const box = screen.getBoundingClientRect();
    const stage = document.getElementById('stage').getBoundingClientRect();
    const reach = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth);
    const at = (b, d) => ({ left: b.left - d, top: b.top - d, right: b.right + d, bottom: b.bottom + d });
    return box.width > 0 && Math.abs(box.right - box.left - screen.offsetWidth) < 1 && {
      style: style.outlineStyle, color: style.outlineColor, width: parseFloat(style.outlineWidth),
      outer: at(box, reach), stage: at(stage, 0), view: { width: innerWidth, height: innerHeight },
    };
    });
    const same = now && last && JSON.stringify(now) === JSON.stringify(last);
    last = now;
    return same && now;
  }, { interval: 250 });
  assert.strictEqual(ring.style, 'solid', what);
  assert.strictEqual(ring.color, `rgb(${RING.join(', ')})`, what);
  assert.ok(ring.width >= 2, `${what}: a ring ${ring.width}px wide`);
  const { outer, view } = ring;
  // Less than half a pixel over: the canvas lies on whole pixels, the stage may not.
  const stage = { left: ring.stage.left - 0.5, top: ring.stage.top - 0.5,
    right: ring.stage.right + 0.5, bottom: ring.stage.bottom + 0.5 };
  assert.ok(outer.left >= stage.left && outer.top >= stage.top && outer.right <= stage.right &&
    outer.bottom <= stage.bottom, `${what}: the ring ${JSON.stringify(outer)} beyond the stage ${JSON.stringify(stage)}`);
  assert.ok(outer.left >= 0 && outer.top >= 0 && outer.right <= view.width && outer.bottom <= view.height,
    `${what}: the ring ${JSON.stringify(outer)} beyond the window`);
  const shot = web.decodePng(await page.screenshot());
  const scale = shot.width / view.width;
  const inset = ring.width / 2;
  const middle = { x: (outer.left + outer.right) / 2, y: (outer.top + outer.bottom) / 2 };
  const sides = { left: [outer.left + inset, middle.y], right: [outer.right - inset, middle.y],
    top: [middle.x, outer.top + inset], bottom: [middle.x, outer.bottom - inset] };
  for (const [side, [x, y]] of Object.entries(sides)) {
    const i = (Math.floor(y * scale) * shot.width + Math.floor(x * scale)) * 3;
    const pixel = [...shot.rgb.subarray(i, i + 3)];
    assert.ok(pixel.every((v, c) => Math.abs(v - RING[c]) <= 8), `${what}: the ring's ${side} side is ${pixel}`);
  }
}

async function press(page, key, modifier) {
  if (modifier) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  if (modifier) await page.keyboard.up(modifier);
}

// After an answer the verdict is said, and the next question with it or in a
// reading of its own soon after (a loaded machine may show the page between
// the two): both, from what the region has said since the key.
async function answered(page, key, verdictStart) {
  const from = await page.evaluate(() => window.__said.length);
  await press(page, key);
  const QUESTION = /на англійську мову слово '(.*?)'\./;
  return web.waitUntil(`the verdict ${verdictStart} and the next question`, async () => {
    const list = await page.evaluate((n) => window.__said.slice(n), from);
    const at = list.findIndex((s) => s.startsWith(verdictStart));
    if (at < 0) return null;
    const question = list.slice(at).find((s) => QUESTION.test(s));
    return question ? { said: list[at], question } : null;
  }, TIMEOUT);
}

test('the live region says each step; the tree holds the window; axe finds nothing', async () => {
  const page = await web.openPage(session, { warp: true });
  const english = new Map(web.wordPairs().map(([en, uk]) => [uk, en]));
  // Everything the region says, kept (notices held for a while pass at once
  // on this clock).
  await page.evaluate(() => {
    window.__said = [];
    const region = document.getElementById('reading');
    new MutationObserver(() => window.__said.push(region.textContent))
      .observe(region, { childList: true, subtree: true, characterData: true });
  });

  let said = await waitSaid(page, 'the main menu', (s) => s.includes('Головне меню') && s.includes('1 з 5'));
  assert.match(said, /Знайомство зі словником, навчання\., 1 з 5/);
  assert.strictEqual(await page.evaluate(() => document.getElementById('reading').closest('[lang]').lang), 'uk');
  await violations(page, 'the main menu');
  // The screen: named, described, and where the keys go from the start.
  const screenNode = (await accessibilityTree(page)).find((n) => n.name && n.name.value === 'Екран програми Tobix');
  assert.ok(screenNode, 'no node for the screen');
  assert.strictEqual(screenNode.name.value, 'Екран програми Tobix');
  assert.match(screenNode.description.value, /F2 — прочитати весь екран знову; F4 — до елементів сторінки/);
  // Tab takes the focus to it (keys reach the program wherever it is).
  await press(page, 'Tab');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'text-input');
  const tree = await accessibleText(page);
  for (const item of ['Головне меню', 'Знайомство зі словником, навчання.', 'Вихід із програми.'])
    assert.ok(tree.includes(item), `not in the accessibility tree: ${item}`);

  await press(page, 'ArrowDown');
  said = await waitSaid(page, 'item 2', (s) => s.includes('2 з 5'));
  assert.strictEqual(said, 'Практика, перевірка знань, клавіатурний тренінг., 2 з 5.');

  // Practice: the question, a right, a wrong and a hinted answer.
  await press(page, 'Enter');
  const QUESTION = /на англійську мову слово '(.*?)'\./;
  said = await waitSaid(page, 'the first question', (s) => QUESTION.test(s));
  assert.match(said, /^Практика\. /);
  await violations(page, 'practice');
  let word = said.match(QUESTION)[1];
  assert.ok(english.has(word), `not a word of the list: ${word}`);
  assert.ok((await accessibleText(page)).includes(`Перекладіть на англійську мову слово '${word}'.`),
    'the question is not in the accessibility tree');
  // English words are marked as English.
  const marked = await page.evaluate(() => [...document.querySelectorAll('#screen-text [lang=en]')]
    .map((e) => e.textContent));
  assert.ok(marked.includes('Ctrl') && marked.includes('Esc'), JSON.stringify(marked));

  await page.keyboard.type(english.get(word));
  let verdict = await answered(page, 'Enter', 'Правильно:');
  word = verdict.question.match(QUESTION)[1];

  await page.keyboard.type('zzz');
  verdict = await answered(page, 'Enter', 'Помилково:');
  said = verdict.said;
  assert.ok(said.includes(`Була помилка в слові: ${word} (${english.get(word)}, а не 'zzz')`), said);
  word = verdict.question.match(QUESTION)[1];

  await press(page, 'F1', 'Control');
  said = await waitSaid(page, 'the hint', (s) => s === `${english.get(word)}.`);
  await press(page, 'Enter');
  said = await waitSaid(page, 'a hinted answer', (s) => s.startsWith('Правильно: Підказок:'));

  // The end of practice: the results window.
  await press(page, 'Escape');
  said = await waitSaid(page, 'the results', (s) => !QUESTION.test(s) && s.includes('3'));
  await violations(page, 'the results window');
  await press(page, 'Enter');
  await waitSaid(page, 'the menu again', (s) => s.includes('2 з 5'));

  // The about window.
  await press(page, 'F1');
  said = await waitSaid(page, 'the about window', (s) => s.includes('Tobix 1.09g'));
  await violations(page, 'the about window');
  await press(page, 'Enter');
  await waitSaid(page, 'the menu after the about window', (s) => s.includes('4 з 5'));

  // The test: a typed question, then the choices, then the mark.
  await press(page, 'ArrowUp');
  await waitSaid(page, 'item 3', (s) => s.includes('3 з 5'));
  await press(page, 'Enter');
  said = await waitSaid(page, 'a test question', (s) => QUESTION.test(s) && s.includes('Контрольна робота'));
  assert.ok(said.includes('ганебне тікання'), said);
  const notices = await page.evaluate(() => window.__said);
  assert.ok(notices.some((n) => n.includes('Тихше, почалась контрольна!')), 'the opening notice was not said');
  assert.ok(notices.some((n) => n.includes('Контрольна робота по англійській мові.')), 'the heading was not said');
  const answers = [];
  for (let n = 0; n < 168; n++) answers.push('x', 'Enter');
  await web.sendKeys(page, answers);
  const CHOICE = /Слово '(.*?)' перекладається як:/;
  said = await waitSaid(page, 'the choice phase', (s) => CHOICE.test(s));
  assert.match(said, /, 1 з 11\. /);
  assert.ok(said.includes('Enter — вибрати'), said);
  // All eleven translations are said, and the first one again with its place.
  // The eleven translations, as the screen's text copy has them (rows 12..22).
  const choices = await page.evaluate(() =>
    [...document.querySelectorAll('#screen-text div')].slice(11, 22).map((row) => row.textContent));
  assert.strictEqual(choices.filter(Boolean).length, 11, JSON.stringify(choices));
  for (const choice of choices) assert.ok(said.includes(`${choice}.`), `${choice} not said: ${said}`);
  assert.ok(said.includes(`${choices[0]}, 1 з 11.`), said);
  await violations(page, 'the choice phase');
  await press(page, 'ArrowDown');
  said = await waitSaid(page, 'the second choice', (s) => s.endsWith('2 з 11.'));
  assert.strictEqual(said, `${choices[1]}, 2 з 11.`);
  for (let n = 0; n < 169; n++) {
    const before = await spoken(page);
    await press(page, 'Enter');
    if (n < 168) await waitSaid(page, `choice ${n + 2}`, (s) => s !== before && CHOICE.test(s));
  }
  said = await waitSaid(page, 'the mark', (s) => s.includes('Ваша оцінка'));
  assert.match(said, /Зроблено помилок: \d+/);
  assert.match(said, /Ваша оцінка : \d\.\d/);
  await violations(page, 'the mark');
  assert.deepStrictEqual(page.errors, []);
});

test('F2 reads the screen again; F4 to the controls, the picture chooser, and back', async () => {
  const page = await web.openPage(session, { warp: true });
  await waitSaid(page, 'the main menu', (s) => s.includes('1 з 5'));
  await page.evaluate(() => { document.querySelector('#reading').replaceChildren(); });
  await press(page, 'F2');
  const again = await waitSaid(page, 'the screen again', (s) => s.length > 0);
  assert.ok(again.startsWith('Навчання англійському, поповнення словникового запасу. Головне меню.'), again);

  await press(page, 'F4');
  const focused = () => page.evaluate(() => {
    const e = document.activeElement;
    return e ? e.id || e.tagName : null;
  });
  // The page's controls, in order; Tab and Shift+Tab move among them.
  const first = await focused();
  assert.ok(first && first !== 'text-input' && first !== 'BODY', `F4 gave the focus to ${first}`);
  const walked = [first];
  while (walked[walked.length - 1] !== 'ovl-file' && walked.length < 6) {
    await press(page, 'Tab');
    walked.push(await focused());
  }
  assert.strictEqual(walked[walked.length - 1], 'ovl-file', `Tab went ${walked.join(' → ')}`);
  if (walked.length > 1) {
    await press(page, 'Tab', 'Shift');
    assert.strictEqual(await focused(), walked[walked.length - 2]);
    await press(page, 'Tab');
    assert.strictEqual(await focused(), 'ovl-file');
  }
  // The focus is visible on the chooser's label, and the screen's ring is gone.
  const outline = (selector) => page.evaluate((s) => getComputedStyle(document.querySelector(s)).outlineStyle, selector);
  assert.strictEqual(await outline('footer label'), 'solid');
  assert.strictEqual(await outline('#screen'), 'none', 'the screen keeps its ring with the focus elsewhere');
  // Keys now are the page's: Tab and arrows do not reach the program.
  await press(page, 'ArrowDown');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.strictEqual(await web.menuItem(page), 1, 'a key reached the program from the controls');

  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 5000 }), press(page, ' ')]);
  await chooser.accept([web.PICTURE_FILE]);
  await web.waitUntil('the file taken', async () =>
    (await page.evaluate(() => document.getElementById('status').textContent)).includes('tobix.ovl'), TIMEOUT);

  await press(page, 'Escape');
  assert.strictEqual(await focused(), 'text-input');
  assert.strictEqual(await outline('#screen'), 'solid', 'the screen has the focus back without its ring');
  await press(page, 'ArrowDown');
  await waitSaid(page, 'the screen has the keys again', (s) => s.includes('2 з 5'));
  // F4 there and back again.
  await press(page, 'F4');
  assert.strictEqual(await focused(), first);
  await press(page, 'F4');
  assert.strictEqual(await focused(), 'text-input');
  assert.deepStrictEqual(page.errors, []);
});

// The hidden field's text and caret, and the line under the screen's cursor.
async function fieldAndLine(page) {
  return page.evaluate(() => {
    const f = document.getElementById('text-input');
    const { x, y } = window.tobix.cursor;
    return { value: f.value, start: f.selectionStart, end: f.selectionEnd, row: Math.floor(y / 16), column: x / 8,
      cursor: window.tobix.cursor.visible };
  });
}

// Waits until the hidden field holds text with its caret at caret, and the
// canvas shows the same text on the cursor's row, the cursor caret cells in.
async function waitMirrored(page, what, text, caret = [...text].length) {
  let last;
  try {
    return await web.waitUntil(what, async () => {
      last = await fieldAndLine(page);
      if (last.value !== text || last.start !== caret || last.end !== caret) return null;
      if (!text) return last;
      const row = (await web.readScreen(page)).rows[last.row];
      const from = last.column - caret;
      return row.slice(from, from + text.length) === web.canon(text) ? last : null;
    }, TIMEOUT);
  } catch (error) {
    throw new Error(`${error.message}: ${JSON.stringify(last)}`);
  }
}

test('the hidden field holds the answer line as it is typed, for the screen reader\'s echo; a hint is said', async () => {
  const page = await web.openPage(session, { warp: true });
  const english = new Map(web.wordPairs().map(([en, uk]) => [uk, en]));
  await waitSaid(page, 'the main menu', (s) => s.includes('1 з 5'));
  await press(page, 'Tab');
  assert.strictEqual((await fieldAndLine(page)).value, '', 'the field holds text in the menu');
  await press(page, 'ArrowDown');
  await waitSaid(page, 'item 2', (s) => s.includes('2 з 5'));
  await press(page, 'Enter');
  const QUESTION = /на англійську мову слово '(.*?)'\./;
  let said = await waitSaid(page, 'the first question', (s) => QUESTION.test(s));
  const start = await waitMirrored(page, 'an empty answer line', '');
  assert.ok(start.cursor, 'no cursor on the answer line');

  // Each edit, with what the line then holds and where the caret is.
  const cdp = await page.createCDPSession();
  const edits = [
    ['keys', () => page.keyboard.type('ca'), 'ca', 2],
    ['a Cyrillic letter', () => page.keyboard.type('я'), 'caя', 3],
    ['Left', () => press(page, 'ArrowLeft'), 'caя', 2],
    ['a letter inside', () => page.keyboard.type('t'), 'catя', 3],
    ['End', () => press(page, 'End'), 'catя', 4],
    ['a composition', async () => {
      for (const text of ['d', 'do', 'dog'])
        await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      await cdp.send('Input.insertText', { text: 'dog' });
    }, 'catяdog', 7],
    ['Backspace', () => press(page, 'Backspace'), 'catяdo', 6],
    ['Home', () => press(page, 'Home'), 'catяdo', 0],
    ['a Backspace at the start', () => press(page, 'Backspace'), 'catяdo', 0],
  ];
  for (const [what, edit, text, caret] of edits) {
    await edit();
    await waitMirrored(page, `the line after ${what}`, text, caret);
  }
  await cdp.detach();

  // A wrong answer: the next question's line, and the field, are empty.
  await press(page, 'Enter');
  said = await waitSaid(page, 'a wrong answer', (s) => s.startsWith('Помилково:') && QUESTION.test(s));
  await waitMirrored(page, 'the line after a wrong answer', '');

  // A hint that completes a word one letter short of it is said, as any hint.
  const word = english.get(said.match(QUESTION)[1]);
  await page.keyboard.type(word.slice(0, -1));
  await waitMirrored(page, 'the word less its last letter', word.slice(0, -1));
  await press(page, 'F1', 'Control');
  await waitSaid(page, 'the hint', (s) => s === `${word}.`);
  await waitMirrored(page, 'the hinted word', word);

  // Out of the answer line, the field is empty again.
  await press(page, 'Escape');
  await waitSaid(page, 'the results', (s) => !QUESTION.test(s));
  await waitMirrored(page, 'the results window', '');
  assert.deepStrictEqual(page.errors, []);
});

test('the focus ring of the screen is whole on every side, on a desktop and a phone', async () => {
  for (const viewport of [{ width: 1280, height: 900 }, { width: 1366, height: 768 },
    { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }]) {
    const page = await web.openPage(session, { device: { viewport } });
    await web.waitForText(page, 'Головне меню', TIMEOUT);
    await press(page, 'Tab');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'text-input');
    await focusRingWhole(page, `${viewport.width}x${viewport.height}`);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  }
});
