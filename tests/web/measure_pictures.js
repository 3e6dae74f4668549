'use strict';
// Measures, for the closing figures, the memory the page takes for a
// learner's picture file: a 200 MB file (refused), and a file of 500
// pictures (31.0 MiB, taken: checked in pieces, then written into the
// program's file system in pieces). Chromium; sampled every 20 ms: the
// resident memory of all the browser's processes (from /proc) and the
// JavaScript heap (DevTools; array buffers' contents not in it); the
// WebAssembly memory read from the page. Not a test: it prints the figures.
//
//   node tests/web/measure_pictures.js
const path = require('path');
const web = require('./web_support');

const MB = 1024 * 1024;
const fs = require('fs');

// The resident bytes of a process and all its descendants.
function treeResident(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch (error) {
      // gone meanwhile
    }
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) total += Number(rss[1]) * 1024;
    } catch (error) {
      // gone meanwhile
    }
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

(async () => {
  const session = await web.launch();
  const page = await web.openPage(session);
  await web.waitMenuItem(page, 1);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const heap = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'JSHeapUsedSize').value;
  for (const [name, pictures, megabytes] of [['big.ovl', 0, 200], ['five-hundred.ovl', 500, 0]]) {
    await cdp.send('HeapProfiler.collectGarbage');
    const before = await heap();
    const wasmBefore = await page.evaluate(() => window.tobix.programMemoryBytes());
    // The file is made in the page from one piece repeated, as the disk
    // would hand it over: a Blob the page reads only as it asks.
    await page.evaluate((name, pictures, megabytes) => {
      const record = new Uint8Array(768 + 64000);
      for (let i = 0; i < 768; i++) record[i] = i % 64;
      const piece = pictures ? record : new Uint8Array(1024 * 1024);
      const count = pictures || megabytes;
      window.__file = new File(Array(count).fill(piece), name);
    }, name, pictures, megabytes);
    let peak = before;
    const browserPid = session.browser.process().pid;
    const residentBefore = treeResident(browserPid);
    let residentPeak = residentBefore;
    let sampling = true;
    const sampler = (async () => {
      while (sampling) {
        peak = Math.max(peak, await heap());
        residentPeak = Math.max(residentPeak, treeResident(browserPid));
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    })();
    const started = Date.now();
    const said = await page.evaluate(async (name) => {
      const before = document.getElementById('status').textContent;
      const data = new DataTransfer();
      data.items.add(window.__file);
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
      for (;;) {
        const now = document.getElementById('status').textContent;
        if (now !== before && now.includes(name)) return now;
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
    }, name);
    const took = Date.now() - started;
    sampling = false;
    await sampler;
    await cdp.send('HeapProfiler.collectGarbage');
    const after = await heap();
    const wasmAfter = await page.evaluate(() => window.tobix.programMemoryBytes());
    const residentAfter = treeResident(browserPid);
    console.log(`${name} (${(await page.evaluate(() => window.__file.size)) / MB} MiB): ${took} ms; ` +
      `JS heap ${(before / MB).toFixed(1)} MiB before, peak ${(peak / MB).toFixed(1)}, after ${(after / MB).toFixed(1)}; ` +
      `the program's memory ${(wasmBefore / MB).toFixed(1)} MiB before, ${(wasmAfter / MB).toFixed(1)} after; ` +
      `the browser resident ${(residentBefore / MB).toFixed(0)} MiB before, peak ${(residentPeak / MB).toFixed(0)}, ` +
      `after ${(residentAfter / MB).toFixed(0)}; ` +
      `the page said: ${said}`);
    await page.evaluate(() => { window.__file = null; });
  }
  await session.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
