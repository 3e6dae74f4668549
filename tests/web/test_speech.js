'use strict';
// The English words said with the browser's voice: after a right answer, a
// wrong one and a hint in practice, the page of the word list with Space;
// nothing in the test, nothing with the switch off; the switch remembered
// for the next visit; and where the browser has no English voice (headless
// Chromium's case) the switch says so and stays off.
//
// speechSynthesis is observed from the test: its speak and cancel are
// replaced before the page's scripts run. For the speaking path the test
// also gives the page a list of voices, since headless Chromium has none.
const assert = require('assert');
const { test, before, after } = require('node:test');
const web = require('./web_support');

const TIMEOUT = { timeout: 20000, interval: 10 };
const NO_VOICE = /немає англійського голосу/;
let session;
before(async () => { session = await web.launch(); });
after(async () => { await session.close(); });

// In the page before its scripts: utterances recorded (text, lang, voice,
// rate) in window.__said, cancels counted, with the browser's own voices.
function recordSpeech() {
  window.__said = [];
  window.__cancels = 0;
  window.__log = [];
  if (!window.speechSynthesis) return;
  speechSynthesis.speak = (u) => {
    window.__log.push('speak');
    window.__said.push({ text: u.text, lang: u.lang, voice: u.voice ? u.voice.name : null, rate: u.rate });
  };
  speechSynthesis.cancel = () => {
    window.__log.push('cancel');
    window.__cancels++;
  };
}

// The same, with voices of the test's own: a German one before two English
// ones. An utterance then takes a plain voice object, as the real one's
// setter would refuse it.
function recordSpeechWithVoices() {
  window.__said = [];
  window.__cancels = 0;
  window.__log = [];
  const voices = [
    { name: 'Test Deutsch', lang: 'de-DE', voiceURI: 'test-de', localService: true, default: true },
    { name: 'Test British', lang: 'en-GB', voiceURI: 'test-gb', localService: true, default: false },
    { name: 'Test American', lang: 'en-US', voiceURI: 'test-us', localService: true, default: false },
  ];
  window.SpeechSynthesisUtterance = class {
    constructor(text) { Object.assign(this, { text, lang: '', voice: null, rate: 1 }); }
  };
  speechSynthesis.getVoices = () => voices;
  speechSynthesis.speak = (u) => {
    window.__log.push('speak');
    window.__said.push({ text: u.text, lang: u.lang, voice: u.voice ? u.voice.name : null, rate: u.rate });
  };
  speechSynthesis.cancel = () => {
    window.__log.push('cancel');
    window.__cancels++;
  };
}

const english = new Map(web.wordPairs().map(([en, uk]) => [web.canon(uk), en]));
const pairs = web.wordPairs();

async function said(page) {
  return page.evaluate(() => window.__said);
}

// The switch as a screen reader has it (its name leaves out what is
// hidden from it), and the text the eye sees.
async function speechSwitch(page) {
  return page.$eval('#speech', (b) => ({
    role: b.getAttribute('role'), checked: b.getAttribute('aria-checked'), disabled: b.getAttribute('aria-disabled'),
    name: [...b.childNodes].filter((n) => !(n.getAttribute && n.getAttribute('aria-hidden') === 'true'))
      .map((n) => n.textContent).join(''),
    shown: b.innerText,
  }));
}

async function startPractice(page) {
  await web.waitMenuItem(page, 1, TIMEOUT);
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 2);
  await page.keyboard.press('Enter');
}

// The word of the next question, once its answer line waits: the text
// cursor is hidden while the question window opens (the same word may well
// be asked again, so the word alone cannot tell).
async function nextQuestion(page) {
  const cursorShown = () => page.evaluate(() => window.tobix.cursor.visible);
  await web.waitUntil('the answer taken', async () => !(await cursorShown()), TIMEOUT);
  return web.waitUntil('the next question', async () => (await cursorShown()) &&
    web.question(await web.readScreen(page), web.TYPING_QUESTION), TIMEOUT);
}

async function ctrlF1(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('F1');
  await page.keyboard.up('Control');
}

// A right answer, a wrong one and a hint, each followed by what was said.
async function threeAnswers(page) {
  const results = [];
  let asked = await nextQuestion(page);
  await web.typeText(page, english.get(asked));
  await page.keyboard.press('Enter');
  results.push(asked);
  asked = await nextQuestion(page);
  await web.typeText(page, 'zz');
  await page.keyboard.press('Enter');
  results.push(asked);
  asked = await nextQuestion(page);
  await ctrlF1(page);
  results.push(asked);
  return results.map((uk) => english.get(uk));
}

