// The learner's input: keys on the whole page (from the start, no click
// needed), paste, the on-screen keyboard's hidden field, the mouse and the
// finger on the canvas, and the row of on-screen keys.
import { clock } from './clock.js';
import { onScreenChanged } from './hub.js';
import { insideCursorWindow } from './answer_window.js';
import { ended, keyDown, pointer, startAgain, typeText } from './run.js';
import { canvas, framePoint } from './screen.js';
import { unlockAudio } from './sound.js';

const LONG_PRESS_MS = 500;
const LEFT = 1, RIGHT = 2;
const SHIFT = 1, CTRL = 2, ALT = 4, META = 8, ALT_GRAPH = 16;
const MODIFIER_KEYS = ['Shift', 'Control', 'Alt', 'Meta', 'AltGraph'];

const textInput = document.getElementById('text-input');
const touchKeys = document.getElementById('touch-keys');

function modifiersOf(event) {
  return (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0) |
    (event.metaKey ? META : 0) | (event.getModifierState && event.getModifierState('AltGraph') ? ALT_GRAPH : 0);
}

function listenToKeys() {
  window.addEventListener('keydown', (event) => {
    unlockAudio();
    if (ended()) {
      if (!MODIFIER_KEYS.includes(event.key)) {
        event.preventDefault();
        startAgain();
      }
      return;
    }
    // An input method composes text, and on-screen keyboards send keys
    // without names: both arrive as input events on the hidden field.
    if (event.isComposing || event.keyCode === 229 || event.key === 'Unidentified') return;
    if (keyDown(event.key, event.code, modifiersOf(event))) event.preventDefault();
  }, true);

  window.addEventListener('paste', (event) => {
    const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
    event.preventDefault();
    typeText(text);
  });
}

// The hidden field holds the text of the line being edited, its caret where
// the cursor is, so that a screen reader echoes and reviews what is typed;
// it is empty when no line is being edited. The on-screen keyboard types
// into it: what it changed against the mirrored text is sent as keys, and
// the field is put back until the program's own line comes in. Input
// methods (composing keyboards, predictive text, swipe typing) change the
// field many times for one word: nothing is taken while they compose, the
// mirror waits, and the committed text is read from the field once the
// composition has ended, after the browser's own handling of it (which some
// engines finish with one more input event).
let composing = false;
let mirrored = '';  // the field's text as last set from the program
let mirroredCaret = 0;
let waiting = null;  // a line that came in while composing

function setField(text, caret) {
  mirrored = text;
  mirroredCaret = caret;
  if (textInput.value !== text) textInput.value = text;
  // Only in the focused field: some engines focus a field whose selection
  // is set, which would bring up an on-screen keyboard unasked.
  if (document.activeElement === textInput) placeCaret();
}

function placeCaret() {
  const at = Math.min(mirroredCaret, mirrored.length);
  if (textInput.selectionStart !== at || textInput.selectionEnd !== at) textInput.setSelectionRange(at, at);
}

function mirrorField(change) {
  const text = change.text === null || change.text === undefined ? '' : change.text;
  if (composing) {
    waiting = { text, caret: change.caret };
    return;
  }
  waiting = null;
  setField(text, change.caret);
}

// What the learner's edit did to the mirrored text: characters erased
// before the caret, and the text put in their place.
function editOf(before, after) {
  let start = 0;
  while (start < before.length && start < after.length && before[start] === after[start]) ++start;
  let end = 0;
  while (end < before.length - start && end < after.length - start &&
         before[before.length - 1 - end] === after[after.length - 1 - end]) ++end;
  return { erased: before.length - start - end, typed: after.slice(start, after.length - end) };
}

function takeFieldText() {
  const { erased, typed } = editOf(mirrored, textInput.value);
  const latest = waiting || { text: mirrored, caret: mirroredCaret };
  waiting = null;
  setField(latest.text, latest.caret);
  for (let i = 0; i < erased; ++i) keyDown('Backspace', 'Backspace', 0);
  if (typed) typeText(typed);
}

