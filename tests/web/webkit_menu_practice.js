'use strict';
// The main menu and practice in WebKit, the engine of Safari and of every
// iPhone browser: Debian's WebKitGTK (its MiniBrowser) driven through
// WebKitWebDriver by selenium-webdriver, under Xvfb. The menu is compared
// pixel for pixel with the native renderer's frame; practice is read back
// from the canvas. WebDriver here has no way to fix the page's clock before
// its scripts run, so the practice words are whatever the clock draws, and
// no touch screen, input method or other density: those are tried in
// Chromium (and all but touch and input methods in Firefox).
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { test, before, after } = require('node:test');
const web = require('./web_support');
const { serve } = require('./server');

const DRIVER = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.WEBKIT_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
if (!fs.existsSync(DRIVER) || !fs.existsSync(MINIBROWSER)) skip('no WebKitWebDriver and MiniBrowser');
if (!process.env.DISPLAY && !fs.existsSync('/usr/bin/Xvfb')) skip('no display and no Xvfb');
const { Builder, Key } = require(path.join(web.MODULES, 'selenium-webdriver'));

let server, xvfb, driverProcess, driver, base;

async function freePort() {
  const probe = await serve(web.SITE);
  const port = probe.address().port;
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

before(async () => {
  server = await serve(web.SITE);
  base = `http://127.0.0.1:${server.address().port}/`;
  const env = { ...process.env };
  if (!env.DISPLAY || process.env.TOBIX_WEB_XVFB !== '0') {
    const display = `:${90 + (process.pid % 500)}`;
    xvfb = childProcess.spawn('Xvfb', [display, '-screen', '0', '2000x1400x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    env.DISPLAY = display;
    await web.waitUntil('Xvfb', () => fs.existsSync(`/tmp/.X11-unix/X${display.slice(1)}`));
  }
  const port = await freePort();
  driverProcess = childProcess.spawn(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], { stdio: 'ignore', env });
  await web.waitUntil('WebKitWebDriver', () => fetch(`http://127.0.0.1:${port}/status`).then((r) => r.ok, () => false));
  driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] },
  }).build();
});

after(async () => {
  if (driver) await driver.quit();
  for (const child of [driverProcess, xvfb]) if (child) child.kill();
  if (server) {
    await new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
  }
});

// The page, with the helpers that read the canvas back put in after it loads.
async function open(width = 1366, height = 768) {
  await driver.manage().window().setRect({ width, height });
  await driver.get(base + 'index.html');
  await driver.executeScript(`(${web.pageHelpers})(arguments[0], arguments[1]);`, web.FONT, web.GLYPHS);
}

const readScreen = () => driver.executeScript('return window.__tobixRead();');

async function menuItem() {
  const i = web.uniqueBackground(await readScreen(), web.MENU_ITEM_ROWS);
  return i === null ? null : i + 1;
}

async function waitFrame(frame) {
  // In pieces: WebKitWebDriver garbles a very long script argument.
  const base64 = Buffer.from(frame.rgb).toString('base64');
  await driver.executeScript('window.__tobixPieces = [];');
  for (let at = 0; at < base64.length; at += 60000) {
    await driver.executeScript('window.__tobixPieces.push(arguments[0]);', base64.slice(at, at + 60000));
  }
  await driver.executeScript('window.__tobixExpect(window.__tobixPieces.join(""));');
  let differing = null;
  await web.waitUntil('the native renderer\'s frame', async () => {
    differing = await driver.executeScript('return window.__tobixMismatch(arguments[0], arguments[1]);',
      frame.width, frame.height);
    return differing === 0;
  }).catch(async (error) => {
    const where = await driver.executeScript(`
      const f = window.tobix.frameCanvas, d = f.getContext('2d').getImageData(0, 0, f.width, f.height).data;
      const e = window.__tobixExpected; let box = null, sample = null;
      for (let y = 0; y < f.height; y++) for (let x = 0; x < f.width; x++) {
        const i = (y * f.width + x) * 4, j = (y * f.width + x) * 3;
        if (d[i] !== e[j] || d[i + 1] !== e[j + 1] || d[i + 2] !== e[j + 2]) {
          box = box ? { l: Math.min(box.l, x), t: Math.min(box.t, y), r: Math.max(box.r, x), b: Math.max(box.b, y) } : { l: x, t: y, r: x, b: y };
          if (!sample) sample = [x, y, d[i], d[i + 1], d[i + 2], e[j], e[j + 1], e[j + 2]];
        }
      }
      return { box, sample };`);
    if (process.env.TOBIX_WEB_KEEP) {
      const url = await driver.executeScript('return window.tobix.frameCanvas.toDataURL();');
      fs.writeFileSync(process.env.TOBIX_WEB_KEEP, Buffer.from(url.split(',')[1], 'base64'));
    }
    throw new Error(`${error.message}: ${differing} pixels differ, ${JSON.stringify(where)}`);
  });
}

