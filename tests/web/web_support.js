'use strict';
// What the browser tests share: the site served on 127.0.0.1, Debian's
// Chromium or Firefox through puppeteer-core (TOBIX_WEB_ENGINE=firefox:
// over WebDriver BiDi), the screen read back from the canvas's
// pixels (the program's font tells the characters), the native renderer's
// frames to compare the canvas with, and the word list of `tobix /dic`.
//
// Environment (the ctest registration sets it): TOBIX_WEB_SITE, the built
// site; TOBIX_WEB_MODULES, node_modules with puppeteer-core; TOBIX_WEB_FRAMES,
// the frame tool (tests/web/web_frames.cpp); TOBIX_BINARY, the native program;
// TOBIX_PICTURE_FILE, the picture file. Exits with 77 (skipped) when there is
// no such browser, no puppeteer-core, or no site and no emscripten to make one.
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('./server');

const ENGINE = process.env.TOBIX_WEB_ENGINE || 'chromium';
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const BROWSER = ENGINE === 'firefox' ? FIREFOX : CHROMIUM;
const SITE = path.resolve(process.env.TOBIX_WEB_SITE || path.join(__dirname, '../../build/web'));
const MODULES = path.resolve(process.env.TOBIX_WEB_MODULES || path.join(__dirname, '../../build/web-test/node_modules'));
const FRAMES = process.env.TOBIX_WEB_FRAMES || path.join(__dirname, '../../build/tests/web/tobix_web_frames');
const BINARY = process.env.TOBIX_BINARY || path.join(__dirname, '../../build/tobix');
const PICTURE_FILE = process.env.TOBIX_PICTURE_FILE || path.join(__dirname, '../../build/tobix.ovl');

function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}

function onPath(program) {
  return (process.env.PATH || '').split(':').some((dir) => fs.existsSync(path.join(dir, program)));
}

if (!fs.existsSync(BROWSER)) skip(`no ${ENGINE} at ${BROWSER}`);
if (!fs.existsSync(path.join(MODULES, 'puppeteer-core', 'package.json'))) {
  skip(`puppeteer-core missing from ${MODULES}: run scripts/install-deps.sh test (or make test), ` +
       'which installs it there with npm');
}
if (!fs.existsSync(path.join(SITE, 'index.html'))) {
  if (!onPath('emcc')) skip('no emscripten to build the site with');
  throw new Error(`no site at ${SITE}: make web`);
}
const puppeteer = require(path.join(MODULES, 'puppeteer-core'));

const MENU_TITLE = 'Головне меню';
const MENU_ITEM_ROWS = [12, 14, 16, 18, 20];
const CHOICE_FIRST_ROW = 11;
const TYPING_QUESTION = /на англійську мову слово '(.*)'\./;
const CHOICE_QUESTION = /Слово '(.*)' перекладається як:/;
const CELL_WIDTH = 8, CELL_HEIGHT = 16;

// --- The program's font and the characters of code page 1125.
const FONT_FILE = path.join(os.tmpdir(), `tobix-web-font-${process.pid}.bin`);
childProcess.execFileSync(FRAMES, ['--font', FONT_FILE]);
const fontFile = fs.readFileSync(FONT_FILE);
fs.rmSync(FONT_FILE, { force: true });
const FONT = Array.from(fontFile.subarray(0, 4096));
const GLYPHS = Array.from(fontFile.subarray(4096).toString('utf8'));
if (GLYPHS.length !== 256) throw new Error('the frame tool gave no character table');

// Characters whose glyphs look alike read as one (Latin and Cyrillic o, ...).
const canonOf = new Map();
{
  const first = new Map();
  for (let b = 0; b < 256; b++) {
    const key = FONT.slice(b * 16, b * 16 + 16).join(',');
    if (!first.has(key)) first.set(key, GLYPHS[b]);
    if (!canonOf.has(GLYPHS[b])) canonOf.set(GLYPHS[b], first.get(key));
  }
}
function canon(text) {
  return Array.from(text, (c) => canonOf.get(c) || c).join('');
}

