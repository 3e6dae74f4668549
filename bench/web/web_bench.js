'use strict';
// The site's figures in headless Chromium (Debian's, through puppeteer-core),
// served from 127.0.0.1 by tests/web/server.js, as one table. Beside the
// site (build/web) the bench builds an Emscripten hello world with the
// program's own compile and link flags (bench/web/hello.cpp: the C++
// runtime, one 640x400 frame put on a canvas, a wait through Asyncify) and,
// with --before DIR, measures an older build of the site in the same run.
// The sites' first visits go round in turn.
//
//   * navigation to the first paint: the animation frame after the first
//     putImageData (the frame that shows it, not the drawing call), over
//     30 fresh first visits (no cache, no service worker), the whole visit
//     (the service worker keeping the site) on the first three;
//   * navigation to the main menu complete (the program idle after its
//     opening animations), and what the server had sent by then: the
//     files' raw sizes, and gzip's and brotli's (best) of the same files;
//   * main-thread time per key: CDP Performance.getMetrics TaskDuration
//     over 1.2 s from each Down or Up in the main menu, beside a page with
//     a canvas that ignores the keys (what dispatching a key costs by
//     itself), with the timers the page asked for in that time;
//   * main-thread busy time over 10 s idle at the main menu and at the
//     answer line of practice;
//   * key to canvas: from the keydown's event time to the putImageData that
//     draws its effect, and to the next animation frame after it;
//   * pace: the opening animations (from the first to the last drawing of
//     the start) and the way out with Esc (17 closing steps of 3 ms, 400 ms,
//     10 steps of 3 ms, 500 ms, to the program's end) against the sums of
//     their delays.
//
//   node bench/web/web_bench.js [--before DIR] [--keys N] [--screenshot docs/screenshots/web-page.png]
//
// Environment as for tests/web (TOBIX_WEB_SITE and the rest; the defaults
// are the build tree's).
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const web = require('../../tests/web/web_support');
const { serve } = require('../../tests/web/server');

const IDLE_S = 10;
// The first paint waits for the next frame the browser draws, so that
// one visit's figure moves by up to a frame: the median wants many.
const STARTS = 30;
// The whole visit (the service worker keeping the site) on the first few.
const WHOLE_VISITS = 3;
const KEY_COSTS = 30;
const KEY_WINDOW_MS = 1200;
const HERE = __dirname;
const WEB_CMAKE = path.join(HERE, '..', '..', 'src', 'host', 'web', 'web.cmake');

function percentile(values, p) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(p / 100 * sorted.length) - 1)];
}
const median = (values) => percentile(values, 50);
const ms = (v) => `${v.toFixed(1)} ms`;
const kb = (b) => `${(b / 1000).toFixed(1)} KB`;
const note = (what) => process.stderr.write(`bench: ${what}\n`);
const sleep = (t) => new Promise((resolve) => setTimeout(resolve, t));

// Steps of a framed window's opening (25 ms each) and closing (3 ms each).
function openingSteps(width, height) {
  let h = 1, w = 2, steps = 0;
  while (height > h || width > w) {
    if (height > h) h += 2;
    if (width > w) w += 6;
    steps += 1;
  }
  return steps;
}
function closingSteps(width, height) {
  let steps = 0;
  while (height > 3 || width > 5) {
    if (width > 5) width -= 4;
    if (height > 3) height -= 2;
    steps += 1;
  }
  return steps;
}
// The title window (34x2) and the main menu window (63x10) open; on the way
// out the menu window (72x12) and the title window (42x4) close.
const OPENING_MS = (openingSteps(34, 2) + openingSteps(63, 10)) * 25;
const LEAVING_MS = closingSteps(72, 12) * 3 + 400 + closingSteps(42, 4) * 3 + 500;

// --- The hello world, built with the program's flags.

