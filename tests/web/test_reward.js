'use strict';
// A whole test answered right in the browser, as a learner who knows every
// word would: 168 words typed, 169 chosen, the mark 5.0, the congratulation,
// then the pictures of the site's tobix.ovl, the first compared pixel for
// pixel with the native renderer's, and the main menu again; on the way the
// first answer is taken back (Alt+F10), which rings the bell. Then a picture
// file of the learner's own, dropped on the page, serves the next show.
//
// The words are read off the canvas and looked up in the list `tobix /dic`
// writes. The program runs on a clock whose timed waits pass at once (the
// page's window.tobixClock): its many window animations take no wall time.
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');
const web = require('./web_support');

const RECORD_BYTES = 768 + 320 * 200;
const TIMEOUT = { timeout: 20000, interval: 5 };
let session;
before(async () => { session = await web.launch(); });
after(async () => { await session.close(); });

// In the page before its scripts: the tones the bell makes.
function countTones() {
  window.__tones = [];
  const Context = window.AudioContext;
  const made = [];
  window.AudioContext = class extends Context {
    constructor(...args) {
      super(...args);
      made.push(this);
    }
  };
  Object.defineProperty(window, '__audioStates', { get: () => made.map((context) => context.state) });
  const create = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () {
    const tone = create.call(this);
    const start = tone.start.bind(tone);
    tone.start = (...args) => {
      window.__tones.push({ type: tone.type, hz: tone.frequency.value, state: this.state });
      return start(...args);
    };
    return tone;
  };
}

// With takeBack, the first answer is taken back once (Alt+F10, which rings
// the bell) and given again.
async function perfectTest(page, { takeBack = false, note = () => {} } = {}) {
  const english = new Map(web.wordPairs().map(([en, uk]) => [web.canon(uk), en]));
  const ukrainian = new Map(web.wordPairs().map(([en, uk]) => [web.canon(en), web.canon(uk)]));
  await web.waitMenuItem(page, 1, TIMEOUT);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 3);
  await page.keyboard.press('Enter');

  let asked = null, previous = null;
  for (let n = 0; n < 168; n++) {
    asked = await web.waitUntil(`typed word ${n + 1}`, async () => {
      const word = web.question(await web.readScreen(page), web.TYPING_QUESTION);
      return word !== null && word !== asked ? word : null;
    }, TIMEOUT);
    assert.ok(english.has(asked), `not in the word list: ${asked}`);
    if (takeBack && n === 1) {
      const first = previous;
      await page.keyboard.down('Alt');
      await page.keyboard.press('F10');
      await page.keyboard.up('Alt');
      await web.waitUntil('the first word again', async () =>
        web.question(await web.readScreen(page), web.TYPING_QUESTION) === first, TIMEOUT);
      const tones = await page.evaluate(() => window.__tones);
      const sound = await page.evaluate(() => window.__audioStates);
      if (web.CHROMIUM_ONLY && !sound.includes('running')) {
        // No audio output here: Firefox keeps its AudioContext suspended.
        note(`the bell not heard: ${web.ENGINE}'s AudioContext stays ${sound.join(', ') || 'unmade'} without an audio device`);
      } else {
        assert.deepStrictEqual(tones, [{ type: 'square', hz: 800, state: 'running' }], 'the bell');
      }
      await web.sendKeys(page, ['Enter']);  // the answer given before is in the field
      asked = await web.waitUntil('the second word again', async () => {
        const word = web.question(await web.readScreen(page), web.TYPING_QUESTION);
        return word !== null && word !== first ? word : null;
      }, TIMEOUT);
    }
    previous = asked;
    await web.sendKeys(page, Array.from(english.get(asked)).concat(['Enter']));
  }

  asked = null;
  const rows = Array.from({ length: 11 }, (_, i) => web.CHOICE_FIRST_ROW + i);
  for (let n = 0; n < 169; n++) {
    let screen, bar;
    asked = await web.waitUntil(`chosen word ${n + 1}`, async () => {
      screen = await web.readScreen(page);
      const word = web.question(screen, web.CHOICE_QUESTION);
      if (word === null || word === asked) return null;
      bar = web.uniqueBackground(screen, rows, [25, 42, 60]);
      return bar === null ? null : word;
    }, TIMEOUT);
    const offered = rows.map((r) => screen.rows[r].slice(22, 62).trim());
    const target = offered.indexOf(ukrainian.get(asked));
    assert.ok(target >= 0, `'${asked}' not offered: ${offered.join(' | ')}`);
    const key = target > bar ? 'ArrowDown' : 'ArrowUp';
    await web.sendKeys(page, Array(Math.abs(target - bar)).fill(key).concat(['Enter']));
  }

  await web.waitForText(page, '5.0', TIMEOUT);
  await page.keyboard.press(' ');
  await web.waitForText(page, ' Поздоровляю ', TIMEOUT);
  await page.keyboard.press(' ');
}