// Runs in the page: reads the text screen back from the canvas, cell by
// cell, and compares the canvas with an expected frame.
function pageHelpers(font, glyphs) {
  const byKey = new Map();
  for (let b = 0; b < 256; b++) {
    const key = font.slice(b * 16, b * 16 + 16).join(',');
    if (!byKey.has(key)) byKey.set(key, glyphs[b]);
  }
  // The frame as the program drew it, one pixel a pixel (the page's
  // canvas shows it scaled).
  const pixels = () => {
    const canvas = window.tobix.frameCanvas;
    return { canvas, data: canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data };
  };
  // Text rows (characters as the font's first glyph of each shape) and the
  // background colour of each cell.
  window.__tobixRead = () => {
    const { canvas, data } = pixels();
    const rows = [], backgrounds = [];
    const colourAt = (x, y) => {
      const i = (y * canvas.width + x) * 4;
      return data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    };
    for (let row = 0; row < canvas.height / 16; row++) {
      let text = '';
      const bg = [];
      for (let column = 0; column < canvas.width / 8; column++) {
        const x0 = column * 8, y0 = row * 16;
        const back = colourAt(x0, y0);
        let fore = null, bits = [], inverse = [], mixed = false;
        for (let y = 0; y < 16; y++) {
          let b = 0;
          for (let x = 0; x < 8; x++) {
            const c = colourAt(x0 + x, y0 + y);
            if (c !== back) {
              if (fore === null) fore = c;
              else if (c !== fore) mixed = true;
              b |= 0x80 >> x;
            }
          }
          bits.push(b);
          inverse.push(~b & 0xFF);
        }
        let character = byKey.get(bits.join(','));
        let background = back;
        if (character === undefined && !mixed) {
          character = byKey.get(inverse.join(','));
          if (character !== undefined && fore !== null) background = fore;
        }
        text += mixed || character === undefined ? '\ufffd' : character;
        bg.push(background);
      }
      rows.push(text);
      backgrounds.push(bg);
    }
    return { rows, backgrounds };
  };
  window.__tobixExpect = (base64) => {
    window.__tobixExpected = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  };
  // Pixels that differ from the expected frame (RGB), the text cursor's
  // cell left out; -1 for a frame of another size.
  window.__tobixMismatch = (width, height) => {
    const { canvas, data } = pixels();
    if (canvas.width !== width || canvas.height !== height) return -1;
    const expected = window.__tobixExpected;
    const cursor = window.tobix.cursor;
    let differing = 0;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        if (cursor.visible && x >= cursor.x && x < cursor.x + 8 && y >= Math.floor(cursor.y / 16) * 16 &&
            y < Math.floor(cursor.y / 16) * 16 + 16) continue;
        const i = (y * width + x) * 4, j = (y * width + x) * 3;
        if (data[i] !== expected[j] || data[i + 1] !== expected[j + 1] || data[i + 2] !== expected[j + 2]) differing++;
      }
    }
    return differing;
  };
}