function programLinkFlags() {
  const text = fs.readFileSync(WEB_CMAKE, 'utf8');
  const block = /target_link_options\(tobix PRIVATE([\s\S]*?)\)\n/.exec(text);
  if (!block) throw new Error(`no link options for tobix in ${WEB_CMAKE}`);
  const words = block[1].replace(/#.*$/gm, '').split(/\s+/).filter(Boolean);
  const flags = [];
  for (let i = 0; i < words.length; i++) {
    if (words[i] === '--post-js') { i += 1; continue; }  // the program's own glue
    flags.push(words[i].replace('${TOBIX_WEB_DIR}', path.dirname(WEB_CMAKE))
      .replace(/^-sEXPORT_NAME=.*/, '-sEXPORT_NAME=createHello')
      // the program's own entry points are not in the hello world
      .replace(/^-sEXPORTED_FUNCTIONS=.*/, '-sEXPORTED_FUNCTIONS=_main,_malloc,_free'));
  }
  return flags;
}

function buildHello() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-bench-hello-'));
  const env = { ...process.env, NODE_PATH: '/usr/share/nodejs' };
  if (!fs.existsSync('/usr/share/emscripten/cache/sysroot')) env.EM_CACHE = path.join(dir, 'em-cache');
  // The program's Release build: -O3 -DNDEBUG (without exceptions).
  const flags = ['-O3', '-DNDEBUG', path.join(HERE, 'hello.cpp'), ...programLinkFlags(),
    '-o', path.join(dir, 'hello.js')];
  execFileSync('em++', flags, { env, stdio: ['ignore', 'ignore', 'inherit'] });
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html>\n<html lang="en"><head><meta charset="utf-8">' +
    '<title>hello</title></head>\n<body><canvas id="screen" width="640" height="400"></canvas>\n' +
    '<script src="hello.js"></script>\n<script>createHello({});</script>\n</body></html>\n');
  return { dir, flags: flags.filter((f) => !f.includes(path.sep) && f !== '-o') };
}

// --- Serving, with when each file went out.

async function siteServer(root) {
  const server = await serve(root);
  server.responses = [];
  server.on('request', (request, response) => {
    response.on('finish', () => {
      const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      const file = path.join(root, urlPath.endsWith('/') ? urlPath + 'index.html' : path.normalize(urlPath));
      server.responses.push({ at: Date.now(), status: response.statusCode, file });
    });
  });
  server.base = `http://127.0.0.1:${server.address().port}/`;
  server.root = root;
  return server;
}

// Each file's sizes once: every visit fetches the same files of the site.
const fileSizes = new Map();
function sizesOf(file) {
  if (!fileSizes.has(file)) {
    const data = fs.readFileSync(file);
    fileSizes.set(file, { raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length });
  }
  return fileSizes.get(file);
}

function compressedSizes(files) {
  let raw = 0, gzip = 0, brotli = 0;
  for (const file of files) {
    const sizes = sizesOf(file);
    raw += sizes.raw;
    gzip += sizes.gzip;
    brotli += sizes.brotli;
  }
  return { raw, gzip, brotli };
}

// --- In the page before its scripts.

// The first drawing on a canvas, and the animation frame after it.
function instrumentPaint() {
  window.__paint = { draw: 0, frame: 0 };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    if (!window.__paint.draw) {
      window.__paint.draw = performance.now();
      requestAnimationFrame(() => { window.__paint.frame = performance.now(); });
    }
    return result;
  };
}

// When each keydown came, and when the canvas was next drawn and the frame
// after that shown.
function instrumentKeys() {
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

async function metrics(cdp) {
  return Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
}

async function idleBusy(page, seconds) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const a = await metrics(cdp);
  await sleep(seconds * 1000);
  const b = await metrics(cdp);
  await cdp.detach();
  return (b.TaskDuration - a.TaskDuration) / (b.Timestamp - a.Timestamp);
}

async function waitIdle(page, quietMs = 1000) {
  await web.waitUntil('the program idle', async () => page.evaluate((quiet) =>
    window.tobix.shows > 0 && performance.now() - window.tobix.lastShowAt > quiet, quietMs), { timeout: 20000 });
}

// Main-thread time (ms) and timers asked for over KEY_WINDOW_MS from each
// key, Down and Up in turn.
async function keyCosts(page, count) {
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = [], timers = [];
  for (let i = 0; i < count; i++) {
    // The bench's own reading of the timers stays outside the window: it
    // runs script in the page too.
    const timersBefore = await page.evaluate(() => window.__timers ? window.__timers.timeout : 0);
    const before = await metrics(cdp);
    await web.sendKeys(page, [i % 2 === 0 ? 'ArrowDown' : 'ArrowUp']);
    await sleep(KEY_WINDOW_MS);
    const after = await metrics(cdp);
    busy.push((after.TaskDuration - before.TaskDuration) * 1000);
    timers.push(await page.evaluate(() => window.__timers ? window.__timers.timeout : 0) - timersBefore);
  }
  await cdp.detach();
  return { busy: median(busy), timers: timers.reduce((a, b) => a + b, 0) / timers.length };
}

