'use strict';
// What the page's speech costs, side by side with the page without it, in
// headless Chromium: with the switch off, and on (?speech=1) with an English
// voice given to the page (headless Chromium has none), speechSynthesis's
// speak and cancel replaced by stand-ins that only count, so that the figures
// are the page's own work.
//
//   * main-thread busy time (CDP Performance.getMetrics TaskDuration) over
//     10 s idle at the answer line of practice, after words have been said;
//   * main-thread time over 1.2 s from Enter on a right answer (the word
//     said, the next question's window opening);
//   * key to canvas for a letter typed on the answer line (and Backspace): from the keydown's
//     event time to the next putImageData.
//
//   node bench/web/speech_web_bench.js [--answers N] [--letters N]
const web = require('../../tests/web/web_support');

const IDLE_S = 10;
const WINDOW_MS = 1200;
const sleep = (t) => new Promise((resolve) => setTimeout(resolve, t));
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
const max = (v) => Math.max(...v);

// In the page before its scripts: an English voice, the speech counted, and
// the times of keys and drawings.
function instrument() {
  window.__said = 0;
  const voices = [{ name: 'Bench English', lang: 'en-GB' }];
  window.SpeechSynthesisUtterance = class { constructor(text) { this.text = text; } };
  speechSynthesis.getVoices = () => voices;
  speechSynthesis.speak = () => { window.__said++; };
  speechSynthesis.cancel = () => {};
  window.__bench = { keys: [], draws: [] };
  window.addEventListener('keydown', (event) => window.__bench.keys.push(event.timeStamp), true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.__bench.draws.push(performance.now());
    return put.apply(this, args);
  };
}

async function busy(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  const m = Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  return { task: m.TaskDuration, at: m.Timestamp };
}

async function measure(session, query, answers, letters) {
  const english = new Map(web.wordPairs().map(([en, uk]) => [web.canon(uk), en]));
  const page = await web.openPage(session, { query, before: instrument });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  await web.waitMenuItem(page, 1, { timeout: 20000 });
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 2);
  await page.keyboard.press('Enter');
  const cursorShown = () => page.evaluate(() => window.tobix.cursor.visible);
  // Each answer is followed by a pause far longer than the next question's
  // opening: the question on the screen is the new one.
  const nextQuestion = () => web.waitUntil('the next question', async () => (await cursorShown()) &&
    web.question(await web.readScreen(page), web.TYPING_QUESTION), { timeout: 20000 });
  const answerCosts = [];
  for (let i = 0; i < answers; i++) {
    const asked = await nextQuestion();
    await web.typeText(page, english.get(asked));
    await sleep(300);
    const before = await busy(cdp);
    await page.keyboard.press('Enter');
    await sleep(WINDOW_MS);
    answerCosts.push(((await busy(cdp)).task - before.task) * 1000);
  }
  await nextQuestion();
  const toDraw = [];
  for (let i = 0; i < letters; i++) {
    const mark = await page.evaluate(() => ({ keys: window.__bench.keys.length, draws: window.__bench.draws.length }));
    await web.sendKeys(page, [i % 2 === 0 ? 'a' : 'Backspace']);
    const took = await web.waitUntil('the letter drawn', () => page.evaluate((m) => {
      const b = window.__bench;
      if (b.keys.length <= m.keys) return null;
      const draw = b.draws.slice(m.draws).find((t) => t >= b.keys[m.keys]);
      return draw ? draw - b.keys[m.keys] : null;
    }, mark), { interval: 2 });
    toDraw.push(took);
  }
  await sleep(1500);
  const a = await busy(cdp);
  await sleep(IDLE_S * 1000);
  const b = await busy(cdp);
  const said = await page.evaluate(() => window.__said);
  await cdp.detach();
  await page.close();
  return { idle: (b.task - a.task) / (b.at - a.at), answerCosts, toDraw, said };
}

async function main() {
  const argument = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? Number(process.argv[at + 1]) : fallback;
  };
  const answers = argument('--answers', 10), letters = argument('--letters', 100);
  const session = await web.launch();
  try {
    const off = await measure(session, '', answers, letters);
    const on = await measure(session, '?speech=1', answers, letters);
    const row = (label, f) => console.log(`| ${label} | ${f(off)} | ${f(on)} |`);
    console.log('| Figure | switch off | switch on |');
    console.log('|---|---|---|');
    row('Utterances spoken', (r) => `${r.said}`);
    row(`Main-thread busy, ${IDLE_S} s idle at the answer line after the answers`, (r) => `${(r.idle * 100).toFixed(3)} %`);
    row(`Main-thread time over ${WINDOW_MS / 1000} s from Enter on a right answer (${answers})`,
      (r) => `median ${median(r.answerCosts).toFixed(1)} ms, max ${max(r.answerCosts).toFixed(1)} ms`);
    row(`Key to the canvas drawn, a letter on the answer line (${letters})`,
      (r) => `median ${median(r.toDraw).toFixed(1)} ms, max ${max(r.toDraw).toFixed(1)} ms`);
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