// Runs in the page before its scripts: a fixed local time of day (which
// seeds the program's random numbers), and the page's clock
// (window.tobixClock): real time that a test may move on with advance(ms),
// firing what falls due at once; with warp, the program's timed waits also
// pass at once and take no wall time.
function pageClock(timeOfDay, warp) {
  if (timeOfDay !== null) {
    const RealDate = Date;
    const fixed = new RealDate(2026, 0, 5).getTime() + timeOfDay;
    window.Date = class extends RealDate {
      constructor(...args) {
        if (args.length) super(...args);
        else super(fixed);
      }
      static now() { return fixed; }
    };
  }
  let ahead = 0, next = 1;
  const waits = new Map(), timers = new Map();
  const channel = new MessageChannel();
  channel.port1.onmessage = (event) => {
    const callback = waits.get(event.data);
    waits.delete(event.data);
    if (callback) callback();
  };
  const now = () => performance.now() + ahead;
  // A timer fires when its setTimeout does, as on the page's own clock, or
  // when the clock is moved past it.
  const fire = (id) => {
    const timer = timers.get(id);
    if (!timer) return;
    timers.delete(id);
    clearTimeout(timer.handle);
    timer.callback();
  };
  const arm = (id) => {
    const timer = timers.get(id);
    clearTimeout(timer.handle);
    timer.handle = setTimeout(() => fire(id), Math.max(0, timer.at - now()));
  };
  // What falls due fires in order now, or (inside a wait of the program,
  // which must not be called into) from the event loop.
  const moveOn = (ms, fireNow = true) => {
    ahead += Math.max(0, ms);
    if (fireNow) {
      const due = [...timers.keys()].filter((id) => timers.get(id).at <= now());
      for (const id of due.sort((a, b) => timers.get(a).at - timers.get(b).at)) fire(id);
    }
    for (const id of timers.keys()) arm(id);
  };
  window.tobixClock = {
    now,
    after(ms, callback, kind) {
      const id = next++;
      if (warp && kind === 'wait') {
        waits.set(id, callback);
        channel.port2.postMessage(id);
        moveOn(ms, false);
      } else {
        timers.set(id, { at: now() + ms, callback, handle: null });
        arm(id);
      }
      return id;
    },
    cancel(id) {
      waits.delete(id);
      const timer = timers.get(id);
      if (timer) clearTimeout(timer.handle);
      timers.delete(id);
    },
    advance: (ms) => moveOn(ms),
  };
}

// Runs in the page before its scripts: counts the timers and animation
// frames the page asks for (window.__timers).
function countTimers() {
  window.__timers = { timeout: 0, interval: 0, frame: 0 };
  const wrap = (name, counter) => {
    const original = window[name];
    window[name] = function (...args) {
      window.__timers[counter] += 1;
      return original.apply(this, args);
    };
  };
  wrap('setTimeout', 'timeout');
  wrap('setInterval', 'interval');
  wrap('requestAnimationFrame', 'frame');
}

// Until the program has waited for input for a while: its first waits for
// input are short ones (1, 2, 4 ... 512 ms), then it waits without limit.
async function waitIdle(page) {
  await waitUntil('the program idle', () => page.evaluate(() =>
    window.tobix.shows > 0 && performance.now() - window.tobix.lastShowAt > 1200));
}

// What the page does over ms while the program waits: timers asked for
// and frames drawn.
async function idleActivity(page, ms) {
  const before = await page.evaluate(() => ({ ...window.__timers, shows: window.tobix.shows }));
  await new Promise((resolve) => setTimeout(resolve, ms));
  const after = await page.evaluate(() => ({ ...window.__timers, shows: window.tobix.shows }));
  return Object.fromEntries(Object.keys(after).map((k) => [k, after[k] - before[k]]));
}

