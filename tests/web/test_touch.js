'use strict';
// On a phone (touch emulation): the row of on-screen keys appears and its
// keys act; a tap is a left click and a long press a right one; a tap on the
// answer line brings up the on-screen keyboard, whose text is typed. Each
// screen compared with the native renderer's frame of the same input.
const assert = require('assert');
const { test, before, after } = require('node:test');
const web = require('./web_support');

const TIME_OF_DAY = 15 * 3600 * 1000 + 777;
const PHONE = web.puppeteer.KnownDevices['Pixel 5'];
let session;
before(async () => { session = await web.launch(); });
after(async () => { await session.close(); });

async function tapKey(page, label) {
  const button = await page.$(`xpath/.//div[@id="touch-keys"]/button[normalize-space(.)="${label}"]`);
  assert.ok(button, `no on-screen key ${label}`);
  const box = await button.boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

test('the on-screen keys appear on a touch screen and act; taps and long presses click', async () => {
  const page = await web.openPage(session, { device: PHONE, timeOfDay: TIME_OF_DAY });
  const expect = (steps) => web.expectedFrame(steps, { timeOfDay: TIME_OF_DAY });
  await web.waitMenuItem(page, 1);
  const row = await page.evaluate(() => {
    const keys = document.getElementById('touch-keys');
    const r = keys.getBoundingClientRect(), screen = document.getElementById('screen').getBoundingClientRect();
    return { hidden: keys.hidden, height: r.height, below: r.top >= screen.bottom,
      labels: Array.from(keys.querySelectorAll('button[data-key]'), (b) => b.textContent),
      keyboard: !!document.getElementById('keyboard-button'),
      fullscreen: !document.fullscreenEnabled || !!keys.querySelector('#fullscreen-button') };
  });
  assert.strictEqual(row.hidden, false);
  assert.ok(row.height > 0 && row.below, JSON.stringify(row));
  assert.deepStrictEqual(row.labels, ['Esc', 'F1', 'F3', 'Shift+F3', 'Підказка', 'Alt+F10', '←', '↑', '↓', '→',
    'PgUp', 'PgDn', 'Enter']);
  assert.ok(row.keyboard && row.fullscreen, JSON.stringify(row));
  // The canvas fits the phone's width, proportions kept.
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { width: r.width, height: r.height, viewport: innerWidth };
  });
  assert.ok(box.width <= box.viewport && Math.abs(box.width * 400 - box.height * 640) < 640, JSON.stringify(box));

  await tapKey(page, '↓');
  await tapKey(page, '↓');
  await web.waitMenuItem(page, 3);
  await tapKey(page, '↑');
  await web.waitMenuItem(page, 2);
  await tapKey(page, 'F1');  // the about window
  await web.waitForFrame(page, expect(['Down', 'Down', 'Up', 'F1']));
  await tapKey(page, 'Esc');
  await web.waitForFrame(page, expect(['Down', 'Down', 'Up', 'F1', 'Escape']));
  const before = await web.menuItem(page);

  // A tap moves the highlight to item 3; a long press there asks for its help.
  const item3 = web.MENU_ITEM_ROWS[2];
  const at = await web.cellPoint(page, 30, item3);
  await page.touchscreen.tap(at.x, at.y);
  await web.waitMenuItem(page, 3);
  assert.notStrictEqual(before, 3);
  const steps = ['Down', 'Down', 'Up', 'F1', 'Escape', `mouse:30,${item3}`, `click:30,${item3}`];
  await web.waitForFrame(page, expect(steps));
  await page.touchscreen.touchStart(at.x, at.y);
  await page.evaluate(() => window.tobixClock.advance(500));
  await page.touchscreen.touchEnd();
  steps.push(`rclick:30,${item3}`);
  await web.waitForFrame(page, expect(steps));
  await tapKey(page, 'Esc');
  steps.push('Escape');
  await web.waitForFrame(page, expect(steps));
  // Fullscreen, and back: the button says which it offers.
  const fullscreen = () => page.evaluate(() => ({ on: !!document.fullscreenElement,
    label: document.getElementById('fullscreen-button').textContent }));
  await tapKey(page, 'Весь екран');
  // (the label follows the browser's fullscreenchange, a frame after the state)
  await web.waitUntil('fullscreen', async () => {
    const now = await fullscreen();
    return now.on && now.label === 'Звичайний екран';
  });
  await tapKey(page, 'Звичайний екран');
  await web.waitUntil('fullscreen left', async () => {
    const now = await fullscreen();
    return !now.on && now.label === 'Весь екран';
  });
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// Practice on the phone, reached with the on-screen keys; gives the steps
// so far and the cursor.
async function startPractice(page, expect) {
  await web.waitMenuItem(page, 1);
  await tapKey(page, '↓');
  await web.waitMenuItem(page, 2);
  await tapKey(page, 'Enter');
  const steps = ['Down', 'Enter'];
  await web.waitForFrame(page, expect(steps));
  const cursor = await page.evaluate(() => window.tobix.cursor);
  assert.ok(cursor.visible);
  return { steps, column: cursor.x / 8, line: Math.floor(cursor.y / 16), cursor };
}

const fieldFocused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id === 'text-input');

