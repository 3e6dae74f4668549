// The program's runs: one module instance a run, so that a new start after
// the program ends has clean globals.
//
// The program (tobix.js, tobix.wasm) calls Module.tobixPage: show and cursor
// draw, wait is the asynchronous wait of the web host, now, timeOfDay, bell
// and ended. Input goes in through the module's tobixKeyDown, tobixText and
// tobixPointer, then wakes a waiting program. While the program waits the
// page runs nothing but the cursor's blink timer.
import { clock } from './clock.js';
import { firstFrameShown, programIdle, say, screenChanged, setState, view } from './hub.js';
import { keptWhileLoading } from './keys.js';
import { fetchFile, programStarted } from './pictures.js';
import * as screen from './screen.js';
import { bell } from './sound.js';
import { speak } from './speech.js';
import { newVersionWaiting } from './worker.js';

const params = new URLSearchParams(location.search);
const programArguments = params.get('rows') === '50' ? ['--rows=50'] : [];

let run = null;

// The program's code: compiled once, while the page loads (index.html), and
// instantiated for each run. Where the streaming compile fails (a server
// that does not say application/wasm) the bytes are compiled as fetched;
// where that fails too, the next start tries again.
let code = null;
function programCode() {
  if (!code) {
    const early = window.tobixCode || Promise.reject(new Error('not fetched yet'));
    window.tobixCode = null;
    code = early.catch(() => fetch('tobix.wasm').then((response) => {
      if (!response.ok) throw new Error(`tobix.wasm: HTTP ${response.status}`);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes)));
    code.catch(() => { code = null; });
  }
  return code;
}

function stopped(what) {
  firstFrameShown();
  setState('ended');
  say('Програма зупинилася через помилку (' + what + '). Натисніть клавішу або торкніться екрана, щоб почати знову.');
}

// The running program's memory, for the bench and the measurements.
view.programMemoryBytes = () => (run && run.module && run.module.HEAPU8 ? run.module.HEAPU8.byteLength : 0);

export function start() {
  const thisRun = { module: null, ready: false, pending: [], wake: null, timer: null };
  run = thisRun;
  screen.reset();
  setState('running');
  say('');
  const module = {
    noInitialRun: true,  // started below, by tobixStart (module_glue.js)
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    tobixPage: pageFor(thisRun),
    instantiateWasm(imports, receive) {
      programCode().then((compiled) => WebAssembly.instantiate(compiled, imports)).then(
        (instance) => receive(instance),
        (error) => {
          console.warn('the program could not be loaded:', error);
          if (run === thisRun) stopped(String(error));
        });
      return {};
    },
    onRuntimeInitialized() {
      thisRun.module = module;
      programStarted(module);
      module.tobixStart(programArguments);
    },
    onAbort: stopped,
  };
  createTobix(module);
}

function pageFor(thisRun) {
  return {
    show: screen.show,
    cursor: screen.showCursor,
    wait(timeout) {
      thisRun.ready = true;
      if (timeout < 0) programIdle();
      for (const input of thisRun.pending.splice(0)) input(thisRun.module);
      return new Promise((resolve) => {
        thisRun.wake = resolve;
        if (timeout >= 0) thisRun.timer = clock.after(timeout, () => wake(thisRun), 'wait');
      });
    },
    now: () => clock.now(),
    timeOfDay() {
      const d = new Date();
      return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
    },
    bell,
    speak,  // English words to say (speech.js)
    // The screen's rows as text (null when they are as before) and what is
    // new on it to be said.
    reading(rows, said) {
      if (run === thisRun) screenChanged({ what: 'text', rows, said });
    },
    // The line being edited (null when none is shown) and the cursor's
    // place in it.
    field(text, caret) {
      if (run === thisRun) screenChanged({ what: 'field', text, caret });
    },
    fetchFile: (path) => fetchFile(thisRun.module, path),
    ended(status) {
      if (run !== thisRun) return;
      firstFrameShown();
      screen.stopBlink();
      setState('ended', status);
      say('Програму завершено. Натисніть будь-яку клавішу, клацніть або торкніться екрана, щоб почати знову.');
    },
  };
}

function wake(thisRun) {
  if (!thisRun.wake) return;
  clock.cancel(thisRun.timer);
  const resolve = thisRun.wake;
  thisRun.wake = null;
  resolve();
}

// Input for the running program: given now when it has started, kept
// until its first wait otherwise.
function deliver(input) {
  const thisRun = run;
  if (!thisRun || view.state !== 'running') return;
  if (!thisRun.ready) {
    thisRun.pending.push(input);
    return;
  }
  input(thisRun.module);
  wake(thisRun);
}

// A key for the program; whether the program has it (and the browser's
// default action is to be prevented). Before the program runs, the same
// decision comes from the page's copy of the program's key table.
export function keyDown(key, code, modifiers) {
  const thisRun = run;
  if (!thisRun || view.state !== 'running') return false;
  if (!thisRun.ready) {
    thisRun.pending.push((module) => module.tobixKeyDown(key, code, modifiers));
    return keptWhileLoading(key, code, modifiers);
  }
  const taken = thisRun.module.tobixKeyDown(key, code, modifiers);
  wake(thisRun);
  return taken;
}

export function typeText(text) {
  if (text) deliver((module) => module.tobixText(text));
}

export function pointer(frameX, frameY, buttons) {
  deliver((module) => module.tobixPointer(frameX, frameY, buttons));
}

export function ended() {
  return view.state === 'ended';
}

// After the end: a new run, with the new version when one is installed.
export function startAgain() {
  if (!ended()) return;
  if (newVersionWaiting()) location.reload();
  else start();
}

// The whole screen said again (the page's key for it).
export function readScreen() {
  if (run && run.ready && run.module && view.state === 'running') run.module.tobixReadScreen();
}
