'use strict';
// What the page's main thread does for one highlight move in the main menu,
// from Chromium's trace: the site opened in headless Chromium (as
// web_bench.js does), the program left idle, then Down and Up in turn, each
// followed by 1.2 s of quiet, all of it traced. The renderer main thread's
// events are nested by their times and each name given its self time (the
// time not spent in events inside it), summed over the keys and divided by
// their number (after two keys not counted, which do the first key's
// once-only work); the top-level tasks' total is the bench's TaskDuration.
//
//   node bench/web/key_trace.js [--site DIR] [--keys N] [--top N] [--trace FILE]
//
// --trace keeps the trace (chrome://tracing and Perfetto open it).
const fs = require('fs');
const os = require('os');
const path = require('path');
const web = require('../../tests/web/web_support');
const { serve } = require('../../tests/web/server');

const KEY_WINDOW_MS = 1200;
// The categories DevTools' performance panel records: more of them (v8,
// blink, cc) slow the page down enough to change what is measured.
const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8.execute', 'toplevel',
  'disabled-by-default-devtools.timeline.frame', 'blink.user_timing'];
const sleep = (t) => new Promise((resolve) => setTimeout(resolve, t));

// Self time (µs) by event name, and the top-level tasks' total, on one
// thread's complete ('X') and begin/end ('B'/'E') events.
function selfTimes(events) {
  const spans = [];
  const open = [];
  for (const e of events) {
    if (e.ph === 'X' && e.dur !== undefined) spans.push({ name: e.name, start: e.ts, end: e.ts + e.dur });
    else if (e.ph === 'B') open.push(e);
    else if (e.ph === 'E') {
      for (let i = open.length - 1; i >= 0; i--) {
        if (open[i].name === e.name || !e.name) {
          spans.push({ name: open[i].name, start: open[i].ts, end: e.ts });
          open.splice(i, 1);
          break;
        }
      }
    }
  }
  spans.sort((a, b) => a.start - b.start || b.end - a.end);
  const self = new Map();
  let tasks = 0;
  const stack = [];
  const close = (span) => {
    self.set(span.name, (self.get(span.name) || 0) + span.end - span.start - span.inner);
  };
  for (const span of spans) {
    while (stack.length && stack[stack.length - 1].end <= span.start) close(stack.pop());
    span.inner = 0;
    const parent = stack[stack.length - 1];
    if (parent) parent.inner += Math.min(span.end, parent.end) - span.start;
    else if (span.name === 'ThreadControllerImpl::RunTask' || span.name === 'RunTask') tasks += span.end - span.start;
    stack.push(span);
  }
  while (stack.length) close(stack.pop());
  return { self, tasks };
}

// The JavaScript and WebAssembly functions' self time from a sampled CPU
// profile (the Profiler domain), a key's share of each.
function printProfile(profile, keys, top) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  for (let i = 0; i < profile.samples.length; i++) {
    const node = byId.get(profile.samples[i]);
    const f = node.callFrame;
    if (f.functionName === '(idle)' || f.functionName === '(program)') continue;
    const name = `${f.functionName || '(anonymous)'} ${path.basename(f.url || '')}`;
    self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i + 1] || 0));
  }
  let total = 0;
  for (const us of self.values()) total += us;
  console.log(`sampled JavaScript and WebAssembly: ${(total / 1000 / keys).toFixed(3)} ms a key`);
  console.log('| Function (self time) | ms a key |\n|---|---|');
  for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, top)) {
    console.log(`| ${name} | ${(us / 1000 / keys).toFixed(3)} |`);
  }
}

async function main() {
  const argument = (name, otherwise) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : otherwise;
  };
  const keys = Number(argument('--keys', 10));
  const top = Number(argument('--top', 25));
  const profile = process.argv.includes('--profile');
  const site = path.resolve(argument('--site', web.SITE));
  const server = await serve(site);
  const session = await web.launch();
  try {
    const page = await web.openPage(session, { base: `http://127.0.0.1:${server.address().port}/` });
    await web.waitIdle(page);
    // The first key's once-only work (the page's sound unlocked, code
    // compiled) left out.
    for (const key of ['ArrowDown', 'ArrowUp']) {
      await web.sendKeys(page, [key]);
      await sleep(KEY_WINDOW_MS);
    }
    const file = argument('--trace', path.join(os.tmpdir(), `tobix-key-trace-${process.pid}.json`));
    const cdp = await page.createCDPSession();
    if (profile) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
      await cdp.send('Profiler.start');
    } else {
      await page.tracing.start({ path: file, categories: CATEGORIES });
    }
    const startedAt = await page.evaluate(() => performance.timeOrigin + performance.now());
    for (let i = 0; i < keys; i++) {
      await web.sendKeys(page, [i % 2 === 0 ? 'ArrowDown' : 'ArrowUp']);
      await sleep(KEY_WINDOW_MS);
    }
    if (profile) {
      const { profile: taken } = await cdp.send('Profiler.stop');
      printProfile(taken, keys, top);
      await page.close();
      return;
    }
    await page.tracing.stop();
    const trace = JSON.parse(fs.readFileSync(file, 'utf8'));
    if (!process.argv.includes('--trace')) fs.rmSync(file, { force: true });
    const events = trace.traceEvents || trace;
    const names = events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
    // The page's renderer: the main thread with the most events.
    let best = null;
    for (const n of names) {
      const count = events.filter((e) => e.pid === n.pid && e.tid === n.tid).length;
      if (!best || count > best.count) best = { pid: n.pid, tid: n.tid, count };
    }
    if (!best) throw new Error('no renderer main thread in the trace');
    const main = events.filter((e) => e.pid === best.pid && e.tid === best.tid);
    const { self, tasks } = selfTimes(main);
    const per = (us) => (us / 1000 / keys).toFixed(3);
    console.log(`${site}: ${keys} keys from ${new Date(startedAt).toISOString()}, renderer main thread`);
    console.log(`top-level tasks: ${per(tasks)} ms a key`);
    console.log('| Event (self time) | ms a key |\n|---|---|');
    for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`| ${name} | ${per(us)} |`);
    await page.close();
  } finally {
    await session.close();
    await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