async function launch() {
  const server = await serve(SITE);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tobix-web-${ENGINE}-`));
  const browser = ENGINE === 'firefox' ? await puppeteer.launch({
    browser: 'firefox',
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0, 'media.autoplay.block-webaudio': false },
  }) : await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    // Chromium's WebUI omnibox popup loads about 150 modules of its own in
    // another renderer for every new window: each fresh context the tests
    // and benches open would have it compete with the page being measured.
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--no-first-run', '--no-default-browser-check',
      '--autoplay-policy=no-user-gesture-required', '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup'],
  });
  return {
    browser, server, base,
    async close() {
      await browser.close();
      await new Promise((resolve) => {
        server.close(resolve);
        server.closeAllConnections();
      });
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// What Firefox over WebDriver BiDi cannot do here, for the tests to skip
// with the reason: the DevTools protocol (touch and device emulation, input
// methods, offline mode, key events with their text) is Chromium's.
const CHROMIUM_ONLY = ENGINE === 'chromium' ? null :
  `${ENGINE} over WebDriver BiDi has no touch emulation, input method or offline mode`;

// A page of the site; errors on the page fail the test that reads them.
async function openPage(session, { query = '', timeOfDay = null, warp = false, device = null,
  context = null, base = session.base, offline = false, before = null } = {}) {
  const page = await (context || session.browser).newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  if (device && !CHROMIUM_ONLY) await page.emulate(device);
  else await page.setViewport(device ? device.viewport : { width: 1280, height: 900 });
  await page.evaluateOnNewDocument(pageClock, timeOfDay, warp);
  await page.evaluateOnNewDocument(pageHelpers, FONT, GLYPHS);
  if (before) await page.evaluateOnNewDocument(before);
  if (offline) {
    if (CHROMIUM_ONLY) throw new Error(CHROMIUM_ONLY);
    await page.setOfflineMode(true);
  }
  await page.goto(base + 'index.html' + query, { waitUntil: 'load' });
  return page;
}

async function readScreen(page) {
  return page.evaluate(() => window.__tobixRead());
}

async function waitUntil(what, probe, { timeout = 10000, interval = 20 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

async function waitForText(page, text, options) {
  const wanted = canon(text);
  return waitUntil(`'${text}' on the screen`, async () => {
    const screen = await readScreen(page);
    return screen.rows.some((row) => row.includes(wanted)) ? screen : null;
  }, options);
}

// The index of the one row among rows whose cells have a background none of
// the others has (a highlight bar), or null.
function uniqueBackground(screen, rows, columns = [10, 40, 60]) {
  const keys = rows.map((r) => columns.map((c) => screen.backgrounds[r][c]).join(','));
  for (let i = 0; i < keys.length; i++) {
    if (keys.length > 1 && keys.filter((k) => k === keys[i]).length === 1) return i;
  }
  return null;
}

async function menuItem(page) {
  const i = uniqueBackground(await readScreen(page), MENU_ITEM_ROWS);
  return i === null ? null : i + 1;
}

async function waitMenuItem(page, item, options) {
  return waitUntil(`item ${item} of the main menu highlighted`, async () => (await menuItem(page)) === item, options);
}

function question(screen, pattern) {
  const wanted = new RegExp(canon(pattern.source));
  for (const row of screen.rows) {
    const match = wanted.exec(row);
    if (match) return match[1];
  }
  return null;
}

// The frame the native renderer draws after the steps (tests/web/web_frames.cpp).
function expectedFrame(steps, { rows = 25, timeOfDay = null } = {}) {
  const file = path.join(os.tmpdir(), `tobix-web-frame-${process.pid}-${Date.now()}.ppm`);
  const args = [file];
  if (rows === 50) args.push('--rows=50');
  if (timeOfDay !== null) args.push(`--time-of-day=${timeOfDay}`);
  childProcess.execFileSync(FRAMES, args.concat(steps));
  const frame = readPpm(file);
  fs.rmSync(file, { force: true });
  return frame;
}

function pictureFrame(pictureFile = PICTURE_FILE) {
  const file = path.join(os.tmpdir(), `tobix-web-picture-${process.pid}.ppm`);
  childProcess.execFileSync(FRAMES, ['--picture', file, pictureFile]);
  const frame = readPpm(file);
  fs.rmSync(file, { force: true });
  return frame;
}

function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const header = bytes.subarray(0, 32).toString('latin1').match(/^P6\n(\d+) (\d+)\n255\n/);
  if (!header) throw new Error(`${file} is not a PPM frame`);
  return { width: Number(header[1]), height: Number(header[2]), rgb: bytes.subarray(header[0].length) };
}

// Waits until the canvas shows the frame pixel for pixel (the cursor's cell
// aside); on timeout, says how many pixels differ.
async function waitForFrame(page, frame, { timeout = 10000 } = {}) {
  await page.evaluate((b64) => window.__tobixExpect(b64), Buffer.from(frame.rgb).toString('base64'));
  let differing = null;
  const end = Date.now() + timeout;
  for (;;) {
    differing = await page.evaluate((w, h) => window.__tobixMismatch(w, h), frame.width, frame.height);
    if (differing === 0) return;
    if (Date.now() > end) {
      throw new Error(`the canvas differs from the native renderer's frame in ${differing} pixels` +
        (differing < 0 ? ' (another size)' : ''));
    }
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
}

