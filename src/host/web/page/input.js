// The learner's input: keys on the whole page (from the start, no click
// needed), paste, the on-screen keyboard's hidden field, the mouse and the
// finger on the canvas, and the row of on-screen keys.
import { clock } from './clock.js';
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

// The on-screen keyboard types into a hidden field; a blank kept in it lets
// a Backspace be seen even when nothing was typed. Input methods (composing
// keyboards, predictive text, swipe typing) change the field many times for
// one word: nothing is taken while they compose, and the committed text is
// read from the field once the composition has ended, after the browser's
// own handling of it (which some engines finish with one more input event).
const KEEP = ' ';
let composing = false;

function resetField() {
  textInput.value = KEEP;
  textInput.setSelectionRange(KEEP.length, KEEP.length);
}

function takeFieldText() {
  const value = textInput.value;
  resetField();
  typeText(value.startsWith(KEEP) ? value.slice(KEEP.length) : value);
}

function listenToTextField() {
  resetField();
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
    // A deletion that could not be held back: the blank is gone.
    if (event.inputType === 'deleteContentBackward' || textInput.value.length < KEEP.length) {
      keyDown('Backspace', 'Backspace', 0);
      resetField();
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