// The pictures, one a key, until the main menu is back; gives how many.
async function watchPictures(page, first) {
  await web.waitForFrame(page, first, TIMEOUT);
  let shown = 0;
  let last = null;
  for (;;) {
    const frame = await web.waitUntil('a picture or the main menu', async () => {
      const state = await page.evaluate(() => {
        const canvas = window.tobix.frameCanvas;
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const colours = new Set();
        for (let i = 0; i < data.length; i += 4 * 97) colours.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
        let hash = 0;
        for (let i = 0; i < data.length; i += 4 * 13) hash = (hash * 31 + data[i] + data[i + 1] * 7 + data[i + 2] * 13) | 0;
        return { colours: colours.size, hash, cursor: window.tobix.cursor.visible };
      });
      const text = (await web.readScreen(page)).rows.join('');
      if (text.includes(web.canon(web.MENU_TITLE))) return { menu: true };
      return state.colours > 16 && state.hash !== last ? state : null;
    }, TIMEOUT);
    if (frame.menu) return shown;
    assert.strictEqual(frame.cursor, false, 'the cursor shows over the picture');
    last = frame.hash;
    shown += 1;
    assert.ok(shown <= 50, 'the show does not end');
    await page.keyboard.press(' ');
  }
}

test('a perfect test earns the pictures of the site (the bell on the way); a dropped picture file serves the next show', async (t) => {
  const page = await web.openPage(session, { warp: true, before: countTones });
  await perfectTest(page, { takeBack: true, note: (text) => t.diagnostic(text) });
  const shown = await watchPictures(page, web.pictureFrame());
  assert.strictEqual(shown, fs.statSync(web.PICTURE_FILE).size / RECORD_BYTES, 'pictures in tobix.ovl');
  await web.waitMenuItem(page, 1, TIMEOUT);

  // A file of the learner's own: the shipped pictures, last one first, two of them.
  const shipped = fs.readFileSync(web.PICTURE_FILE);
  const records = shipped.length / RECORD_BYTES;
  const own = Buffer.concat([shipped.subarray((records - 1) * RECORD_BYTES), shipped.subarray(0, RECORD_BYTES)]);
  const ownFile = path.join(os.tmpdir(), `tobix-web-own-${process.pid}.ovl`);
  fs.writeFileSync(ownFile, own);
  // Given on the page as a learner drops it; the line the page says then.
  const drop = (name, bytes) => page.evaluate(async (b64, name) => {
    const before = document.getElementById('status').textContent;
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    for (;;) {
      const now = document.getElementById('status').textContent;
      if (now !== before && now.includes(name)) return now;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  }, bytes.toString('base64'), name);
  assert.match(await drop('own.ovl', own), /Малюнки з файлу «own\.ovl» \(2\) покажуться/);
  // Files that are not picture files are refused, and the pictures in use stay.
  const notPictures = [
    ['empty.ovl', Buffer.alloc(0), /порожній/],
    ['photo.ovl', Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), shipped.subarray(8, RECORD_BYTES)]), /зображення/],
    ['notes.ovl', Buffer.from('a text, not pictures\n'.repeat(2944)), /не файл малюнків/],
    ['cut.ovl', shipped.subarray(0, RECORD_BYTES + 1000), /довжина не ділиться/],
    ['text.ovl', Buffer.alloc(RECORD_BYTES, 'x'), /немає палітр/],
  ];
  for (const [name, bytes, says] of notPictures) {
    const line = await drop(name, bytes);
    assert.match(line, says, name);
    assert.match(line, /Малюнки лишаються ті самі/, name);
  }
  await perfectTest(page);
  assert.strictEqual(await watchPictures(page, web.pictureFrame(ownFile)), 2, 'pictures in the dropped file');
  fs.rmSync(ownFile, { force: true });
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