async function firstVisit(session, server, { program, whole = false }) {
  const context = await session.browser.createBrowserContext();
  const responsesBefore = server.responses.length;
  try {
    const page = await web.openPage(session, { context, base: server.base, before: instrumentPaint });
    if (!program) {
      await web.waitUntil('the first paint', () => page.evaluate(() => window.__paint.frame > 0), { timeout: 20000 });
      return await page.evaluate(() => ({ first: window.__paint.frame, drawn: window.__paint.draw }));
    }
    await waitIdle(page);
    const seen = await page.evaluate(() => ({
      first: window.__paint.frame, drawn: window.__paint.draw, firstShow: window.tobix.firstShowAt,
      menu: window.tobix.lastShowAt, menuEpoch: performance.timeOrigin + window.tobix.lastShowAt,
    }));
    const files = server.responses.slice(responsesBefore).filter((r) => r.status === 200 && r.at <= seen.menuEpoch)
      .map((r) => r.file);
    if (!whole) return { ...seen, files };
    // The whole visit: once the service worker controls the page and has
    // had a while to keep the site for offline use.
    await web.waitUntil('the site cached', () => page.evaluate(() =>
      navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)), { timeout: 20000 });
    await sleep(3000);
    const visitFiles = server.responses.slice(responsesBefore).filter((r) => r.status === 200).map((r) => r.file);
    return { ...seen, files, visitFiles };
  } finally {
    await context.close();
  }
}

async function leaving(session, server) {
  const page = await web.openPage(session, { base: server.base });
  await waitIdle(page);
  const start = Date.now();
  await web.sendKeys(page, ['Escape']);
  await web.waitUntil('the program ended', () => page.evaluate(() => window.tobix.state === 'ended'),
    { timeout: 10000, interval: 2 });
  const took = Date.now() - start;
  await page.close();
  return took;
}

