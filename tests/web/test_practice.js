'use strict';
// Practice in the browser: the answer line takes typed letters, Cyrillic
// ones included, a paste and Backspace; the hint key; a right answer counts.
// The page's time of day is fixed, so that the program draws the same words
// as the native run it is compared with, pixel for pixel.
const assert = require('assert');
const { test, before, after } = require('node:test');
const web = require('./web_support');

const TIME_OF_DAY = 10 * 3600 * 1000 + 1234;
let session;
before(async () => { session = await web.launch(); });
after(async () => { await session.close(); });

test('the answer line takes Cyrillic, a paste, a composition and Backspace; a right answer and a hint count', async (t) => {
  const page = await web.openPage(session, { timeOfDay: TIME_OF_DAY, before: web.countTimers });
  const expect = (steps) => web.expectedFrame(steps, { timeOfDay: TIME_OF_DAY });
  await web.waitMenuItem(page, 1);
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 2);
  await page.keyboard.press('Enter');
  const steps = ['Down', 'Enter'];
  await web.waitForFrame(page, expect(steps));
  const cursor = await page.evaluate(() => window.tobix.cursor);
  assert.ok(cursor.visible, 'no text cursor on the answer line');
  // Waiting for the answer, the page runs the cursor's blink alone: a timer
  // each half period (267 ms), no frames drawn by the program.
  await web.waitIdle(page);
  const idle = await web.idleActivity(page, 1600);
  assert.ok(idle.timeout >= 4 && idle.timeout <= 8, JSON.stringify(idle));
  assert.deepStrictEqual({ ...idle, timeout: 0 }, { timeout: 0, interval: 0, frame: 0, shows: 0 });

  await web.typeText(page, 'tя');
  steps.push('text:tя');
  await web.waitForFrame(page, expect(steps));
  const moved = await page.evaluate(() => window.tobix.cursor);
  assert.strictEqual(moved.x, cursor.x + 2 * 8, 'the cursor did not move on by two cells');

  // A paste types its text; its line end is left to the learner. Firefox
  // gives a paste event the page makes itself no text, so it is tried in
  // Chromium alone.
  if (web.CHROMIUM_ONLY) {
    t.diagnostic('paste not tried: Firefox gives a page-made paste event no text');
  } else {
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'ґb\n');
      window.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    steps.push('text:ґb');
    await web.waitForFrame(page, expect(steps));
  }

  // A word from an input method: its steps replace each other until it is
  // committed, once. Chromium's input method is driven through DevTools;
  // for Firefox (no input method over WebDriver BiDi) the test fires the
  // events in the order Firefox does, the last input after compositionend.
  await page.evaluate(() => document.getElementById('text-input').focus());
  if (web.CHROMIUM_ONLY) {
    await page.evaluate(() => {
      const field = document.getElementById('text-input');
      const start = field.value;
      field.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
      for (const text of ['d', 'do', 'dog']) {
        field.value = start + text;
        field.dispatchEvent(new CompositionEvent('compositionupdate', { data: text, bubbles: true }));
        field.dispatchEvent(new InputEvent('input', { data: text, inputType: 'insertCompositionText', isComposing: true, bubbles: true }));
      }
      field.dispatchEvent(new CompositionEvent('compositionend', { data: 'dog', bubbles: true }));
      field.dispatchEvent(new InputEvent('input', { data: 'dog', inputType: 'insertCompositionText', isComposing: false, bubbles: true }));
    });
  } else {
    const cdp = await page.createCDPSession();
    for (const text of ['d', 'do', 'dog']) {
      await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    }
    await cdp.send('Input.insertText', { text: 'dog' });
  }
  steps.push('text:dog');
  await web.waitForFrame(page, expect(steps));

  const typed = steps.filter((step) => step.startsWith('text:')).reduce((n, step) => n + [...step.slice(5)].length, 0);
  for (let i = 0; i < typed; i++) await page.keyboard.press('Backspace');
  steps.push(...Array(typed).fill('Backspace'));
  await web.waitForFrame(page, expect(steps));

  // The right answer, found from the question on the canvas.
  const english = new Map(web.wordPairs().map(([en, uk]) => [web.canon(uk), en]));
  const screen = await web.readScreen(page);
  const asked = web.question(screen, web.TYPING_QUESTION);
  assert.ok(asked && english.has(asked), `no known word asked: ${asked}`);
  await page.keyboard.type(english.get(asked));
  await page.keyboard.press('Enter');
  steps.push(`text:${english.get(asked)}`, 'Enter');
  await web.waitForFrame(page, expect(steps));

  // The hint: Ctrl+F1.
  await page.keyboard.down('Control');
  await page.keyboard.press('F1');
  await page.keyboard.up('Control');
  steps.push('C-F1');
  await web.waitForFrame(page, expect(steps));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
