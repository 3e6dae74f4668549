'use strict';
// The site's figures in headless Chromium (Debian's, through puppeteer-core),
// served from build/web on 127.0.0.1 by tests/web/server.js, as one table:
//
//   * navigation to the first paint of the screen, and to the main menu
//     complete (the program idle after its opening animations), over fresh
//     first visits (no cache, no service worker);
//   * main-thread busy time (CDP Performance.getMetrics TaskDuration) over
//     10 s idle at the main menu and at the answer line of practice;
//   * key to canvas: from the keydown's event time to the putImageData that
//     draws its effect, and to the next animation frame after it, for 500
//     Down and Up keys in the main menu;
//   * bytes the server sends for a first visit, the service worker's
//     caching of the site included.
//
//   node bench/web/web_bench.js [--screenshot docs/screenshots/web-page.png]
//
// Environment as for tests/web (TOBIX_WEB_SITE and the rest; the defaults
// are the build tree's).
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('../../tests/web/web_support');

const IDLE_S = 10;
const KEYS = 500;
const STARTS = 10;

function percentile(values, p) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p / 100 * sorted.length) - 1)];
}
const median = (values) => percentile(values, 50);
const ms = (v) => `${v.toFixed(1)} ms`;

// In the page before its scripts: when each keydown came, and when the
// canvas was next drawn and the frame after that shown.
function instrument() {
  window.__bench = { keys: [], draws: [], frames: [] };
  window.addEventListener('keydown', (event) => window.__bench.keys.push(event.timeStamp), true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    const at = performance.now();
    window.__bench.draws.push(at);
    requestAnimationFrame((frameTime) => window.__bench.frames.push({ at, frame: performance.now(), frameTime }));
    return result;
  };
}

async function idleBusy(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map((m) => [m.name, m.value]));
  const a = await metrics();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const b = await metrics();
  await cdp.detach();
  return { busy: (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp), seconds: b.Timestamp - a.Timestamp };
}

async function waitIdle(page, quietMs = 1000) {
  await web.waitUntil('the program idle', async () => page.evaluate((quiet) =>
    window.tobix.shows > 0 && performance.now() - window.tobix.lastShowAt > quiet, quietMs), { timeout: 20000 });
}

async function main() {
  const screenshotAt = process.argv.indexOf('--screenshot');
  const session = await web.launch();
  const rows = [];
  try {
    // --- Start-up, first visits.
    const firsts = [], menus = [], bytes = [];
    for (let i = 0; i < STARTS; i++) {
      const context = await session.browser.createBrowserContext();
      const before = session.server.bytesSent();
      const page = await web.openPage(session, { context });
      await waitIdle(page);
      const times = await page.evaluate(() => ({ first: window.tobix.firstShowAt, menu: window.tobix.lastShowAt }));
      firsts.push(times.first);
      menus.push(times.menu);
      await web.waitUntil('the site cached', () => page.evaluate(() =>
        navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)), { timeout: 20000 });
      bytes.push(session.server.bytesSent() - before);
      await context.close();
    }
    rows.push(['Navigation to the first paint (10 first visits)', `median ${ms(median(firsts))}, max ${ms(Math.max(...firsts))}`, '']);
    rows.push(['Navigation to the main menu complete, opening animations included', `median ${ms(median(menus))}, max ${ms(Math.max(...menus))}`, '< 1 s (animations aside)']);
    const siteBytes = fs.readdirSync(web.SITE, { recursive: true })
      .map((f) => path.join(web.SITE, f)).filter((f) => fs.statSync(f).isFile())
      .reduce((sum, f) => sum + fs.statSync(f).size, 0);
    rows.push(['Bytes sent for a first visit (service worker included)', `${(median(bytes) / 1024).toFixed(0)} KiB (${median(bytes)} B; the site's files: ${siteBytes} B)`, '≤ 1 MB']);

    // --- Idle.
    const page = await web.openPage(session);
    await web.waitMenuItem(page, 1);
    await waitIdle(page);
    const menuIdle = await idleBusy(page, IDLE_S);
    rows.push([`Main-thread busy, ${IDLE_S} s idle at the main menu`, `${(menuIdle.busy * 100).toFixed(3)} %`, '< 0.1 %']);

    // --- Key to canvas, Down and Up in the main menu.
    const instrumented = await web.openPage(session);
    await instrumented.evaluateOnNewDocument(instrument);
    await instrumented.reload({ waitUntil: 'load' });
    await web.waitMenuItem(instrumented, 1);
    await waitIdle(instrumented);
    const toDraw = [], toFrame = [];
    for (let i = 0; i < KEYS; i++) {
      const marks = await instrumented.evaluate(() => ({ keys: window.__bench.keys.length, draws: window.__bench.draws.length,
        frames: window.__bench.frames.length }));
      await web.sendKeys(instrumented, [i % 2 === 0 ? 'ArrowDown' : 'ArrowUp']);
      const got = await web.waitUntil('the key drawn', () => instrumented.evaluate((m) => {
        const b = window.__bench;
        if (b.keys.length <= m.keys || b.frames.length <= m.frames) return null;
        const key = b.keys[m.keys];
        const draw = b.draws.slice(m.draws).find((t) => t >= key);
        const frame = b.frames.slice(m.frames).find((f) => f.at >= key);
        return draw && frame ? { draw: draw - key, frame: frame.frame - key } : null;
      }, marks), { interval: 2 });
      toDraw.push(got.draw);
      toFrame.push(got.frame);
    }
    rows.push([`Key to the canvas drawn (${KEYS} keys)`, `p50 ${ms(median(toDraw))}, p99 ${ms(percentile(toDraw, 99))}`, '']);
    rows.push([`Key to the next frame after it (${KEYS} keys)`, `p50 ${ms(median(toFrame))}, p99 ${ms(percentile(toFrame, 99))}`, 'p99 ≤ 16.7 ms']);
    await instrumented.close();

    // --- Idle at the answer line (the cursor blinks).
    await web.sendKeys(page, ['ArrowDown', 'Enter']);
    await web.waitForText(page, ' Практика ');
    await waitIdle(page);
    const answerIdle = await idleBusy(page, IDLE_S);
    rows.push([`Main-thread busy, ${IDLE_S} s idle at the answer line (practice)`, `${(answerIdle.busy * 100).toFixed(3)} %`, '< 0.5 %']);
    await page.close();

    if (screenshotAt > 0) {
      const shot = await web.openPage(session);
      await shot.setViewport({ width: 1320, height: 920 });
      await web.waitMenuItem(shot, 1);
      await waitIdle(shot);
      await shot.screenshot({ path: process.argv[screenshotAt + 1] });
      await shot.close();
    }

    const wasm = fs.statSync(path.join(web.SITE, 'tobix.wasm')).size;
    const js = fs.statSync(path.join(web.SITE, 'tobix.js')).size;
    console.log(`Chromium ${await session.browser.version()}, ${os.cpus()[0].model}, ${os.cpus().length} cores, ` +
      `Linux ${os.release()}; tobix.wasm ${wasm} B, tobix.js ${js} B\n`);
    console.log('| Figure | Measured | Goal |\n|---|---|---|');
    for (const [figure, measured, goal] of rows) console.log(`| ${figure} | ${measured} | ${goal} |`);
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
