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
      labels: Array.from(keys.querySelectorAll('button'), (b) => b.textContent) };
  });
  assert.strictEqual(row.hidden, false);
  assert.ok(row.height > 0 && row.below, JSON.stringify(row));
  assert.deepStrictEqual(row.labels, ['Esc', 'F1', 'F3', 'Shift+F3', 'Підказка', 'Alt+F10', '←', '↑', '↓', '→',
    'PgUp', 'PgDn', 'Enter']);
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
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a tap on the answer line raises the on-screen keyboard, which types', async () => {
  const page = await web.openPage(session, { device: PHONE, timeOfDay: TIME_OF_DAY });
  const expect = (steps) => web.expectedFrame(steps, { timeOfDay: TIME_OF_DAY });
  await web.waitMenuItem(page, 1);
  await tapKey(page, '↓');
  await web.waitMenuItem(page, 2);
  await tapKey(page, 'Enter');
  const steps = ['Down', 'Enter'];
  await web.waitForFrame(page, expect(steps));
  const cursor = await page.evaluate(() => window.tobix.cursor);
  assert.ok(cursor.visible);
  const column = cursor.x / 8, line = Math.floor(cursor.y / 16);
  const at = await web.cellPoint(page, column, line);
  await page.touchscreen.tap(at.x, at.y);
  steps.push(`mouse:${column},${line}`, `click:${column},${line}`);
  await web.waitUntil('the on-screen keyboard\'s field focused', () =>
    page.evaluate(() => document.activeElement && document.activeElement.id === 'text-input'));
  // The on-screen keyboard's text comes as input events, not key presses.
  await page.keyboard.sendCharacter('я');
  await page.keyboard.sendCharacter('w');
  steps.push('text:яw');
  await web.waitForFrame(page, expect(steps));
  await page.evaluate(() => {
    const field = document.getElementById('text-input');
    field.value = '';
    field.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
  });
  steps.push('Backspace');
  await web.waitForFrame(page, expect(steps));
  await tapKey(page, 'Підказка');
  steps.push('C-F1');
  await web.waitForFrame(page, expect(steps));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a desktop page has no on-screen keys', async () => {
  const page = await web.openPage(session);
  assert.strictEqual(await page.evaluate(() => document.getElementById('touch-keys').hidden), true);
  await page.close();
});