function listenToTextField() {
  setField('', 0);
  onScreenChanged((change) => { if (change.what === 'field') mirrorField(change); });
  textInput.addEventListener('focus', () => { if (!composing) placeCaret(); });
  textInput.addEventListener('compositionstart', () => { composing = true; });
  textInput.addEventListener('compositionend', () => {
    composing = false;
    clock.after(0, () => { if (!composing) takeFieldText(); }, 'input');
  });
  // Backspace and Enter of on-screen keyboards, which send no key codes.
  textInput.addEventListener('beforeinput', (event) => {
    if (composing || event.isComposing) return;
    if (event.inputType === 'deleteContentBackward') {
      event.preventDefault();
      keyDown('Backspace', 'Backspace', 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      event.preventDefault();
      keyDown('Enter', 'Enter', 0);
    }
  });
  textInput.addEventListener('input', (event) => {
    if (composing || event.isComposing || event.inputType === 'insertCompositionText') return;
    // A deletion that could not be held back, with nothing left to erase.
    if (event.inputType === 'deleteContentBackward' && textInput.value === mirrored) {
      keyDown('Backspace', 'Backspace', 0);
      return;
    }
    takeFieldText();
  });
}

export function raiseKeyboard() {
  textInput.focus({ preventScroll: true });
}

let touch = null;  // the finger on the canvas: where, and whether it has become a long press

function endTouch(event, tapped) {
  if (!touch || touch.id !== event.pointerId) return;
  clock.cancel(touch.timer);
  const { at, long } = touch;
  touch = null;
  if (long) {
    pointer(at.x, at.y, 0);
  } else if (tapped) {
    pointer(at.x, at.y, LEFT);
    pointer(at.x, at.y, 0);
    // A tap in the window that holds the answer line brings up the
    // on-screen keyboard.
    if (insideCursorWindow(at)) raiseKeyboard();
  }
}

function listenToPointer() {
  canvas.addEventListener('pointerdown', (event) => {
    unlockAudio();
    event.preventDefault();
    if (ended()) {
      startAgain();
      return;
    }
    const at = framePoint(event);
    if (event.pointerType === 'mouse') {
      // Held while the button is down, where the engine knows the pointer.
      try {
        canvas.setPointerCapture(event.pointerId);
      } catch (error) {
        console.info('pointer not captured:', error.message);
      }
      pointer(at.x, at.y, event.buttons & (LEFT | RIGHT));
      return;
    }
    // A finger: a tap is a left click, a long press a right one.
    if (touch) return;
    touch = { id: event.pointerId, at, long: false, timer: null };
    pointer(at.x, at.y, 0);
    const thisTouch = touch;
    touch.timer = clock.after(LONG_PRESS_MS, () => {
      if (touch !== thisTouch) return;
      touch.long = true;
      pointer(touch.at.x, touch.at.y, RIGHT);
    }, 'press');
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
    if (event.target !== canvas && ended() && !event.target.closest('footer')) startAgain();
  });
}

export const touchScreen = matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;

// The row of on-screen keys, on touch screens, with a button that brings up
// the on-screen keyboard.
function listenToTouchKeys() {
  if (touchScreen) {
    touchKeys.hidden = false;
    document.body.classList.add('touch');
  }
  // Focus in the click itself: a browser brings up its keyboard only for a
  // focus the learner's own action gave.
  document.getElementById('keyboard-button').addEventListener('click', raiseKeyboard);
  // A finger or the mouse presses a key at once, on its way down; a
  // key's button pressed with Enter or Space (after F4) or by a screen
  // reader arrives as a click alone. The click that ends a press is not
  // taken again; one with no pointer behind it (detail 0) always is.
  let pressed = null;
  const press = (button) => {
    unlockAudio();
    if (ended()) {
      startAgain();
      return;
    }
    const key = button.dataset.key;
    keyDown(key, key, Number(button.dataset.mods || 0));
  };
  touchKeys.addEventListener('pointerdown', (event) => {
    const button = event.target.closest('button');
    pressed = null;
    if (!button || !button.dataset.key) return;
    event.preventDefault();  // keeps the focus (and the on-screen keyboard) where it is
    pressed = button;
    press(button);
  });
  touchKeys.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    const again = button === pressed && event.detail !== 0;  // 0: not from a pointer
    pressed = null;
    if (!button || !button.dataset.key || again) return;
    press(button);
  });
  touchKeys.addEventListener('pointercancel', () => { pressed = null; });
  touchKeys.addEventListener('contextmenu', (event) => event.preventDefault());
}

export function listenToInput() {
  listenToKeys();
  listenToTextField();
  listenToPointer();
  listenToTouchKeys();
}