async function measureSite(session, server, { screenshot = null, keys }) {
  const fig = {};
  // Idle at the main menu, the time per key, the way to the answer line.
  const page = await web.openPage(session, { base: server.base, before: web.countTimers });
  await waitIdle(page);
  fig.menuIdle = await idleBusy(page, IDLE_S);
  fig.key = await keyCosts(page, KEY_COSTS);
  // Told by the page's drawings, not by reading the screen: older builds of
  // the page lack the frame that the tests' helpers read.
  const shows = await page.evaluate(() => window.tobix.shows);
  await web.sendKeys(page, ['ArrowDown', 'Enter']);
  await web.waitUntil('practice opening', () => page.evaluate((n) => window.tobix.shows > n + 10, shows), { timeout: 20000 });
  await waitIdle(page);
  fig.answerIdle = await idleBusy(page, IDLE_S);
  await page.close();

  // Key to canvas, Down and Up in the main menu.
  const instrumented = await web.openPage(session, { base: server.base, before: instrumentKeys });
  await waitIdle(instrumented);
  const toDraw = [], toFrame = [];
  for (let i = 0; i < keys; i++) {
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
  fig.toDraw = toDraw;
  fig.toFrame = toFrame;
  await instrumented.close();

  if (screenshot) {
    const shot = await web.openPage(session, { base: server.base });
    await shot.setViewport({ width: 1320, height: 920 });
    await waitIdle(shot);
    await shot.screenshot({ path: screenshot });
    await shot.close();
  }
  return fig;
}

async function main() {
  const argument = (name) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : null;
  };
  const keys = Number(argument('--keys') || 500);
  const hello = buildHello();
  const session = await web.launch();
  const servers = { tobix: await siteServer(web.SITE) };
  if (argument('--before')) servers['tobix before'] = await siteServer(path.resolve(argument('--before')));
  const helloServer = await siteServer(hello.dir);
  const names = Object.keys(servers);
  try {
    // --- First visits, the sites in turn.
    const visits = Object.fromEntries(names.map((n) => [n, []]));
    const helloVisits = [];
    note('first visits');
    for (let i = 0; i < STARTS; i++) {
      for (const name of names) {
        visits[name].push(await firstVisit(session, servers[name], { program: true, whole: i < WHOLE_VISITS }));
      }
      helloVisits.push(await firstVisit(session, helloServer, { program: false }));
    }
    const helloFirst = median(helloVisits.map((v) => v.first));

    const figures = {};
    for (const name of names) {
      note(`${name}: idle, keys`);
      const fig = await measureSite(session, servers[name], {
        keys, screenshot: name === 'tobix' ? argument('--screenshot') : null });
      fig.visits = visits[name];
      fig.leaving = [];
      figures[name] = fig;
    }
    note('leaving');
    for (let i = 0; i < 3; i++) for (const name of names) figures[name].leaving.push(await leaving(session, servers[name]));
    const blank = await session.browser.newPage();
    await blank.evaluateOnNewDocument(web.countTimers);
    await blank.setContent('<!doctype html><canvas id="screen" width="640" height="400" tabindex="0"></canvas>');
    const blankKey = await keyCosts(blank, KEY_COSTS);
    await blank.close();

    // --- The table.
    const rows = [];
    const row = (figure, cell, goal = '') => rows.push([figure, ...names.map((n) => cell(figures[n], n)), goal]);
    row(`Navigation to the first paint, the frame that shows it (median of ${STARTS} first visits; max)`,
      (f) => { const v = f.visits.map((x) => x.first); return `${ms(median(v))} (max ${ms(Math.max(...v))}): ${(median(v) / helloFirst).toFixed(2)}× hello world`; },
      `≤ 1.3× the hello world's ${ms(helloFirst)} (max ${ms(Math.max(...helloVisits.map((v) => v.first)))})`);
    row('Navigation to the main menu complete, opening animations included (median)',
      (f) => ms(median(f.visits.map((x) => x.menu))), '< 1 s (animations aside)');
    row(`Fetched before the main menu is complete: raw, gzip, brotli`, (f) => {
      const sizes = f.visits.map((v) => compressedSizes(v.files));
      const pick = (k) => median(sizes.map((s) => s[k]));
      return `${kb(pick('raw'))}, ${kb(pick('gzip'))}, ${kb(pick('brotli'))}`;
    }, '≤ 300 KB raw');
    row('Fetched for the whole first visit, the service worker keeping the site included: raw', (f) =>
      kb(median(f.visits.filter((v) => v.visitFiles).map((v) => compressedSizes(v.visitFiles).raw))), '≤ 1 MB');
    row('Files fetched before the main menu is complete', (f) => {
      const files = f.visits[f.visits.length - 1].files;
      return [...new Set(files.map((p) => path.basename(p)))].join(', ');
    });
    row(`Main-thread time per key in the main menu (median of ${KEY_COSTS}, ${KEY_WINDOW_MS / 1000} s from each key)`,
      (f) => `${ms(f.key.busy)}, ${f.key.timers.toFixed(1)} timers`,
      `≤ 4 ms (a page that ignores the key: ${ms(blankKey.busy)}, ${blankKey.timers.toFixed(1)} timers)`);
    row(`Main-thread busy, ${IDLE_S} s idle at the main menu`, (f) => `${(f.menuIdle * 100).toFixed(3)} %`, '< 0.1 %');
    row(`Main-thread busy, ${IDLE_S} s idle at the answer line (practice)`, (f) => `${(f.answerIdle * 100).toFixed(3)} %`, '< 0.5 %');
    row(`Key to the canvas drawn (${keys} keys)`, (f) => `p50 ${ms(median(f.toDraw))}, p99 ${ms(percentile(f.toDraw, 99))}`);
    row(`Key to the next frame after it (${keys} keys)`, (f) => `p50 ${ms(median(f.toFrame))}, p99 ${ms(percentile(f.toFrame, 99))}`, 'p99 ≤ 16.7 ms');
    row(`Pace, the opening animations (${OPENING_MS} ms of delays; median of ${STARTS})`, (f) => {
      const v = median(f.visits.map((x) => x.menu - x.firstShow));
      return `${ms(v)}: ${(v / OPENING_MS).toFixed(2)}×`;
    }, '≤ 1.05×');
    row(`Pace, Esc to the end (${LEAVING_MS} ms of delays; median of 3)`, (f) => {
      const v = median(f.leaving);
      return `${ms(v)}: ${(v / LEAVING_MS).toFixed(2)}×`;
    }, '≤ 1.05×');
    const size = (dir, file) => fs.statSync(path.join(dir, file)).size;
    row('tobix.wasm, tobix.js', (f, n) => `${size(servers[n].root, 'tobix.wasm')} B, ${size(servers[n].root, 'tobix.js')} B`,
      `hello.wasm ${size(hello.dir, 'hello.wasm')} B, hello.js ${size(hello.dir, 'hello.js')} B`);

    console.log(`Chromium ${await session.browser.version()}, ${os.cpus()[0].model}, ${os.cpus().length} cores, ` +
      `Linux ${os.release()}; the hello world built with em++ ${hello.flags.join(' ')}\n`);
    console.log(`| Figure | ${names.join(' | ')} | Goal |\n|${'---|'.repeat(names.length + 2)}`);
    for (const r of rows) console.log(`| ${r.join(' | ')} |`);
  } finally {
    await session.close();
    for (const server of [...Object.values(servers), helloServer]) {
      await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
    }
    fs.rmSync(hello.dir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
