// The canvas: the program's frames drawn on it, the cursor's blink, and its
// size on the page.
import { clock } from './clock.js';
import { view, screenChanged } from './hub.js';

export const CELL_WIDTH = 8;
export const CELL_HEIGHT = 16;
const BLINK_HALF_PERIOD_MS = 267;  // the cursor's, as the renderer's

export const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
const stage = document.getElementById('stage');

let frame = null;       // the program's frame: its memory, where in it, its size
let cursor = null;      // the drawn cursor: where, its colour, its cell's dark phase
let blinkTimer = null;

// A new run: the old run's frame and cursor are gone with its memory.
export function reset() {
  stopBlink();
  frame = null;
  cursor = null;
}

export function stopBlink() {
  clock.cancel(blinkTimer);
  blinkTimer = null;
}

function frameImage() {
  const bytes = new Uint8ClampedArray(frame.heap.buffer, frame.pointer, frame.width * frame.height * 4);
  return new ImageData(bytes, frame.width, frame.height);
}

export function show(heap, pointer, width, height, x, y, w, h) {
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
    layout();
  }
  frame = { heap, pointer, width, height };
  context.putImageData(frameImage(), 0, 0, x, y, w, h);
  const now = performance.now();
  if (!view.shows) view.firstShowAt = now;
  view.shows += 1;
  view.lastShowAt = now;
  screenChanged({ what: 'show', x, y, w, h });
}

export function showCursor(heap, visible, x, y, height, rgb) {
  if (frame) frame.heap = heap;
  const old = cursor;
  if (old && frame) context.putImageData(frameImage(), 0, 0, old.x, old.y, CELL_WIDTH, old.height);
  stopBlink();
  cursor = null;
  view.cursor = { visible: !!visible, x, y, height };
  screenChanged({ what: 'cursor', ...view.cursor });
  if (!visible || !frame) return;
  // The cell's scan lines as the frame has them, for the dark phase.
  const dark = new ImageData(CELL_WIDTH, height);
  for (let line = 0; line < height; line++) {
    const from = frame.pointer + ((y + line) * frame.width + x) * 4;
    dark.data.set(heap.subarray(from, from + CELL_WIDTH * 4), line * CELL_WIDTH * 4);
  }
  const colour = '#' + (rgb >>> 0).toString(16).padStart(6, '0');
  cursor = { x, y, height, colour, dark };
  blink();
}

// The cursor's scan lines in its phase, then again at the next change.
function blink() {
  if (!cursor) return;
  const now = clock.now();
  if (Math.floor(now / BLINK_HALF_PERIOD_MS) % 2 === 0) {
    context.fillStyle = cursor.colour;
    context.fillRect(cursor.x, cursor.y, CELL_WIDTH, cursor.height);
  } else {
    context.putImageData(cursor.dark, cursor.x, cursor.y);
  }
  const next = BLINK_HALF_PERIOD_MS - (now % BLINK_HALF_PERIOD_MS) + 1;
  blinkTimer = clock.after(next, blink, 'blink');
}

// A point of the page in pixels of the frame.
export function framePoint(event) {
  const box = canvas.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - box.left) * canvas.width / box.width),
    y: Math.floor((event.clientY - box.top) * canvas.height / box.height),
  };
}

// The canvas as large as whole multiples of the frame allow (in device
// pixels), or shrunk with its proportions kept when even one does not fit.
export function layout() {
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

export function followLayout() {
  window.addEventListener('resize', layout);
  layout();
}
