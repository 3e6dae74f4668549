'use strict';
// What Firefox's accessibility tree holds of the screen: the text copy's rows
// and the live region's news, and the events a screen reader hears them by,
// read in Firefox's parent process (WebDriver BiDi with system access, the
// nsIAccessibilityService of the browser window). The page's containment of
// that text must leave it to assistive technology as it is; the Chromium
// side of this is in test_a11y.js.
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');

process.env.TOBIX_WEB_ENGINE = 'firefox';
const web = require('./web_support');
const { serve } = require('./server');

const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const TIMEOUT = { timeout: 15000, interval: 100 };

let session, profile, chrome;

// Runs an expression in the browser window's privileged scope.
async function privileged(expression) {
  const reply = await session.browser.connection.send('script.evaluate',
    { expression, target: { context: chrome }, awaitPromise: false });
  const result = reply.result;
  if (result.type === 'exception') throw new Error(`in the browser's scope: ${JSON.stringify(result.exceptionDetails)}`);
  return result.result.value;
}

// The text leaves under the accessibles of the live region and the text
// copy, and the events on them since the last call, as one JSON string.
const READ = `(() => {
  const service = Cc['@mozilla.org/accessibilityService;1'].getService(Ci.nsIAccessibilityService);
  const window = Services.wm.getMostRecentWindow('navigator:browser');
  const found = {};
  const idOf = (a) => { try { return a.id || ''; } catch (e) { return ''; } };
  const textOf = (a) => {
    const parts = [];
    const walk = (b) => {
      if (b.role === Ci.nsIAccessibleRole.ROLE_TEXT_LEAF) parts.push(b.name);
      for (let c = b.firstChild; c; c = c.nextSibling) walk(c);
    };
    walk(a);
    return parts.join('');
  };
  const visit = (a, depth) => {
    if (!a || depth > 40) return;
    const id = idOf(a);
    if (id === 'reading' || id === 'screen-text') found[id] = textOf(a);
    for (let c = a.firstChild; c; c = c.nextSibling) visit(c, depth + 1);
  };
  visit(service.getAccessibleFor(window.gBrowser.selectedBrowser), 0);
  if (!globalThis.__tobixEvents) {
    globalThis.__tobixEvents = [];
    Services.obs.addObserver({ observe(subject) {
      const event = subject.QueryInterface(Ci.nsIAccessibleEvent);
      for (let a = event.accessible; a; a = a.parent) {
        if (idOf(a) === 'reading') { globalThis.__tobixEvents.push(event.eventType); break; }
      }
    } }, 'accessible-event');
  }
  found.events = globalThis.__tobixEvents.splice(0);
  return JSON.stringify(found);
})()`;

// The events heard on the live region, gathered over every reading.
let heard = [];
async function tree() {
  const t = JSON.parse(await privileged(READ));
  heard.push(...t.events);
  return t;
}

before(async () => {
  if (!fs.existsSync(FIREFOX)) {
    console.log(`skipped: no Firefox at ${FIREFOX}`);
    process.exit(77);
  }
  const server = await serve(web.SITE);
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-web-firefox-a11y-'));
  const browser = await web.puppeteer.launch({
    browser: 'firefox', executablePath: FIREFOX, headless: true, userDataDir: profile,
    args: ['--remote-allow-system-access'],
  });
  session = { browser, server, base: `http://127.0.0.1:${server.address().port}/` };
  const contexts = await browser.connection.send('browsingContext.getTree', { 'moz:scope': 'chrome' });
  chrome = contexts.result.contexts[0].context;
});

after(async () => {
  if (!session) return;
  await session.browser.close();
  await new Promise((resolve) => {
    session.server.close(resolve);
    session.server.closeAllConnections();
  });
  fs.rmSync(profile, { recursive: true, force: true });
});

test('the live region and the text copy are in the accessibility tree, with events for the news', async () => {
  const page = await web.openPage(session, { warp: true });
  let seen = await web.waitUntil('the main menu in the tree', async () => {
    const t = await tree();
    return t.reading && t.reading.includes('1 з 5') && t['screen-text'] && t['screen-text'].includes('Головне меню') && t;
  }, TIMEOUT);
  assert.ok(seen['screen-text'].includes('Вихід із програми.'), seen['screen-text']);

  // Each move is news: the region's new text, told by events on it.
  for (const [key, said] of [['ArrowDown', 'Практика, перевірка знань, клавіатурний тренінг., 2 з 5.'],
    ['ArrowUp', 'Знайомство зі словником, навчання., 1 з 5.']]) {
    await tree();
    heard = [];
    await web.sendKeys(page, [key]);
    await web.waitUntil(`${key} said`, async () => (await tree()).reading === said, TIMEOUT);
    await web.waitUntil(`${key}: an event on the region`, async () => (await tree()) && heard.length > 0, TIMEOUT);
  }

  // Practice: the copy's rows are the question's window.
  await web.sendKeys(page, ['ArrowDown', 'Enter']);
  seen = await web.waitUntil('the question in the tree', async () => {
    const t = await tree();
    return /Перекладіть на англійську мову слово '[^']+'\./.test(t['screen-text'] || '') && t;
  }, TIMEOUT);
  assert.match(seen.reading, /^Практика\. Перекладіть на англійську мову слово/);
  assert.deepStrictEqual(page.errors, []);
});
