'use strict';
// Measures, for the closing figures, the screen's CSS size and the time
// from the navigation's start to the complete main menu (the program's
// first wait for input without a time limit) at common window sizes and
// densities, in Chromium and Firefox (puppeteer-core) and WebKit
// (WebKitWebDriver under Xvfb, its density by GDK_SCALE: whole numbers
// only). Not a test: it prints a table.
//
//   node tests/web/measure_sizes.js [runs]
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve } = require('./server');

const SIZES = [[1920, 1080, 1], [1536, 864, 1.25], [1366, 768, 1], [820, 1180, 2], [844, 390, 3], [390, 844, 3]];
const RUNS = Number(process.argv[2] || 3);
const SITE = path.resolve(process.env.TOBIX_WEB_SITE || path.join(__dirname, '../../build/web'));
const MODULES = path.resolve(process.env.TOBIX_WEB_MODULES || path.join(__dirname, '../../build/web-test/node_modules'));
const puppeteer = require(path.join(MODULES, 'puppeteer-core'));
const { Builder } = require(path.join(MODULES, 'selenium-webdriver'));

const MEASURE = `
  const r = document.getElementById('screen').getBoundingClientRect();
  return window.tobix && window.tobix.idleAt ?
    { width: r.width, height: r.height, idleAt: window.tobix.idleAt, viewport: [innerWidth, innerHeight, devicePixelRatio] } : null;`;

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function poll(probe) {
  for (let i = 0; i < 400; i++) {
    const value = await probe().catch(() => null);  // a page still being replaced
    if (value) return value;
    await sleep(25);
  }
  throw new Error('the main menu did not complete');
}

async function puppeteerEngine(name, base) {
  const browser = name === 'firefox' ?
    await puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true }) :
    await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
  const rows = [];
  for (const [width, height, density] of SIZES) {
    const times = [];
    let last = null;
    for (let run = 0; run < RUNS; run++) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: density });
      await page.goto(`${base}index.html?run=${run}`, { waitUntil: 'load' });
      last = await poll(() => page.evaluate(new Function(MEASURE)));
      times.push(last.idleAt);
      await context.close();
    }
    rows.push({ engine: name, size: `${width}x${height}@${density}`, css: `${last.width.toFixed(1)}x${last.height.toFixed(1)}`,
      menuMs: median(times).toFixed(0), viewport: last.viewport.join('x') });
  }
  await browser.close();
  return rows;
}

async function webkit(base) {
  const display = `:${150 + (process.pid % 300)}`;
  const xvfb = childProcess.spawn('Xvfb', [display, '-screen', '0', '4000x4000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await sleep(1000);
  const rows = [];
  let port = 4700 + (process.pid % 200);
  try {
    for (const [width, height, density] of SIZES) {
      if (!Number.isInteger(density)) {
        rows.push({ engine: 'webkit', size: `${width}x${height}@${density}`, css: 'n/a', menuMs: 'n/a',
          viewport: 'GDK_SCALE takes whole numbers only' });
        continue;
      }
      port += 1;
      const driverProcess = childProcess.spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
        { stdio: 'ignore', env: { ...process.env, DISPLAY: display, GDK_SCALE: String(density) } });
      await sleep(700);
      const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation'] },
      }).build();
      const times = [];
      let last = null;
      for (let run = 0; run < RUNS; run++) {
        await driver.manage().window().setRect({ width, height });
        await driver.get(`${base}index.html?run=${run}`);
        last = await poll(() => driver.executeScript(MEASURE));
        times.push(last.idleAt);
      }
      rows.push({ engine: 'webkit', size: `${width}x${height}@${density}`, css: `${last.width.toFixed(1)}x${last.height.toFixed(1)}`,
        menuMs: median(times).toFixed(0), viewport: last.viewport.join('x') });
      await driver.quit();
      driverProcess.kill();
    }
  } finally {
    xvfb.kill();
  }
  return rows;
}

(async () => {
  const server = await serve(SITE);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const rows = [...await puppeteerEngine('chromium', base), ...await puppeteerEngine('firefox', base), ...await webkit(base)];
  console.log('| Engine | Window | Screen (CSS px) | Main menu complete (median ms) | Viewport seen |');
  console.log('|---|---|---|---|---|');
  for (const r of rows) console.log(`| ${r.engine} | ${r.size} | ${r.css} | ${r.menuMs} | ${r.viewport} |`);
  server.close();
  server.closeAllConnections();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
