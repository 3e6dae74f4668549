'use strict';
// The site without a network: after a first visit the service worker serves
// it, offline and with the server gone; a new build (the site put together
// again from a changed page) replaces the cache; nothing comes from another
// site.
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');
const web = require('./web_support');
const { serve } = require('./server');

const SOURCE = process.env.TOBIX_SOURCE || path.join(__dirname, '../..');
const BUILD = process.env.TOBIX_BUILD || path.join(SOURCE, 'build');
const CMAKE = process.env.TOBIX_CMAKE || 'cmake';

let session, root, server, port;
before(async () => {
  session = await web.launch();
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-web-site-'));
  fs.cpSync(web.SITE, root, { recursive: true });
  server = await serve(root);
  port = server.address().port;
});
after(async () => {
  await session.close();
  await stop();
  fs.rmSync(root, { recursive: true, force: true });
});

async function stop() {
  if (!server) return;
  await new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  server = null;
}

// The files the service worker is to cache, as the built site names them.
function siteFiles() {
  const list = /const FILES = \[(.*)\];/.exec(fs.readFileSync(path.join(root, 'sw.js'), 'utf8'));
  return list[1].split(', ').map((quoted) => quoted.slice(1, -1));
}

async function cachedFiles(page, name) {
  return page.evaluate((name) => caches.open(name).then((c) => c.keys()).then((k) => k.length), name);
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// The site put together again as the build does, from a copy of the page's
// sources with index.html changed.
function rebuild(marker) {
  const pageDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-web-page-'));
  fs.cpSync(path.join(SOURCE, 'src/host/web'), pageDir, { recursive: true });
  const index = path.join(pageDir, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', `<!-- ${marker} -->\n</body>`));
  // The program as the browser build made it (the site's tobix.js has the
  // page's script in it already).
  const made = path.join(BUILD, 'web-build');
  childProcess.execFileSync(CMAKE, [`-DSITE=${root}`, `-DPAGE_DIR=${pageDir}`,
    `-DPROGRAM_JS=${path.join(made, 'tobix.js')}`, `-DPROGRAM_WASM=${path.join(made, 'tobix.wasm')}`,
    `-DKEY_TABLE=${path.join(made, 'key_table.js')}`,
    `-DPICTURE_FILE=${path.join(BUILD, 'tobix.ovl')}`, `-DICON_DIR=${path.join(BUILD, 'icons')}`,
    `-DWEB_ICON_DIR=${path.join(BUILD, 'web-icons')}`, `-DNODE=${process.execPath}`,
    `-DTERSER=${process.env.TOBIX_WEB_TERSER}`, `-DNODE_PATH=${process.env.TOBIX_WEB_NODE_PATH}`,
    '-P', path.join(pageDir, 'make_site.cmake')]);
  fs.rmSync(pageDir, { recursive: true, force: true });
}

// Offline, in the browser's offline mode: the page, the program and its
// pictures come from the cache; without the cache the page cannot load.
async function offlineVisit(page, context, base) {
  await page.setOfflineMode(true);
  const offline = await web.openPage(session, { context, base, query: '?rows=50', offline: true });
  await web.waitForFrame(offline, web.expectedFrame([], { rows: 50 }));
  const pictures = await offline.evaluate(() => fetch('tobix.ovl').then((r) => r.arrayBuffer()).then((b) => b.byteLength));
  assert.strictEqual(pictures, fs.statSync(path.join(root, 'tobix.ovl')).size);
  assert.deepStrictEqual(offline.errors, []);
  await offline.close();

  // Control: without the service worker's cache the same page cannot load.
  const bare = await session.browser.createBrowserContext();
  const control = await bare.newPage();
  await control.setOfflineMode(true);
  const failed = await control.goto(base, { timeout: 5000 }).then(() => null, (error) => error.message);
  assert.match(String(failed), /ERR_INTERNET_DISCONNECTED/);
  await bare.close();

  await page.setOfflineMode(false);
}

test('after a first visit the page works offline and with the server gone; a new build replaces the cache', async (t) => {
  const context = await session.browser.createBrowserContext();
  const foreign = [];
  const page = await context.newPage();
  page.on('request', (request) => {
    if (!request.url().startsWith(`http://127.0.0.1:${port}/`)) foreign.push(request.url());
  });
  const base = `http://127.0.0.1:${port}/`;
  await page.goto(base, { waitUntil: 'load' });
  await web.waitUntil('the service worker in control', () =>
    page.evaluate(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)));
  const first = await cacheNames(page);
  assert.strictEqual(first.length, 1);
  assert.match(first[0], /^tobix-[0-9a-f]{16}$/);
  // The picture file is kept once the main menu is idle, the rest at once.
  await web.waitUntil('every file cached', async () => (await cachedFiles(page, first[0])) === siteFiles().length);
  // The manifest names the page and icons the site has, all of them cached.
  const manifest = await page.evaluate((name) => caches.open(name).then(async (cache) => {
    const m = await (await cache.match('manifest.webmanifest')).json();
    const icons = await Promise.all(m.icons.map((icon) => cache.match(icon.src).then((r) => !!r)));
    return { lang: m.lang, start: m.start_url, icons, linked: !!document.querySelector('link[rel=manifest]') };
  }), first[0]);
  assert.deepStrictEqual(manifest, { lang: 'uk', start: './', icons: Array(6).fill(true), linked: true });

  // Offline: the page, the program and its pictures come from the cache.
  if (web.CHROMIUM_ONLY) t.diagnostic(`offline mode not tried: ${web.CHROMIUM_ONLY}; the server gone is`);
  else await offlineVisit(page, context, base);

  // The server gone altogether.
  await stop();
  const gone = await web.openPage(session, { context, base });
  await web.waitForFrame(gone, web.expectedFrame([]));
  const pictures = await gone.evaluate(() => fetch('tobix.ovl').then((r) => r.arrayBuffer()).then((b) => b.byteLength));
  assert.strictEqual(pictures, fs.statSync(path.join(root, 'tobix.ovl')).size);
  assert.deepStrictEqual(gone.errors, []);
  await gone.close();

  // A new build: the service worker finds a new cache name and puts the new
  // files in place of the old; the open page says so, and its button starts
  // again with the new build.
  rebuild('a newer build');
  server = await serve(root, port);
  await page.reload({ waitUntil: 'load' });  // the old build, from the cache; the browser finds the new worker
  await web.waitUntil('the new cache alone', async () => {
    const names = await cacheNames(page);
    return names.length === 1 && names[0] !== first[0];
  }, { timeout: 15000 });
  const line = await web.waitUntil('the line about the new version', () => page.evaluate(() => {
    const update = document.getElementById('update');
    return !update.hidden && update.textContent;
  }), { timeout: 20000 });  // a loaded machine's Firefox takes its time to activate the worker
  assert.match(line, /нову версію/);
  await stop();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#update button')]);
  const html = await page.content();
  assert.ok(html.includes('a newer build'), 'the new page is not the one served');

  // Again, with the page's script late: the cached build's tobix.js waits
  // until the next build's worker has taken over, so that the change of
  // worker comes before the page listens for it. The line still shows, once.
  const second = await cacheNames(page);
  assert.strictEqual(second.length, 1);
  await page.evaluate((name) => caches.open(name).then(async (cache) => {
    const script = await (await cache.match('tobix.js')).text();
    await cache.put('tobix.js', new Response(`
      (async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        while ((await caches.keys()).includes(${JSON.stringify(name)}) ||
               navigator.serviceWorker.controller !== registration.active) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        window.tookOverFirst = true;
        const late = document.createElement('script');
        late.textContent = ${JSON.stringify(script)};
        document.body.append(late);
      })();
    `, { headers: { 'Content-Type': 'text/javascript' } }));
  }), second[0]);
  rebuild('a third build');
  server = await serve(root, port);
  await page.reload({ waitUntil: 'load' });
  const late = await web.waitUntil('the line about the new version, the page late', () => page.evaluate(() => {
    const update = document.getElementById('update');
    return window.tookOverFirst && !update.hidden &&
      { text: update.textContent, buttons: update.querySelectorAll('button').length };
  }), { timeout: 30000 });
  assert.match(late.text, /нову версію/);
  assert.strictEqual(late.buttons, 1);
  await stop();
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#update button')]);
  assert.ok((await page.content()).includes('a third build'), 'the third build is not the one served');
  assert.deepStrictEqual(foreign, [], 'requests to other sites');
  await context.close();
});

// Serves root with python's http.server (as the README suggests), which
// sends Last-Modified and no Cache-Control, so browsers keep files for a
// while by their own rule.
async function servePython(root) {
  const probe = await serve(root);
  const port = probe.address().port;
  await new Promise((resolve) => probe.close(resolve));
  const child = childProcess.spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1',
    '--directory', root], { stdio: 'ignore' });
  await web.waitUntil('python\'s server', () => fetch(`http://127.0.0.1:${port}/`).then((r) => r.ok, () => false));
  return { port, close: () => new Promise((resolve) => { child.once('exit', resolve); child.kill(); }) };
}