test('a tap in the answer\'s window raises the on-screen keyboard, a tap outside it does not; its text, compositions, Backspace and Enter arrive once', async () => {
  const page = await web.openPage(session, { device: PHONE, timeOfDay: TIME_OF_DAY });
  const expect = (steps) => web.expectedFrame(steps, { timeOfDay: TIME_OF_DAY });
  const { steps, column, line } = await startPractice(page, expect);
  // The desktop under the window (the bottom row): a click for the program, no keyboard.
  const outside = await web.cellPoint(page, 2, 24);
  await page.touchscreen.tap(outside.x, outside.y);
  steps.push('mouse:2,24', 'click:2,24');
  await web.waitForFrame(page, expect(steps));
  assert.strictEqual(await fieldFocused(page), false, 'a tap outside the window raised the keyboard');
  // The question two rows above the answer line, in the same window.
  const inside = await web.cellPoint(page, column + 3, line - 2);
  await page.touchscreen.tap(inside.x, inside.y);
  steps.push(`mouse:${column + 3},${line - 2}`, `click:${column + 3},${line - 2}`);
  await web.waitUntil('the on-screen keyboard\'s field focused', () => fieldFocused(page));
  // The on-screen keyboard's text comes as input events, not key presses.
  await page.keyboard.sendCharacter('я');
  await page.keyboard.sendCharacter('w');
  steps.push('text:яw');
  await web.waitForFrame(page, expect(steps));
  // A word composed as predictive and swipe keyboards do: each step of the
  // composition replaces the last, and the committed word comes once.
  const cdp = await page.createCDPSession();
  for (const text of ['c', 'ca', 'cat']) {
    await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  }
  await cdp.send('Input.insertText', { text: 'cat' });
  steps.push('text:cat');
  await web.waitForFrame(page, expect(steps));
  // Backspace as on-screen keyboards send it: a beforeinput without a key
  // code, or (where that cannot be held back) the field's text shortened.
  await page.evaluate(() => {
    const field = document.getElementById('text-input');
    field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true }));
  });
  steps.push('Backspace');
  await web.waitForFrame(page, expect(steps));
  await page.evaluate(() => {
    const field = document.getElementById('text-input');
    field.value = field.value.slice(0, -1);
    field.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
  });
  steps.push('Backspace');
  await web.waitForFrame(page, expect(steps));
  await tapKey(page, 'Підказка');
  steps.push('C-F1');
  await web.waitForFrame(page, expect(steps));
  // Enter from an on-screen keyboard: the hinted word is the answer.
  await page.evaluate(() => {
    const field = document.getElementById('text-input');
    field.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertLineBreak', bubbles: true, cancelable: true }));
  });
  steps.push('Enter');
  await web.waitForFrame(page, expect(steps));
  const field = await page.evaluate(() => {
    const f = document.getElementById('text-input');
    return { autocorrect: f.getAttribute('autocorrect'), autocapitalize: f.autocapitalize, spellcheck: f.spellcheck,
      autocomplete: f.autocomplete };
  });
  assert.deepStrictEqual(field, { autocorrect: 'off', autocapitalize: 'none', spellcheck: false, autocomplete: 'off' });
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// Runs in the page before its scripts: a visual viewport the test shrinks
// as an on-screen keyboard does (window.__keyboard(pixels), 0 to put it away).
function fakeVisualViewport() {
  const viewport = new EventTarget();
  Object.assign(viewport, { offsetLeft: 0, offsetTop: 0, scale: 1, width: innerWidth, height: innerHeight });
  Object.defineProperty(window, 'visualViewport', { value: viewport, configurable: true });
  window.__keyboard = (pixels, scale = 1) => {
    viewport.scale = scale;
    viewport.width = innerWidth / scale;
    viewport.height = (innerHeight - pixels) / scale;
    viewport.dispatchEvent(new Event('resize'));
  };
}

