'use strict';
// The main menu in the browser as a learner meets it: it appears without a
// click, keys move the highlight, the word list opens and closes, a click
// moves the highlight, 80x50 rows, the end and a new start; each screen
// compared pixel for pixel with the native renderer's frame of it.
const assert = require('assert');
const { test, before, after } = require('node:test');
const web = require('./web_support');

let session;
before(async () => { session = await web.launch(); });
after(async () => { await session.close(); });

test('the main menu appears and answers keys at once, as the native renderer draws it', async () => {
  const page = await web.openPage(session, { before: web.countTimers });
  await web.waitForFrame(page, web.expectedFrame([]));
  await web.waitForText(page, web.MENU_TITLE);
  // Waiting for a key, the page does nothing at all.
  await web.waitIdle(page);
  assert.deepStrictEqual(await web.idleActivity(page, 1500), { timeout: 0, interval: 0, frame: 0, shows: 0 });
  // No click first: the keys go to the program from the start.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 3);
  await web.waitForFrame(page, web.expectedFrame(['Down', 'Down']));
  await page.keyboard.press('ArrowUp');
  await web.waitMenuItem(page, 2);
  await page.keyboard.press('End');
  await web.waitMenuItem(page, 5);
  await page.keyboard.press('Home');
  await web.waitMenuItem(page, 1);

  // The word list opens on Enter and closes on Esc.
  await page.keyboard.press('Enter');
  await web.waitForFrame(page, web.expectedFrame(['Enter']));
  const [english, ukrainian] = web.wordPairs()[0];
  await web.waitForText(page, `${english}  -  ${ukrainian}`);
  await page.keyboard.press('PageDown');
  const [english9] = web.wordPairs()[8];
  await web.waitForText(page, english9);
  await page.keyboard.press('Escape');
  await web.waitForText(page, web.MENU_TITLE);
  await web.waitMenuItem(page, 1);
  await web.waitForFrame(page, web.expectedFrame(['Enter', 'PageDown', 'Escape']));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('a click moves the highlight; the context menu stays shut; a press and release in one wait both count', async () => {
  const page = await web.openPage(session);
  await web.waitMenuItem(page, 1);
  // Item 4 is on row 19 (0-based 18).
  const point = await web.cellPoint(page, 30, web.MENU_ITEM_ROWS[3]);
  await page.mouse.move(point.x, point.y);
  await page.mouse.down();
  await page.mouse.up();
  await web.waitMenuItem(page, 4);
  await web.waitForFrame(page, web.expectedFrame([`mouse:30,${web.MENU_ITEM_ROWS[3]}`, `click:30,${web.MENU_ITEM_ROWS[3]}`]));

  // Both buttons handed over in one go, before the program runs again.
  const second = await web.cellPoint(page, 30, web.MENU_ITEM_ROWS[1]);
  await page.evaluate((x, y) => {
    const canvas = document.getElementById('screen');
    const send = (type, buttons) => canvas.dispatchEvent(new PointerEvent(type, {
      clientX: x, clientY: y, buttons, button: 0, pointerType: 'mouse', pointerId: 1, bubbles: true }));
    send('pointermove', 0);
    send('pointerdown', 1);
    send('pointerup', 0);
  }, second.x, second.y);
  await web.waitMenuItem(page, 2);

  const opened = await page.evaluate((x, y) => {
    const event = new MouseEvent('contextmenu', { clientX: x, clientY: y, bubbles: true, cancelable: true });
    return document.getElementById('screen').dispatchEvent(event);
  }, point.x, point.y);
  assert.strictEqual(opened, false, 'the context menu was not prevented');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('the browser keeps none of the program\'s keys; Alt+X ends the program and a key starts it again', async () => {
  const page = await web.openPage(session);
  await web.waitMenuItem(page, 1);
  const prevented = await page.evaluate(() => {
    const keys = [['F1', 'F1', {}], ['F3', 'F3', {}], ['F3', 'F3', { shiftKey: true }], ['F1', 'F1', { ctrlKey: true }],
      ['F10', 'F10', { altKey: true }], ['Tab', 'Tab', {}], ['Backspace', 'Backspace', {}], ['PageUp', 'PageUp', {}],
      ['j', 'KeyJ', { ctrlKey: true }], [' ', 'Space', {}], ['/', 'Slash', {}]];
    const left = [];
    for (const [key, code, modifiers] of keys) {
      const event = new KeyboardEvent('keydown', { key, code, ...modifiers, bubbles: true, cancelable: true });
      document.body.dispatchEvent(event);
      if (!event.defaultPrevented) left.push(key);
    }
    return left;
  });
  assert.deepStrictEqual(prevented, [], 'keys the browser kept');
  // Those keys went to the program too: start afresh.
  await page.reload({ waitUntil: 'load' });
  await web.waitMenuItem(page, 1);

  await page.keyboard.down('Alt');
  await page.keyboard.press('KeyX');
  await page.keyboard.up('Alt');
  await web.waitUntil('the end', () => page.evaluate(() => window.tobix.state === 'ended'));
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  assert.match(status, /Програму завершено/);
  assert.strictEqual(await page.evaluate(() => window.tobix.status), 0);
  await page.keyboard.press('KeyA');
  await web.waitUntil('a new start', () => page.evaluate(() => window.tobix.state === 'running'));
  await web.waitForFrame(page, web.expectedFrame([]));
  // Menu item 5 ends it too; a click starts it again.
  await page.keyboard.press('End');
  await web.waitMenuItem(page, 5);
  await page.keyboard.press('Enter');
  await web.waitUntil('the end', () => page.evaluate(() => window.tobix.state === 'ended'));
  const point = await web.cellPoint(page, 40, 12);
  await page.mouse.click(point.x, point.y);
  await web.waitMenuItem(page, 1);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// The canvas as the page shows it, from a screenshot of its box.
async function shownCanvas(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return { box, image: web.decodePng(await page.screenshot({ clip: box })) };
}

test('?rows=50 starts in 80x50; the canvas scales crisply and keeps the proportions', async () => {
  const page = await web.openPage(session, { query: '?rows=50' });
  const frame = web.expectedFrame([], { rows: 50 });
  await web.waitForFrame(page, frame);
  // Room for twice the frame: each of its pixels a 2x2 block, exactly.
  await page.setViewport({ width: 1400, height: 1800 });
  await web.waitUntil('the canvas at twice its size', () => page.evaluate(() =>
    document.getElementById('screen').getBoundingClientRect().width === 1280));
  const twice = await shownCanvas(page);
  assert.strictEqual(twice.box.height, 1600);
  let off = 0;
  for (let y = 0; y < 1600; y++) {
    for (let x = 0; x < 1280; x++) {
      const i = (y * 1280 + x) * 3, j = ((y >> 1) * 640 + (x >> 1)) * 3;
      for (let k = 0; k < 3; k++) if (twice.image.rgb[i + k] !== frame.rgb[j + k]) off++;
    }
  }
  assert.strictEqual(off, 0, 'the doubled canvas is not the frame in 2x2 blocks');

  // Less room than the frame: shrunk with the proportions kept, nearest
  // neighbour (no colour that the frame lacks).
  await page.setViewport({ width: 500, height: 900 });
  await web.waitUntil('the canvas shrunk', () => page.evaluate(() =>
    document.getElementById('screen').getBoundingClientRect().width <= 500));
  const small = await shownCanvas(page);
  assert.ok(Math.abs(small.box.width * 800 - small.box.height * 640) < 800, JSON.stringify(small.box));
  const colours = new Set();
  for (let j = 0; j < frame.rgb.length; j += 3) colours.add(frame.rgb.readUIntBE(j, 3));
  let blended = 0;
  for (let i = 0; i < small.image.rgb.length; i += 3) if (!colours.has(small.image.rgb.readUIntBE(i, 3))) blended++;
  assert.strictEqual(blended, 0, 'pixels of colours the frame does not have');
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