test('a new build reaches a returning visitor by the second load, whatever caching headers the host sends', async (t) => {
  const hosts = [
    ['python3 -m http.server', (dir) => servePython(dir)],
    ['max-age of a day', async (dir) => {
      const s = await serve(dir, 0, { cacheControl: 'max-age=86400' });
      return { port: s.address().port, close: () => new Promise((resolve) => { s.close(resolve); s.closeAllConnections(); }) };
    }],
  ];
  for (const [host, start] of hosts) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tobix-web-host-'));
    fs.cpSync(web.SITE, dir, { recursive: true });
    const running = await start(dir);
    const base = `http://127.0.0.1:${running.port}/`;
    const context = await session.browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(base, { waitUntil: 'load' });
    await web.waitUntil('the service worker in control', () =>
      page.evaluate(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)));
    await page.reload({ waitUntil: 'load' });  // the returning visit, before the new build
    const saved = root;
    root = dir;
    rebuild(`the build after ${host}`);
    root = saved;
    let loads = 0;
    for (; loads < 3; loads++) {
      await page.reload({ waitUntil: 'load' });
      if ((await page.content()).includes(`the build after ${host}`)) break;
      // The browser looks for a new worker on each load: wait for that look
      // (and a new worker's taking over) before the next load.
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        if (registration.installing || registration.waiting) {
          await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        }
      });
    }
    t.diagnostic(`${host}: the new build on load ${loads + 1}`);
    assert.ok(loads < 2, `${host}: the new build did not arrive by the second load`);
    await context.close();
    await running.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