// The centre of a cell (0-based) in page coordinates.
async function cellPoint(page, column, row) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const frame = window.tobix.frameCanvas;
    return { x: r.left, y: r.top, width: r.width, height: r.height, fw: frame.width, fh: frame.height };
  });
  return {
    x: box.x + (column * CELL_WIDTH + CELL_WIDTH / 2) * box.width / box.fw,
    y: box.y + (row * CELL_HEIGHT + CELL_HEIGHT / 2) * box.height / box.fh,
  };
}

// The word list as (English, Ukrainian) pairs, from `tobix /dic`, which
// needs a terminal: it runs under script(1).
let pairs = null;
function wordPairs() {
  if (!pairs) {
    const out = childProcess.execFileSync('script', ['-qc', `'${BINARY}' /dic`, '/dev/null'],
      { env: { ...process.env, TERM: 'xterm-256color', LC_ALL: 'C.UTF-8' } }).toString('utf8');
    pairs = out.split('\r\n').filter((line) => line.includes('\u2500')).map((line) => line.split('\u2500'));
  }
  return pairs;
}

// Key events straight through the DevTools protocol, sent together: their
// order is kept, and the page sees each as a keydown with its key and text.
// Characters a US keyboard lacks (Cyrillic) go with their text, as a layout
// that has them sends them.
const KEY_CODES = { Enter: 'Enter', ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', Backspace: 'Backspace',
  Escape: 'Escape', ' ': 'Space' };
async function sendKeys(page, keys) {
  if (CHROMIUM_ONLY) {
    // WebDriver's key actions, one after another.
    for (const key of keys) await page.keyboard.press(key);
    return;
  }
  if (!page.cdp) page.cdp = await page.createCDPSession();
  const sent = [];
  for (const key of keys) {
    const text = key === 'Enter' ? '\r' : key.length === 1 ? key : undefined;
    const code = KEY_CODES[key] || '';
    const windowsVirtualKeyCode = key === 'Enter' ? 13 : key === 'ArrowUp' ? 38 : key === 'ArrowDown' ? 40 : undefined;
    sent.push(page.cdp.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', key, code, text,
      unmodifiedText: text, windowsVirtualKeyCode }));
    sent.push(page.cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code, windowsVirtualKeyCode }));
  }
  await Promise.all(sent);
}

async function typeText(page, text) {
  await sendKeys(page, Array.from(text));
}

// An 8-bit RGB or RGBA PNG (as Chromium's screenshots are) as RGB pixels.
function decodePng(png) {
  const zlib = require('zlib');
  let offset = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const chunk = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      if (chunk[8] !== 8 || (chunk[9] !== 2 && chunk[9] !== 6) || chunk[12] !== 0) throw new Error('not an 8-bit RGB PNG');
      channels = chunk[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let value = line[i];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + i] = value & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < pixels.length; i += channels, j += 3) pixels.copy(rgb, j, i, i + 3);
  return { width, height, rgb };
}

module.exports = {
  ENGINE, CHROMIUM_ONLY, FONT, GLYPHS, MODULES, pageHelpers, decodePng, countTimers, idleActivity, waitIdle,
  puppeteer, SITE, BINARY, PICTURE_FILE, MENU_TITLE, MENU_ITEM_ROWS, CHOICE_FIRST_ROW, TYPING_QUESTION,
  CHOICE_QUESTION, canon, launch, openPage, readScreen, waitUntil, waitForText, uniqueBackground, menuItem,
  waitMenuItem, question, expectedFrame, pictureFrame, waitForFrame, cellPoint, wordPairs, typeText, sendKeys,
};