test('in practice: the right word after a right and a wrong answer and a hint, and a page of the list', async () => {
  const page = await web.openPage(session, { query: '?speech=1', before: recordSpeechWithVoices });
  assert.deepStrictEqual(await speechSwitch(page),
    { role: 'switch', checked: 'true', disabled: 'false', name: 'Вимова англійських слів',
      shown: 'Вимова англійських слів: увімкнено' });
  // The help line beside it names the list's key.
  const help = await page.$eval('#speech', (b) => document.getElementById(b.getAttribute('aria-describedby')).textContent);
  assert.match(help, /Пробіл у списку слів і в словнику/);
  await startPractice(page);
  const asked = await threeAnswers(page);
  const expected = asked.map((text) => ({ text, lang: 'en-GB', voice: 'Test British', rate: 0.85 }));
  await web.waitUntil('three utterances', async () => (await said(page)).length === 3, TIMEOUT);
  assert.deepStrictEqual(await said(page), expected);

  // The hinted word answered: said again. Then the word list's first page
  // with Space.
  await page.keyboard.press('Enter');
  await nextQuestion(page);
  await page.keyboard.down('Shift');
  await page.keyboard.press('F3');
  await page.keyboard.up('Shift');
  await web.waitForText(page, "Цi слова треба запам'ятати:");
  await page.keyboard.press(' ');
  const firstPage = pairs.slice(0, 8).map(([en]) => en).join(', ');
  await web.waitUntil('the page said', async () => (await said(page)).length === 5, TIMEOUT);
  assert.deepStrictEqual((await said(page)).slice(3).map((u) => u.text), [asked[2], firstPage]);
  // The same from the row of keys of a touch screen, a page on.
  await page.keyboard.press('PageDown');
  await page.evaluate(() => document.querySelector('#touch-keys button[data-key=" "]')
    .dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true })));
  const nextPage = pairs.slice(7, 15).map(([en]) => en).join(', ');
  await web.waitUntil('the next page said', async () => (await said(page)).length === 6, TIMEOUT);
  assert.strictEqual((await said(page))[5].text, nextPage);
  // Each word cancels what is still being said before it is spoken.
  const log = await page.evaluate(() => window.__log);
  assert.deepStrictEqual(log, Array(6).fill(['cancel', 'speak']).flat());
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('nothing is said in the test, whatever the learner presses', async () => {
  const page = await web.openPage(session, { query: '?speech=1', warp: true, before: recordSpeechWithVoices });
  await web.waitMenuItem(page, 1, TIMEOUT);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 3);
  await page.keyboard.press('Enter');
  // The test asks each word once: a new word is a new question.
  const nextWord = (last) => web.waitUntil('the next word', async () => {
    const word = web.question(await web.readScreen(page), web.TYPING_QUESTION);
    return word !== null && word !== last ? word : null;
  }, TIMEOUT);
  let asked = null;
  for (let n = 0; n < 4; n++) {
    asked = await nextWord(asked);
    await ctrlF1(page);  // refused in the test
    await web.typeText(page, n % 2 ? 'zz' : english.get(asked));
    await page.keyboard.press('Enter');
  }
  await nextWord(asked);
  await page.keyboard.press('Escape');  // giving up: the banner
  await web.waitForText(page, 'ГГГГ   ААА', TIMEOUT);
  assert.deepStrictEqual(await said(page), []);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

test('off by default; the switch turns it on and the next visit keeps it', async () => {
  const context = await session.browser.createBrowserContext();
  let page = await web.openPage(session, { context, before: recordSpeechWithVoices });
  assert.deepStrictEqual(await speechSwitch(page),
    { role: 'switch', checked: 'false', disabled: 'false', name: 'Вимова англійських слів',
      shown: 'Вимова англійських слів: вимкнено' });
  await startPractice(page);
  await threeAnswers(page);
  await page.keyboard.press('Enter');
  await nextQuestion(page);
  assert.deepStrictEqual(await said(page), [], 'said with the switch off');

  const spaceKeys = () => page.$$eval('#touch-keys button[data-key=" "]', (keys) => keys.length);
  assert.strictEqual(await spaceKeys(), 0, 'the row of keys as without speech');
  await page.click('#speech');
  assert.strictEqual((await speechSwitch(page)).checked, 'true');
  assert.strictEqual((await speechSwitch(page)).shown, 'Вимова англійських слів: увімкнено');
  assert.strictEqual(await spaceKeys(), 1);
  await page.close();

  page = await web.openPage(session, { context, before: recordSpeechWithVoices });
  assert.strictEqual((await speechSwitch(page)).checked, 'true', 'not remembered');
  await startPractice(page);
  const again = await threeAnswers(page);
  await web.waitUntil('three utterances', async () => (await said(page)).length === 3, TIMEOUT);
  assert.deepStrictEqual((await said(page)).map((u) => u.text), again);

  // Off again: nothing more is said.
  await page.click('#speech');
  assert.strictEqual((await speechSwitch(page)).checked, 'false');
  await page.keyboard.press('Enter');
  await nextQuestion(page);
  assert.strictEqual((await said(page)).length, 3);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
  await context.close();
});

// In the page before its scripts: the speech recorded, and a browser with
// no voice at all.
function recordSpeechWithoutVoices() {
  window.__said = [];
  window.__log = [];
  speechSynthesis.getVoices = () => [];
  speechSynthesis.speak = (u) => window.__said.push({ text: u.text });
  speechSynthesis.cancel = () => {};
}

test('without an English voice the switch says so and stays off, and nothing is said', async () => {
  const page = await web.openPage(session, { query: '?speech=1', before: recordSpeechWithoutVoices });
  const state = await speechSwitch(page);
  assert.strictEqual(state.checked, 'false');
  assert.strictEqual(state.disabled, 'true');
  assert.match(state.name, NO_VOICE);
  assert.strictEqual(state.shown, state.name);
  await page.click('#speech');  // nothing happens
  assert.strictEqual((await speechSwitch(page)).checked, 'false');
  await startPractice(page);
  await threeAnswers(page);
  await page.keyboard.press('Enter');
  await nextQuestion(page);
  assert.deepStrictEqual(await said(page), []);
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});

// The browser's own voices (speak still recorded, not played): whatever it
// has, the switch follows. They may come some time after the page.
test("the browser's own voices: the first British or American one is used, or the switch says there is none",
  async () => {
    const page = await web.openPage(session, { query: '?speech=1', before: recordSpeech });
    const listVoices = () => page.evaluate(() => (window.speechSynthesis ? speechSynthesis.getVoices() : [])
      .map((v) => ({ name: v.name, lang: v.lang })));
    const english = (voices) => voices.find((v) => /^en[-_](gb|us)$/i.test(v.lang));
    let voices = [];
    const end = Date.now() + 5000;
    while (Date.now() < end && !english(voices)) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      voices = await listVoices();
    }
    console.log(`the browser's voices: ${voices.length ? voices.map((v) => `${v.name} (${v.lang})`).join(', ') : 'none'}`);
    const first = english(voices);
    if (!first) {
      assert.match((await speechSwitch(page)).name, NO_VOICE);
      return page.close();
    }
    await web.waitUntil('the switch on', async () => (await speechSwitch(page)).checked === 'true', TIMEOUT);
    await startPractice(page);
    const asked = await threeAnswers(page);
    await web.waitUntil('three utterances', async () => (await said(page)).length === 3, TIMEOUT);
    assert.deepStrictEqual((await said(page)).map((u) => [u.text, u.lang, u.voice]),
      asked.map((text) => [text, first.lang, first.name]));
    assert.deepStrictEqual(page.errors, []);
    await page.close();
  });

test('on a phone on its side, with speech on, the row of keys with its Space key stays one line', async (t) => {
  if (web.CHROMIUM_ONLY) return t.skip(web.CHROMIUM_ONLY);  // no touch screen to emulate
  const page = await web.openPage(session, { query: '?speech=1', before: recordSpeechWithVoices,
    device: { viewport: { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
      isLandscape: true }, userAgent: '' } });
  await web.waitMenuItem(page, 1, TIMEOUT);
  const row = await page.evaluate(() => {
    const keys = document.getElementById('touch-keys');
    return { hidden: keys.hidden, space: !!keys.querySelector('button[data-key=" "]'), height: keys.offsetHeight,
      fits: keys.scrollWidth <= keys.clientWidth, screen: document.getElementById('screen').offsetHeight };
  });
  assert.deepStrictEqual({ ...row, height: row.height < 60, screen: row.screen >= 300 },
    { hidden: false, space: true, height: true, fits: true, screen: true }, JSON.stringify(row));
  assert.deepStrictEqual(page.errors, []);
  await page.close();
});
