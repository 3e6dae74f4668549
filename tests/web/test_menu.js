'use strict';
// The main menu in the browser as a learner meets it: it appears without a
// click, keys move the highlight, the word list opens and closes, a click
// moves the highlight, 80x50 rows, the end and a new start; each screen
// compared pixel for pixel with the native renderer's frame of it.
const assert = require('assert');
const fs = require('fs');
const { test, before, after } = require('node:test');
const os = require('os');
const path = require('path');
const url = require('url');
const web = require('./web_support');

const SOURCE = process.env.TOBIX_SOURCE || path.join(__dirname, '../..');
const BUILD = process.env.TOBIX_BUILD || path.join(SOURCE, 'build');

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

// Keys as the page's keydown handler sees them: [key, code, modifiers].
const PROGRAM_KEYS = [['F1', 'F1', {}], ['F3', 'F3', {}], ['F3', 'F3', { shiftKey: true }], ['F1', 'F1', { ctrlKey: true }],
  ['F10', 'F10', { altKey: true }], ['Tab', 'Tab', {}], ['Backspace', 'Backspace', {}], ['PageUp', 'PageUp', {}],
  ['j', 'KeyJ', { ctrlKey: true }], [' ', 'Space', {}], ['/', 'Slash', {}], ['x', 'KeyX', { altKey: true }]];
const BROWSER_KEYS = [['=', 'Equal', { ctrlKey: true }], ['-', 'Minus', { ctrlKey: true }], ['0', 'Digit0', { ctrlKey: true }],
  ['l', 'KeyL', { ctrlKey: true }], ['ArrowLeft', 'ArrowLeft', { altKey: true }], ['ArrowRight', 'ArrowRight', { altKey: true }],
  ['d', 'KeyD', { altKey: true }], ['F6', 'F6', {}], ['I', 'KeyI', { ctrlKey: true, shiftKey: true }],
  ['J', 'KeyJ', { ctrlKey: true, shiftKey: true }], ['f', 'KeyF', { ctrlKey: true }], ['p', 'KeyP', { ctrlKey: true }],
  ['s', 'KeyS', { ctrlKey: true }], ['PageUp', 'PageUp', { ctrlKey: true }], ['PageDown', 'PageDown', { ctrlKey: true }],
  ['F5', 'F5', {}], ['F12', 'F12', {}]];

