'use strict';
// The page around the program: the canvas, the browser's keys, pointer and
// touch, the on-screen keys, the bell, the picture file, a new start after
// the program ends, and the service worker.
//
// The program (tobix.js, tobix.wasm) calls Module.tobixPage: show and cursor
// draw, wait is the asynchronous wait of the web host (src/host/web), now,
// timeOfDay, bell and ended. Input goes in through the module's tobixKeyDown,
// tobixText and tobixPointer, then wakes a waiting program. While the
// program waits the page runs nothing but the cursor's blink timer.
//
// window.tobix tells what the page is doing (for the tests and the bench):
// state ('loading', 'running', 'ended'), status, shows, firstShowAt,
// lastShowAt, cursor. A page that puts its own window.tobixClock in place
// before this script runs (now, after, cancel) runs the program on that clock.
(function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const stage = document.getElementById('stage');
  const statusLine = document.getElementById('status');
  const textInput = document.getElementById('text-input');
  const touchKeys = document.getElementById('touch-keys');
  const fileChooser = document.getElementById('ovl-file');

  const CELL_WIDTH = 8;
  const CELL_HEIGHT = 16;
  const BLINK_HALF_PERIOD_MS = 267;  // the cursor's, as the renderer's
  const LONG_PRESS_MS = 500;
  const LEFT = 1, RIGHT = 2;
  const SHIFT = 1, CTRL = 2, ALT = 4, META = 8, ALT_GRAPH = 16;
  const PICTURE_PATH = '/tobix.ovl';  // the current directory, where the program looks first

  const clock = window.tobixClock || {
    now: () => performance.now(),
    after: (ms, callback) => setTimeout(callback, ms),
    cancel: (timer) => clearTimeout(timer),
  };

  const params = new URLSearchParams(location.search);
  const programArguments = params.get('rows') === '50' ? ['--rows=50'] : [];

  const view = window.tobix = {
    state: 'loading', status: null, shows: 0, firstShowAt: 0, lastShowAt: 0,
    cursor: { visible: false, x: 0, y: 0, height: 0 },
  };

  // --- The picture file: the site's own, or one the learner gave for this visit.
  let ownPictures = null;
  const shippedPictures = fetch('tobix.ovl')
    .then((response) => (response.ok ? response.arrayBuffer() : null))
    .then((buffer) => (buffer ? new Uint8Array(buffer) : null))
    .catch(() => null);

  function say(text) { statusLine.textContent = text; }

  // --- The program, one module instance a run: a new start has clean globals.
  let run = null;

  function start() {
    const thisRun = {
      module: null, ready: false, pending: [], wake: null, timer: null,
      frame: null, cursor: null, blinkTimer: null,
    };
    run = thisRun;
    view.state = 'running';
    view.status = null;
    say('');
    const module = {
      arguments: programArguments,
      print: (line) => console.log(line),
      printErr: (line) => console.warn(line),
      tobixPage: pageFor(thisRun),
      onRuntimeInitialized() {
        thisRun.module = module;
        if (ownPictures) module.tobixWriteFile(PICTURE_PATH, ownPictures);
        else shippedPictures.then((bytes) => {
          if (bytes && !ownPictures && run === thisRun) module.tobixWriteFile(PICTURE_PATH, bytes);
        });
      },
      onAbort(what) {
        view.state = 'ended';
        say('Програма зупинилася через помилку (' + what + '). Натисніть клавішу або торкніться екрана, щоб почати знову.');
      },
    };
    createTobix(module);
  }

  function pageFor(thisRun) {
    return {
      show(heap, pointer, width, height, x, y, w, h) {
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          layout();
        }
        thisRun.frame = { heap, pointer, width, height };
        context.putImageData(frameImage(thisRun.frame), 0, 0, x, y, w, h);
        const now = performance.now();
        if (!view.shows) view.firstShowAt = now;
        view.shows += 1;
        view.lastShowAt = now;
      },
      cursor(heap, visible, x, y, height, rgb) {
        const frame = thisRun.frame;
        if (frame) frame.heap = heap;
        const old = thisRun.cursor;
        if (old && frame) context.putImageData(frameImage(frame), 0, 0, old.x, old.y, CELL_WIDTH, old.height);
        clearTimeout(thisRun.blinkTimer);
        thisRun.cursor = null;
        view.cursor = { visible: !!visible, x, y, height };
        if (!visible || !frame) return;
        // The cell's scan lines as the frame has them, for the dark phase.
        const dark = new ImageData(CELL_WIDTH, height);
        for (let line = 0; line < height; line++) {
          const from = frame.pointer + ((y + line) * frame.width + x) * 4;
          dark.data.set(heap.subarray(from, from + CELL_WIDTH * 4), line * CELL_WIDTH * 4);
        }
        const colour = '#' + (rgb >>> 0).toString(16).padStart(6, '0');
        thisRun.cursor = { x, y, height, colour, dark };
        blink(thisRun);
      },
      wait(timeout) {
        thisRun.ready = true;
        for (const input of thisRun.pending.splice(0)) input(thisRun.module);
        return new Promise((resolve) => {
          thisRun.wake = resolve;
          if (timeout >= 0) thisRun.timer = clock.after(timeout, () => wake(thisRun));
        });
      },
      now: () => clock.now(),
      timeOfDay() {
        const d = new Date();
        return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
      },
      bell,
      ended(status) {
        clearTimeout(thisRun.blinkTimer);
        if (run !== thisRun) return;
        view.state = 'ended';
        view.status = status;
        say('Програму завершено. Натисніть будь-яку клавішу, клацніть або торкніться екрана, щоб почати знову.');
      },
    };
  }

  function frameImage(frame) {
    const bytes = new Uint8ClampedArray(frame.heap.buffer, frame.pointer, frame.width * frame.height * 4);
    return new ImageData(bytes, frame.width, frame.height);
  }

  // The cursor's scan lines in its phase, then again at the next change.
  function blink(thisRun) {
    const cursor = thisRun.cursor;
    if (!cursor || run !== thisRun) return;
    const now = clock.now();
    if (Math.floor(now / BLINK_HALF_PERIOD_MS) % 2 === 0) {
      context.fillStyle = cursor.colour;
      context.fillRect(cursor.x, cursor.y, CELL_WIDTH, cursor.height);
    } else {
      context.putImageData(cursor.dark, cursor.x, cursor.y);
    }
    const next = BLINK_HALF_PERIOD_MS - (now % BLINK_HALF_PERIOD_MS) + 1;
    thisRun.blinkTimer = setTimeout(() => blink(thisRun), next);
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

  function keyDown(key, code, modifiers) {
    const thisRun = run;
    if (!thisRun || view.state !== 'running') return false;
    if (!thisRun.ready) {
      thisRun.pending.push((module) => module.tobixKeyDown(key, code, modifiers));
      return !(modifiers & (CTRL | META)) && !['F5', 'F11', 'F12'].includes(key);
    }
    const taken = thisRun.module.tobixKeyDown(key, code, modifiers);
    wake(thisRun);
    return taken;
  }

  function typeText(text) {
    if (text) deliver((module) => module.tobixText(text));
  }

  function pointer(frameX, frameY, buttons) {
    deliver((module) => module.tobixPointer(frameX, frameY, buttons));
  }

  function startAgain() {
    if (view.state === 'ended') start();
  }

  // --- Keys: on the whole page, from the start, no click needed.
  function modifiersOf(event) {
    return (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0) |
      (event.metaKey ? META : 0) | (event.getModifierState && event.getModifierState('AltGraph') ? ALT_GRAPH : 0);
  }

  window.addEventListener('keydown', (event) => {
    unlockAudio();
    if (view.state === 'ended') {
      if (!['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'].includes(event.key)) {
        event.preventDefault();
        startAgain();
      }
      return;
    }
    // An input method composes text: it arrives as input events.
    if (event.isComposing || event.keyCode === 229) return;
    if (keyDown(event.key, event.code, modifiersOf(event))) event.preventDefault();
  }, true);

  window.addEventListener('paste', (event) => {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    typeText(text);
  });

  // --- The on-screen keyboard types into a hidden field; a blank kept in it
  // lets a Backspace be seen even when nothing was typed.
  const KEEP = ' ';
  textInput.value = KEEP;
  textInput.addEventListener('input', (event) => {
    const value = textInput.value;
    if (event.inputType === 'deleteContentBackward' || value.length < KEEP.length) {
      keyDown('Backspace', 'Backspace', 0);
    } else {
      typeText(value.startsWith(KEEP) ? value.slice(KEEP.length) : value);
    }
    textInput.value = KEEP;
  });

  // --- The mouse on the canvas, in pixels of the frame.
  function framePoint(event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
      y: Math.floor((event.clientY - box.top) * canvas.height / box.height),
    };
  }

  let touch = null;  // the finger on the canvas: where, and whether it has become a long press

  canvas.addEventListener('pointerdown', (event) => {
    unlockAudio();
    event.preventDefault();
    if (view.state === 'ended') {
      startAgain();
      return;
    }
    const at = framePoint(event);
    if (event.pointerType === 'mouse') {
      canvas.setPointerCapture(event.pointerId);
      pointer(at.x, at.y, event.buttons & (LEFT | RIGHT));
      return;
    }
    // A finger: a tap is a left click, a long press a right one.
    if (touch) return;
    touch = { id: event.pointerId, at, long: false, timer: null };
    pointer(at.x, at.y, 0);
    touch.timer = setTimeout(() => {
      if (!touch) return;
      touch.long = true;
      pointer(touch.at.x, touch.at.y, RIGHT);
    }, LONG_PRESS_MS);
  });

  canvas.addEventListener('pointermove', (event) => {
    const at = framePoint(event);
    if (event.pointerType === 'mouse') {
      pointer(at.x, at.y, event.buttons & (LEFT | RIGHT));
    } else if (touch && touch.id === event.pointerId) {
      touch.at = at;
      pointer(at.x, at.y, touch.long ? RIGHT : 0);
    }
  });

  function endTouch(event, tapped) {
    if (!touch || touch.id !== event.pointerId) return;
    clearTimeout(touch.timer);
    const { at, long } = touch;
    touch = null;
    if (long) {
      pointer(at.x, at.y, 0);
    } else if (tapped) {
      pointer(at.x, at.y, LEFT);
      pointer(at.x, at.y, 0);
      // A tap on the answer line brings up the on-screen keyboard.
      const cursor = view.cursor;
      if (cursor.visible && Math.floor(at.y / CELL_HEIGHT) === Math.floor(cursor.y / CELL_HEIGHT)) {
        textInput.focus({ preventScroll: true });
      }
    }
  }

  canvas.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'mouse') {
      const at = framePoint(event);
      pointer(at.x, at.y, event.buttons & (LEFT | RIGHT));
    } else {
      endTouch(event, true);
    }
  });
  canvas.addEventListener('pointercancel', (event) => endTouch(event, false));
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  document.addEventListener('pointerdown', (event) => {
    if (event.target !== canvas && view.state === 'ended' && !event.target.closest('footer')) startAgain();
  });

  // --- The row of on-screen keys, on touch screens.
  if (matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window) touchKeys.hidden = false;
  touchKeys.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    event.preventDefault();  // keeps the focus (and the on-screen keyboard) where it is
    unlockAudio();
    if (view.state === 'ended') {
      startAgain();
      return;
    }
    const key = button.dataset.key;
    keyDown(key, key, Number(button.dataset.mods || 0));
  });
  touchKeys.addEventListener('contextmenu', (event) => event.preventDefault());

  // --- The bell: a short 800 Hz square tone, once the page may make a sound.
  let audio = null;
  function unlockAudio() {
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === 'suspended') audio.resume();
    } catch (error) {
      audio = null;
    }
  }
  function bell() {
    if (!audio || audio.state !== 'running') return;
    const t = audio.currentTime;
    const tone = audio.createOscillator();
    const level = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    level.gain.setValueAtTime(0, t);
    level.gain.linearRampToValueAtTime(0.08, t + 0.001);
    level.gain.setValueAtTime(0.08, t + 0.149);
    level.gain.linearRampToValueAtTime(0, t + 0.15);
    tone.connect(level).connect(audio.destination);
    tone.start(t);
    tone.stop(t + 0.15);
  }

  // --- A picture file of the learner's own, dropped or chosen.
  function usePictures(file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      ownPictures = new Uint8Array(buffer);
      if (run && run.module) run.module.tobixWriteFile(PICTURE_PATH, ownPictures);
      say('Малюнки з файлу «' + file.name + '» покажуться за контрольну без жодної помилки до кінця відвідин.');
    });
  }
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    usePictures(event.dataTransfer && event.dataTransfer.files[0]);
  });
  fileChooser.addEventListener('change', () => usePictures(fileChooser.files[0]));

  // --- The canvas as large as whole multiples of the frame allow (in device
  // pixels), or shrunk with its proportions kept when even one does not fit.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth, height = stage.clientHeight;
    const scale = Math.floor(Math.min(width * ratio / canvas.width, height * ratio / canvas.height));
    let cssWidth, cssHeight;
    if (scale >= 1) {
      cssWidth = canvas.width * scale / ratio;
      cssHeight = canvas.height * scale / ratio;
    } else {
      const fit = Math.min(width / canvas.width, height / canvas.height);
      cssWidth = canvas.width * fit;
      cssHeight = canvas.height * fit;
    }
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
  }
  window.addEventListener('resize', layout);
  layout();

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js').catch(() => {}));
  }

  start();
})();