test('with the on-screen keyboard up the answer\'s window is shown large enough to read; the keyboard button raises it', async () => {
  const phone = { viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    isLandscape: true }, userAgent: PHONE.userAgent };
  const page = await web.openPage(session, { device: phone, timeOfDay: TIME_OF_DAY, before: fakeVisualViewport });
  const expect = (steps) => web.expectedFrame(steps, { timeOfDay: TIME_OF_DAY });
  const { cursor } = await startPractice(page, expect);
  await tapKey(page, '⌨');
  await web.waitUntil('the keyboard button focused the field', () => fieldFocused(page));
  await page.evaluate(() => window.__keyboard(200));
  const zoom = await web.waitUntil('the zoomed window', () => page.evaluate(() => {
    const canvas = document.getElementById('zoom');
    const r = canvas.getBoundingClientRect();
    return window.tobix.zoom && getComputedStyle(canvas).display !== 'none' ?
      { ...window.tobix.zoom, rect: { width: r.width, height: r.height } } : null;
  }));
  assert.ok(zoom.columnWidth >= 10, `${zoom.columnWidth} CSS px a column`);
  assert.ok(zoom.rect.width === 844 && zoom.rect.height === 190, JSON.stringify(zoom.rect));
  assert.ok(zoom.shown.y <= cursor.y && cursor.y + cursor.height <= zoom.shown.y + zoom.shown.h, 'the cursor is not shown');
  assert.ok(zoom.box.w >= 50 * 8 && zoom.box.w < 640, `the window is ${zoom.box.w} px wide`);
  // Typing shows in the zoomed window too: what it shows is the frame.
  await page.keyboard.sendCharacter('d');
  await web.waitForFrame(page, expect(['Down', 'Enter', 'text:d']));
  await page.evaluate(() => window.__keyboard(0));
  await web.waitUntil('the whole screen again', () => page.evaluate(() =>
    !window.tobix.zoom && getComputedStyle(document.getElementById('zoom')).display === 'none'));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a pinch with the focus on the screen\'s field zooms the page, not the answer\'s window; a keyboard under a pinch still does', async () => {
  const phone = { viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    isLandscape: true }, userAgent: PHONE.userAgent };
  const page = await web.openPage(session, { device: phone, timeOfDay: TIME_OF_DAY, before: fakeVisualViewport });
  const expect = (steps) => web.expectedFrame(steps, { timeOfDay: TIME_OF_DAY });
  await startPractice(page, expect);
  await page.evaluate(() => document.getElementById('text-input').focus());
  await web.waitUntil('the field focused', () => fieldFocused(page));
  const zoomed = () => page.evaluate(() => !!window.tobix.zoom && document.body.classList.contains('zoomed'));
  // [keyboard's height in CSS px, the page's pinch scale, window zoomed]
  const cases = [[0, 2, false], [0, 3, false], [200, 1, true], [200, 2, true], [40, 1, false]];
  for (const [keyboard, scale, wanted] of cases) {
    await page.evaluate((k, s) => window.__keyboard(k, s), keyboard, scale);
    await web.waitUntil(`zoomed ${wanted} for a keyboard of ${keyboard} px at scale ${scale}`,
      async () => (await zoomed()) === wanted);
  }
  assert.deepStrictEqual(page.errors, []);
  await page.close();

  // A real pinch on a desktop page, the focus resting on the screen's field.
  const desk = await web.openPage(session, { timeOfDay: TIME_OF_DAY });
  await web.waitMenuItem(desk, 1);
  await desk.keyboard.press('ArrowDown');
  await web.waitMenuItem(desk, 2);
  await desk.keyboard.press('Enter');
  await web.waitForFrame(desk, expect(['Down', 'Enter']));
  await desk.keyboard.press('Tab');
  await web.waitUntil('the field focused', () => fieldFocused(desk));
  const client = await desk.createCDPSession();
  await client.send('Input.synthesizePinchGesture', { x: 640, y: 450, scaleFactor: 2, gestureSourceType: 'mouse' });
  await web.waitUntil('the page pinched', () => desk.evaluate(() => visualViewport.scale > 1.5));
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.strictEqual(await desk.evaluate(() => document.body.classList.contains('zoomed')), false,
    'a pinch was taken for an on-screen keyboard');
  assert.deepStrictEqual(desk.errors, []);
  await desk.close();
});

test('the on-screen keys act once for each way of pressing them: a tap, Enter or Space after F4, a screen reader\'s click', async () => {
  const page = await web.openPage(session, { device: PHONE, timeOfDay: TIME_OF_DAY });
  await web.waitMenuItem(page, 1);
  const focusKey = async (label) => {
    await page.evaluate((l) => Array.from(document.querySelectorAll('#touch-keys button'))
      .find((b) => b.textContent.trim() === l).focus(), label);
  };
  await page.keyboard.press('F4');
  await web.waitUntil('the focus on the page\'s controls', () => page.evaluate(() =>
    document.body.classList.contains('in-controls')));
  // [how, the key, the menu item after it]
  const ways = [
    ['Enter', '↓', 2],
    ['Space', '↓', 3],
    ['click', '↓', 4],
    ['tap', '↑', 3],
    ['Enter', '↑', 2],
    ['tap', '↓', 3],
  ];
  for (const [how, label, item] of ways) {
    if (how === 'tap') {
      await tapKey(page, label);
    } else {
      await focusKey(label);
      if (how === 'click') await page.evaluate(() => document.activeElement.click());
      else await page.keyboard.press(how === 'Space' ? ' ' : how);
    }
    await web.waitMenuItem(page, item);
    await new Promise((resolve) => setTimeout(resolve, 150));
    assert.strictEqual(await web.menuItem(page), item, `${how} on ${label} acted more than once`);
  }
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a desktop page has no on-screen keys', async () => {
  const page = await web.openPage(session);
  assert.strictEqual(await page.evaluate(() => document.getElementById('touch-keys').hidden), true);
  await page.close();
});
