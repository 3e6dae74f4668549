'use strict';
// The page's pictures in docs/screenshots, from build/web in Chromium: a
// phone on its side and upright, a tablet, and a phone with its on-screen
// keyboard up (the part of the page above the keyboard, the answer's window
// enlarged). Not a test.
//
//   node tests/web/screenshots.js [docs/screenshots]
const path = require('path');
const web = require('./web_support');

const OUT = path.resolve(process.argv[2] || path.join(__dirname, '../../docs/screenshots'));
const TIME_OF_DAY = 15 * 3600 * 1000 + 777;
const USER_AGENT = web.puppeteer.KnownDevices['Pixel 5'].userAgent;
const device = (width, height) => ({ viewport: { width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  isLandscape: width > height }, userAgent: USER_AGENT });

// A visual viewport the script shrinks as an on-screen keyboard does.
function fakeVisualViewport() {
  const viewport = new EventTarget();
  Object.assign(viewport, { offsetLeft: 0, offsetTop: 0, scale: 1, width: innerWidth, height: innerHeight });
  Object.defineProperty(window, 'visualViewport', { value: viewport, configurable: true });
  window.__keyboard = (pixels) => {
    viewport.width = innerWidth;
    viewport.height = innerHeight - pixels;
    viewport.dispatchEvent(new Event('resize'));
  };
}

async function practice(page) {
  await web.waitMenuItem(page, 1);
  await page.keyboard.press('ArrowDown');
  await web.waitMenuItem(page, 2);
  await page.keyboard.press('Enter');
  await web.waitForText(page, 'Практика');
  await web.waitIdle(page);
}

(async () => {
  const session = await web.launch();
  const shots = [
    ['web-phone-landscape.png', device(844, 390), async (page) => practice(page)],
    ['web-phone-portrait.png', device(390, 844), async (page) => web.waitIdle(page)],
    ['web-tablet.png', device(820, 1180), async (page) => web.waitIdle(page)],
  ];
  for (const [name, dev, reach] of shots) {
    const page = await web.openPage(session, { device: dev, timeOfDay: TIME_OF_DAY });
    await reach(page);
    await page.screenshot({ path: path.join(OUT, name) });
    console.log(name);
    await page.close();
  }
  const page = await web.openPage(session, { device: device(844, 390), timeOfDay: TIME_OF_DAY, before: fakeVisualViewport });
  await practice(page);
  await page.evaluate(() => document.getElementById('text-input').focus());
  await page.evaluate(() => window.__keyboard(200));
  await web.waitUntil('the zoomed window', () => page.evaluate(() => !!window.tobix.zoom));
  await page.keyboard.sendCharacter('ca');
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.screenshot({ path: path.join(OUT, 'web-phone-keyboard.png'), clip: { x: 0, y: 0, width: 844, height: 190 } });
  console.log('web-phone-keyboard.png');
  await session.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
