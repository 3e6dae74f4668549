// The canvas: the program's frames drawn on it, the cursor's blink, and its
// size on the page.
import { clock } from './clock.js';
import { afterFirstFrame, firstFrameShown, view, screenChanged } from './hub.js';

export const CELL_WIDTH = 8;
export const CELL_HEIGHT = 16;
const BLINK_HALF_PERIOD_MS = 267;  // the cursor's, as the renderer's

// The frame at one pixel a pixel (what the program drew), and the canvas
// on the page, which shows it at a whole multiple: `scale` device pixels a
// frame pixel, drawn without smoothing.
export const canvas = document.getElementById('screen');
const shown = canvas.getContext('2d', { alpha: false, desynchronized: true });
export const frameCanvas = document.createElement('canvas');
frameCanvas.width = canvas.width;
frameCanvas.height = canvas.height;
const context = frameCanvas.getContext('2d', { alpha: false, willReadFrequently: true });
view.frameCanvas = frameCanvas;
const stage = document.getElementById('stage');
let scale = 1;
// The program's first frame is put straight on the canvas at the frame's
// own size and scaled by the browser, pixel for pixel: a canvas at a whole
// multiple is up to 16 times as large, and making it (and the frame
// buffers the browser keeps for it, and the frame canvas) would hold that
// frame back. Once the frame is on the screen the frame canvas takes it
// and the canvas its multiple.
let firstFrameOnly = true;

let frame = null;       // the program's frame: its memory, where in it, its size
let cursor = null;      // the drawn cursor: where, its colour, its cell's dark phase
// The frame's pixels as an image, made again only when the program's memory
// or the frame's place or size in it has changed.
let image = null;
let blinkTimer = null;

// A new run: the old run's frame and cursor are gone with its memory.
export function reset() {
  stopBlink();
  frame = null;
  cursor = null;
  image = null;
}

export function stopBlink() {
  clock.cancel(blinkTimer);
  blinkTimer = null;
}

function frameImage() {
  const { heap, pointer, width, height } = frame;
  if (!image || image.buffer !== heap.buffer || image.pointer !== pointer || image.data.width !== width ||
      image.data.height !== height) {
    const bytes = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
    image = { buffer: heap.buffer, pointer, data: new ImageData(bytes, width, height) };
  }
  return image.data;
}

// The frame's rectangle onto the page's canvas.
function present(x, y, w, h) {
  shown.imageSmoothingEnabled = false;
  shown.drawImage(frameCanvas, x, y, w, h, x * scale, y * scale, w * scale, h * scale);
}

// The program's rectangle of its frame onto the page: through the frame
// canvas, or straight while the first frame is shown at its own size.
function draw(x, y, w, h) {
  if (firstFrameOnly) {
    shown.putImageData(frameImage(), 0, 0, x, y, w, h);
    return;
  }
  context.putImageData(frameImage(), 0, 0, x, y, w, h);
  present(x, y, w, h);
}

export function show(heap, pointer, width, height, x, y, w, h) {
  frame = { heap, pointer, width, height };
  if (frameCanvas.width !== width || frameCanvas.height !== height) {
    frameCanvas.width = width;
    frameCanvas.height = height;
    layout();
  }
  draw(x, y, w, h);
  const now = performance.now();
  if (!view.shows) {
    view.firstShowAt = now;
    // The task after the animation frame that shows this drawing.
    requestAnimationFrame(() => setTimeout(firstFrameShown, 0));
  }
  view.shows += 1;
  view.lastShowAt = now;
  screenChanged({ what: 'show', x, y, w, h });
}

export function showCursor(heap, visible, x, y, height, rgb) {
  if (frame) frame.heap = heap;
  const old = cursor;
  if (old && frame) draw(old.x, old.y, CELL_WIDTH, old.height);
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
  present(cursor.x, cursor.y, CELL_WIDTH, cursor.height);
  screenChanged({ what: 'blink' });
  const next = BLINK_HALF_PERIOD_MS - (now % BLINK_HALF_PERIOD_MS) + 1;
  blinkTimer = clock.after(next, blink, 'blink');
}

// A point of the page in pixels of the frame.
export function framePoint(event) {
  const box = canvas.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - box.left) * frameCanvas.width / box.width),
    y: Math.floor((event.clientY - box.top) * frameCanvas.height / box.height),
  };
}

// The canvas as large as the stage allows, its shape kept. Where a whole
// multiple of the frame (in device pixels) fills it, the frame is shown at
// that multiple, pixel for pixel; otherwise it is drawn at the next whole
// multiple up and the browser scales that down smoothly, so that every
// pixel row of the frame comes out the same height.
export function layout() {
  const ratio = window.devicePixelRatio || 1;
  const width = stage.clientWidth, height = stage.clientHeight;
  const frameWidth = frameCanvas.width, frameHeight = frameCanvas.height;
  let fit = Math.min(width * ratio / frameWidth, height * ratio / frameHeight);  // device pixels a frame pixel
  if (!(fit > 0)) return;
  if (fit >= 1 && fit - Math.floor(fit) < 0.01) fit = Math.floor(fit);
  const wanted = firstFrameOnly ? 1 : Math.max(1, Math.ceil(fit));
  if (wanted !== scale || canvas.width !== frameWidth * wanted || canvas.height !== frameHeight * wanted) {
    scale = wanted;
    canvas.width = frameWidth * scale;
    canvas.height = frameHeight * scale;
    // Before the program's first frame there is nothing to draw: the new
    // size has cleared the canvas to black already.
    if (frame && firstFrameOnly) draw(0, 0, frameWidth, frameHeight);
    else if (frame) present(0, 0, frameWidth, frameHeight);
  }
  canvas.style.width = Math.floor(frameWidth * fit) / ratio + 'px';
  canvas.style.height = Math.floor(frameHeight * fit) / ratio + 'px';
  canvas.classList.toggle('exact', fit === scale || firstFrameOnly);
  view.layout = { cssWidth: Math.floor(frameWidth * fit) / ratio, cssHeight: Math.floor(frameHeight * fit) / ratio,
    ratio, scale, exact: fit === scale };
}

// Laid out again whenever the stage changes size (a resize, a turn of the
// phone, fullscreen, a line of the page coming or going) and whenever the
// density changes (another monitor, the browser's zoom).
export function followLayout() {
  new ResizeObserver(() => layout()).observe(stage);
  // The canvas's size in device pixels changes with the density alone
  // where the engine reports it (Chromium); elsewhere the media query below.
  try {
    new ResizeObserver(() => {
      if (view.layout && view.layout.ratio !== window.devicePixelRatio) layout();
    }).observe(canvas, { box: 'device-pixel-content-box' });
  } catch (error) {
    console.info('density changes followed by media query only:', error.message);
  }
  const followDensity = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      layout();
      followDensity();
    }, { once: true });
  };
  followDensity();
  window.addEventListener('resize', layout);
  layout();
  afterFirstFrame(() => {
    // The canvas holds the frame pixel for pixel still.
    if (frame) context.drawImage(canvas, 0, 0);
    firstFrameOnly = false;
    layout();
  });
}