const keys = (...sequence) => driver.actions().sendKeys(...sequence).perform();

async function answerRow() {
  const cursor = await driver.executeScript('return window.tobix.cursor;');
  assert.ok(cursor.visible, 'no text cursor');
  return (await readScreen()).rows[Math.floor(cursor.y / 16)];
}

test('WebKit: the main menu appears as the native renderer draws it, fills the window and answers keys', async () => {
  await open();
  await waitFrame(web.expectedFrame([]));
  const layout = await driver.executeScript(`
    const r = document.getElementById('screen').getBoundingClientRect(), s = document.getElementById('stage');
    return { width: r.width, height: r.height, stage: [s.clientWidth, s.clientHeight], layout: window.tobix.layout };`);
  assert.ok(Math.min(layout.stage[0] - layout.width, layout.stage[1] - layout.height) <= 1, JSON.stringify(layout));
  assert.ok(layout.height >= 560, JSON.stringify(layout));
  await keys(Key.ARROW_DOWN, Key.ARROW_DOWN);
  await web.waitUntil('item 3', async () => (await menuItem()) === 3);
  await keys(Key.ARROW_UP);
  await web.waitUntil('item 2', async () => (await menuItem()) === 2);
  // The about window's colours follow the clock, which WebDriver cannot fix
  // here: its title is read back instead.
  await keys(Key.F1);
  await web.waitUntil('the about window', async () =>
    (await readScreen()).rows.some((row) => row.includes(web.canon('Інформація'))));
  // Its opening over (nothing drawn for a while), it waits for the key.
  await web.waitUntil('the about window open', () => driver.executeScript(
    'return performance.now() - window.tobix.lastShowAt > 400;'));
  await keys(Key.ESCAPE);
  await waitFrame(web.expectedFrame(['Down', 'Down', 'Up', 'F1', 'Escape']));
});

test('WebKit: practice takes Latin and Cyrillic, Backspace, a right answer and the hint', async () => {
  await open();
  await web.waitUntil('the main menu', async () => (await menuItem()) === 1);
  await keys(Key.ARROW_DOWN);
  await web.waitUntil('item 2', async () => (await menuItem()) === 2);
  await keys(Key.ENTER);
  const english = new Map(web.wordPairs().map(([en, uk]) => [web.canon(uk), en]));
  const asked = await web.waitUntil('a question', async () => web.question(await readScreen(), web.TYPING_QUESTION));
  assert.ok(english.has(asked), `not in the word list: ${asked}`);
  const empty = await web.waitUntil('the answer line', () => answerRow().catch(() => null));
  await keys('w', 'я', 'ї');
  const typed = await web.waitUntil('the typed text', async () => {
    const row = await answerRow();
    return row.includes(web.canon('wяї')) ? row : null;
  });
  assert.notStrictEqual(typed, empty);
  await keys(Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE);
  await web.waitUntil('the field empty again', async () => (await answerRow()) === empty);
  await keys(english.get(asked), Key.ENTER);
  const next = await web.waitUntil('the next question', async () => {
    const word = web.question(await readScreen(), web.TYPING_QUESTION);
    return word !== null && word !== asked ? word : null;
  });
  // The hint (Ctrl+F1) fills in the next word's English.
  await driver.actions().keyDown(Key.CONTROL).sendKeys(Key.F1).keyUp(Key.CONTROL).perform();
  await web.waitUntil('the hint in the field', async () => (await answerRow()).includes(web.canon(english.get(next))));
  const errors = await driver.executeScript('return window.tobix.state;');
  assert.strictEqual(errors, 'running');
});
