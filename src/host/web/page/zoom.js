// While the on-screen keyboard is up (the visual viewport shrinks with the
// answer field focused), the window that holds the cursor is shown large in
// what is left of the page: as wide as the viewport, and cut to the rows
// around the cursor when it is taller than that leaves room for. The whole
// screen is back when the keyboard goes.
import { cursorWindow } from './answer_window.js';
import { onScreenChanged, view } from './hub.js';
import { CELL_HEIGHT, frameCanvas } from './screen.js';

const KEYBOARD_SHARE = 0.8;  // the visual viewport below this share of the page's height: a keyboard is up
const MIN_ROWS = 5;          // a narrow window is not enlarged beyond showing this many rows

const zoom = document.getElementById('zoom');
const zoomContext = zoom.getContext('2d', { alpha: false });
const scratch = document.createElement('canvas');
const scratchContext = scratch.getContext('2d', { alpha: false });
const textInput = document.getElementById('text-input');
let box = null;  // the window shown, in frame pixels
// Whether the keyboard is up, taken when the viewport or the focus changes:
// reading the viewport's size forces a layout, too dear on every frame.
let keyboard = false;

// The field keeps the focus while keys go to the screen, keyboard or not,
// and a pinch shrinks the visual viewport too: its height is taken at the
// page's scale, which a keyboard leaves as it is.
function keyboardUp() {
  const viewport = window.visualViewport;
  return !!viewport && document.activeElement === textInput &&
    viewport.height * (viewport.scale || 1) < window.innerHeight * KEYBOARD_SHARE;
}

function unzoom() {
  box = null;
  view.zoom = null;
  if (document.body.classList.contains('zoomed')) document.body.classList.remove('zoomed');
}

function update() {
  keyboard = keyboardUp();
  follow();
}

// The window around the cursor again after the screen changed.
function follow() {
  box = keyboard ? cursorWindow() : null;
  if (!box) {
    unzoom();
    return;
  }
  document.body.classList.add('zoomed');
  draw();
}

function draw() {
  if (!box) return;
  const viewport = window.visualViewport;
  const ratio = window.devicePixelRatio || 1;
  const scale = Math.min(viewport.width / box.w, viewport.height / Math.min(box.h, MIN_ROWS * CELL_HEIGHT));
  // The part of the window that fits, the cursor's row kept in it.
  const w = Math.min(box.w, viewport.width / scale), h = Math.min(box.h, viewport.height / scale);
  const x = box.x + (box.w - w) / 2;
  const cursorMiddle = view.cursor.y + CELL_HEIGHT / 2;
  const y = Math.max(box.y, Math.min(box.y + box.h - h, cursorMiddle - h / 2));
  Object.assign(zoom.style, { left: viewport.offsetLeft + 'px', top: viewport.offsetTop + 'px',
    width: viewport.width + 'px', height: viewport.height + 'px' });
  zoom.width = Math.round(viewport.width * ratio);
  zoom.height = Math.round(viewport.height * ratio);
  // As on the page's canvas: a whole multiple without smoothing, then
  // smoothly down to the size shown.
  const multiple = Math.max(1, Math.ceil(scale * ratio));
  scratch.width = Math.ceil(w) * multiple;
  scratch.height = Math.ceil(h) * multiple;
  scratchContext.imageSmoothingEnabled = false;
  scratchContext.drawImage(frameCanvas, x, y, Math.ceil(w), Math.ceil(h), 0, 0, scratch.width, scratch.height);
  zoomContext.fillStyle = '#000';
  zoomContext.fillRect(0, 0, zoom.width, zoom.height);
  zoomContext.imageSmoothingEnabled = true;
  zoomContext.imageSmoothingQuality = 'high';
  const shownWidth = Math.ceil(w) * scale * ratio, shownHeight = Math.ceil(h) * scale * ratio;
  zoomContext.drawImage(scratch, (zoom.width - shownWidth) / 2, 0, shownWidth, shownHeight);
  view.zoom = { box, scale, columnWidth: scale * 8, shown: { x, y, w, h } };
}

export function followKeyboard() {
  const viewport = window.visualViewport;
  if (!viewport) return;
  viewport.addEventListener('resize', update);
  window.addEventListener('resize', update);
  viewport.addEventListener('scroll', draw);
  textInput.addEventListener('focus', update);
  textInput.addEventListener('blur', () => {
    keyboard = false;
    unzoom();
  });
  zoom.addEventListener('pointerdown', (event) => event.preventDefault());  // the keyboard stays up
  onScreenChanged((change) => {
    if (change.what === 'show' || change.what === 'cursor') follow();
    else if (change.what === 'blink') draw();
  });
}