// Runs in the page: the keys whose default action the page did not prevent.
function keysLeftToBrowser(keys) {
  const left = [];
  for (const [key, code, modifiers] of keys) {
    const event = new KeyboardEvent('keydown', { key, code, ...modifiers, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    if (!event.defaultPrevented) left.push(key + ' ' + JSON.stringify(modifiers));
  }
  return left;
}

// The page's key decision while the program loads (page/keys.js with the
// key table the build prints), run in Node: the site carries it bundled.
async function pageKeyDecision() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-web-keys-'));
  fs.writeFileSync(path.join(dir, 'package.json'), '{"type": "module"}\n');
  fs.copyFileSync(path.join(SOURCE, 'src/host/web/page/keys.js'), path.join(dir, 'keys.js'));
  fs.copyFileSync(path.join(BUILD, 'web-build/key_table.js'), path.join(dir, 'key_table.js'));
  try {
    const { keptWhileLoading } = await import(url.pathToFileURL(path.join(dir, 'keys.js')));
    const { NAMED, PLACES } = await import(url.pathToFileURL(path.join(dir, 'key_table.js')));
    return { keptWhileLoading, NAMED, PLACES };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

test('while the program loads the page keeps the keys its key table names, and only those', async () => {
  // Every key name and place of the table with every combination of the
  // five modifiers, and a few keys outside it: the page's copy decides as
  // the program's own mapping does.
  const { keptWhileLoading, NAMED, PLACES } = await pageKeyDecision();
  const keys = [...Object.keys(NAMED).map((k) => [k, k]), ...Object.keys(PLACES).map((c) => ['Unidentified', c]),
    ...Object.keys(PLACES).map((c) => ['q', c]), ['я', 'KeyZ'], ['€', 'KeyE'], ['F7', 'F7'], ['Dead', 'Quote'],
    ['Shift', 'ShiftLeft'], ['\t', ''], ['ab', 'KeyA']];
  const cases = [];
  for (const [key, code] of keys) {
    for (let modifiers = 0; modifiers < 32; modifiers++) cases.push([key, code, modifiers]);
  }
  const page = await web.openPage(session);
  await web.waitMenuItem(page, 1);
  const taken = await page.evaluate(async (all) => {
    const module = await createTobix({ noInitialRun: true, tobixPage: {}, print() {}, printErr() {} });
    return all.map(([key, code, modifiers]) => module.tobixKeyTaken(key, code, modifiers));
  }, cases);
  const differing = cases.filter(([key, code, modifiers], i) => keptWhileLoading(key, code, modifiers) !== taken[i])
    .map(([key, code, modifiers]) => `${key} ${code} ${modifiers}`);
  assert.deepStrictEqual(differing, []);
  assert.ok(taken.includes(true) && taken.includes(false), 'the cases hold keys of both kinds');
  await page.close();

  // Keys that come before the program runs: the page holds the program's
  // from the browser already, and lets the browser's pass.
  const loading = await web.openPage(session, { before: () => {
    // The program's code is compiled before the page's scripts run: its
    // instance is held back until the keys have been tried.
    const instantiate = WebAssembly.instantiate;
    const held = new Promise((resolve) => { window.__letProgramRun = resolve; });
    WebAssembly.instantiate = (...args) => held.then(() => instantiate.apply(WebAssembly, args));
    window.__keysWhileLoading = new Promise((resolve) => {
      window.addEventListener('DOMContentLoaded', () => {
        // The page's script may come after this: wait until its handler is in.
        const probe = () => (window.tobix ? resolve() : setTimeout(probe, 1));
        probe();
      });
    }).then(() => ({ state: window.tobix.state, shows: window.tobix.shows }));
  } });
  const early = await loading.evaluate(async (program, browser, left) => {
    const seen = await window.__keysWhileLoading;
    const run = new Function(`return (${left})`)();
    return { seen, program: run(program), browser: run(browser) };
  }, PROGRAM_KEYS, BROWSER_KEYS, keysLeftToBrowser.toString());
  assert.strictEqual(early.seen.shows, 0, 'the program had already started');
  assert.deepStrictEqual(early.program, [], 'program keys the browser kept while loading');
  assert.strictEqual(early.browser.length, BROWSER_KEYS.length, JSON.stringify(early));
  await loading.evaluate(() => window.__letProgramRun());
  await web.waitUntil('the program running', () => loading.evaluate(() => window.tobix.shows > 0));
  await loading.close();
});

test('the browser keeps none of the program\'s keys and gets its own; Alt+X ends the program and a key starts it again', async () => {
  const page = await web.openPage(session);
  await web.waitMenuItem(page, 1);
  const left = await page.evaluate(keysLeftToBrowser, PROGRAM_KEYS);
  assert.deepStrictEqual(left, [], 'keys the browser kept');
  const passed = await page.evaluate(keysLeftToBrowser, BROWSER_KEYS);
  assert.strictEqual(passed.length, BROWSER_KEYS.length, 'keys of the browser the page held back');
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

test('the program\'s code served as any file still runs; none at all is said, and a key tries again', async () => {
  const fs = require('fs');
  const os = require('os');
  const path = require('path');
  const { serve } = require('./server');
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-web-code-'));
  fs.cpSync(web.SITE, root, { recursive: true });
  const servers = [];
  const at = async (options) => {
    const server = await serve(root, 0, options);
    servers.push(server);
    return `http://127.0.0.1:${server.address().port}/`;
  };
  try {
    // Not application/wasm: the streaming compile fails, the bytes compile.
    const plain = await web.openPage(session, { base: await at({ types: { '.wasm': 'application/octet-stream' } }) });
    await web.waitForFrame(plain, web.expectedFrame([]));
    assert.deepStrictEqual(plain.errors, []);
    await plain.close();

    // Not there: the page says why; once it is, a key starts the program.
    fs.renameSync(path.join(root, 'tobix.wasm'), path.join(root, 'kept.wasm'));
    const page = await web.openPage(session, { base: await at() });
    await web.waitUntil('the failure said', () => page.evaluate(() => window.tobix.state === 'ended'));
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(status, /Програма зупинилася через помилку \(.*404.*\)/);
    fs.renameSync(path.join(root, 'kept.wasm'), path.join(root, 'tobix.wasm'));
    await page.keyboard.press('KeyA');
    await web.waitUntil('a new start', () => page.evaluate(() => window.tobix.state === 'running'));
    await web.waitForFrame(page, web.expectedFrame([]));
    await web.waitMenuItem(page, 1);
    await page.close();
  } finally {
    for (const server of servers) {
      await new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      });
    }
    fs.rmSync(root, { recursive: true, force: true });
  }
});

// The canvas as the page shows it, from a screenshot of its box.
async function shownCanvas(page) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  return { box, image: web.decodePng(await page.screenshot({ clip: box })) };
}

// Runs in the page: where the screen and the page's parts are, in CSS
// pixels, and whether the canvas holds the frame in whole blocks.
function measureLayout() {
  const rect = (id) => {
    const element = document.getElementById(id);
    if (!element || element.hidden || getComputedStyle(element).display === 'none') return null;
    const r = element.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width, height: r.height,
      scrollWidth: element.scrollWidth, clientWidth: element.clientWidth };
  };
  const canvas = document.getElementById('screen'), frame = window.tobix.frameCanvas;
  const k = canvas.width / frame.width;
  const shown = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const original = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
  let offBlocks = 0;
  for (let y = 0; y < canvas.height; y += 7) {
    for (let x = 0; x < canvas.width; x += 5) {
      const i = (y * canvas.width + x) * 4, j = (Math.floor(y / k) * frame.width + Math.floor(x / k)) * 4;
      if (shown[i] !== original[j] || shown[i + 1] !== original[j + 1] || shown[i + 2] !== original[j + 2]) offBlocks++;
    }
  }
  return { screen: rect('screen'), stage: rect('stage'), header: rect('header') || null, keys: rect('touch-keys'),
    hint: rect('turn-hint'), k, whole: Number.isInteger(k) && canvas.height === frame.height * k, offBlocks,
    ratio: window.devicePixelRatio, layout: window.tobix.layout, viewport: [innerWidth, innerHeight] };
}

// [width, height, density, phone, what must hold]
const SIZES = [
  [1920, 1080, 1, false, (m) => assert.ok(m.screen.height >= 900, 'a large screen filled')],
  [1536, 864, 1.25, false, (m) => assert.ok(m.screen.height >= 650)],
  [1366, 768, 1, false, (m) => assert.ok(m.screen.height >= 560, 'at least 560 CSS px tall')],
  [820, 1180, 2, true, (m) => assert.ok(m.screen.width >= 800)],
  [844, 390, 3, true, (m) => {
    assert.ok(m.screen.height >= 300, 'at least 300 CSS px tall');
    if (web.CHROMIUM_ONLY) return;  // no touch screen: no key row
    assert.ok(m.keys && m.keys.top >= m.screen.bottom - 0.5, 'the key row covers the screen');
    assert.ok(m.keys.height < 60 && m.keys.scrollWidth <= m.keys.clientWidth, 'the key row is not one line');
  }],
  [390, 844, 3, true, (m) => {
    assert.ok(m.screen.width >= 370, 'at least 370 CSS px wide');
    if (web.CHROMIUM_ONLY) return;
    assert.ok(m.hint && m.hint.height < 30, 'no one-line hint to turn the phone');
  }],
];

test('the screen fills the page at every size and density, crisp, its shape kept and nothing cut', async (t) => {
  if (web.CHROMIUM_ONLY) t.diagnostic(`phones without touch: ${web.CHROMIUM_ONLY}`);
  for (const [width, height, density, phone, holds] of SIZES) {
    const page = await web.openPage(session, { device: { viewport: { width, height, deviceScaleFactor: density,
      isMobile: phone, hasTouch: phone, isLandscape: width > height }, userAgent: '' } });
    await web.waitMenuItem(page, 1);
    const m = await page.evaluate(measureLayout);
    const where = `${width}x${height}@${density}: ${JSON.stringify(m)}`;
    // Inside the stage, one side of it filled (to a device pixel), 8:5.
    assert.ok(m.screen.left >= m.stage.left - 0.5 && m.screen.right <= m.stage.right + 0.5 &&
      m.screen.top >= m.stage.top - 0.5 && m.screen.bottom <= m.stage.bottom + 0.5, `cut: ${where}`);
    const slack = Math.min(m.stage.width - m.screen.width, m.stage.height - m.screen.height);
    assert.ok(slack <= 1, `not filled: ${where}`);
    assert.ok(Math.abs(m.screen.width * 5 - m.screen.height * 8) <= 8, `shape: ${where}`);
    // The canvas is the frame at a whole multiple, that multiple the least
    // that is not smaller than the screen in device pixels.
    assert.ok(m.whole && m.offBlocks === 0, `not whole blocks: ${where}`);
    assert.ok(m.k >= m.screen.height * density / 400 - 0.01 && m.k - 1 < m.screen.height * density / 400, where);
    if (m.header) assert.ok(m.header.height < 30, `the header is more than a line: ${where}`);
    holds(m);
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  }
});

test('the screen is laid out again when a line of the page comes, the density changes or the window turns', async () => {
  const page = await web.openPage(session, { device: { viewport: { width: 1366, height: 768, deviceScaleFactor: 1 },
    userAgent: '' } });
  await web.waitMenuItem(page, 1);
  const first = await page.evaluate(measureLayout);
  // A line under the screen, as after a picture file or at the end.
  await page.evaluate(() => { document.getElementById('status').textContent = 'Рядок під екраном.'; });
  await web.waitUntil('the screen made room', async () => {
    const m = await page.evaluate(measureLayout);
    return m.screen.bottom <= m.stage.bottom + 0.5 && m.screen.height < first.screen.height;
  });
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await web.waitUntil('the screen as before', async () =>
    (await page.evaluate(measureLayout)).screen.height === first.screen.height);
  // Another density (another monitor, the browser's zoom): more device pixels, a larger multiple.
  // The emulated density comes without the events a browser sends when it
  // zooms (a resize) or moves to another monitor (the media query): the
  // test sends the zoom's.
  await page.setViewport({ width: 1366, height: 768, deviceScaleFactor: 1.5 });
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  const denser = await web.waitUntil('a new layout at 1.5', async () => {
    const m = await page.evaluate(measureLayout);
    return m.layout.ratio === 1.5 ? m : null;
  });
  assert.strictEqual(denser.k, Math.ceil(denser.screen.height * 1.5 / 400 - 0.01));
  assert.ok(denser.whole && denser.offBlocks === 0);
  // Turned to portrait.
  await page.setViewport({ width: 768, height: 1366, deviceScaleFactor: 1 });
  // The new viewport comes first, the layout after it (the stage's size is
  // observed): wait for the layout made for it.
  const turned = await web.waitUntil('a portrait layout', async () => {
    const m = await page.evaluate(measureLayout);
    return m.viewport[0] === 768 && m.layout.ratio === 1 && m.screen.right <= m.stage.right + 0.5 ? m : null;
  });
  assert.ok(turned.screen.width >= 760 && turned.screen.right <= turned.stage.right + 0.5, JSON.stringify(turned));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('?rows=50 starts in 80x50; where a whole multiple fills the page it is shown pixel for pixel', async () => {
  const page = await web.openPage(session, { query: '?rows=50' });
  const frame = web.expectedFrame([], { rows: 50 });
  await web.waitForFrame(page, frame);
  // Twice the frame fills the width: each of its pixels a 2x2 block, exactly.
  await page.setViewport({ width: 1280, height: 2000 });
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
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('opened from disk, the page says in Ukrainian that it must be served, and how', async () => {
  const page = await session.browser.newPage();
  await page.goto('file://' + require('path').join(web.SITE, 'index.html'), { waitUntil: 'load' });
  const shown = await page.evaluate(() => {
    const note = document.getElementById('from-disk');
    const visible = (element) => element.getClientRects().length > 0;
    return { note: visible(note) ? note.innerText : null, screen: visible(document.getElementById('screen')) };
  });
  assert.ok(shown.note, 'no word about serving the page');
  assert.match(shown.note, /веб-сервер/);
  assert.match(shown.note, /python3 -m http\.server 8000/);
  assert.strictEqual(shown.screen, false, 'a black screen shown under the note');
  await page.close();
});
