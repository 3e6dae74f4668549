// The screen for those who listen to it: an off-screen text copy of its rows
// (which a screen reader's review keys can read), a polite live region that
// says what is new, and the way out of the screen to the page's controls.
//
// The program sends the rows and what to say (the 'text' screen change);
// the words are Ukrainian, and runs of Latin letters are marked as English.
// Keys of the page's own, which the program never uses:
// - F2 reads the whole screen again;
// - F4 moves the focus to the page's controls (Tab and Shift+Tab among
//   them); Esc, F4 or a click on the screen bring it back.
// Tab takes the focus to the screen when it is elsewhere (at the start, and
// after a screen reader's browse mode has moved it).
import { afterFirstFrame, onScreenChanged } from './hub.js';
import { readScreen } from './run.js';
import { canvas } from './screen.js';

// Where the focus rests while keys go to the program: the page's text
// field, which a screen reader takes as a field to type in, so that it
// passes every key on (its browse mode would keep the arrows) and echoes
// what is typed.

const READ_AGAIN_KEY = 'F2';
const CONTROLS_KEY = 'F4';

const screenFocus = document.getElementById('text-input');
const copy = document.getElementById('screen-text');
const live = document.getElementById('reading');

const ENGLISH = /[A-Za-z](?:[A-Za-z' -]*[A-Za-z])?/g;

// One line as a paragraph, its English words in spans of their own.
function lineElement(tag, text) {
  const element = document.createElement(tag);
  let at = 0;
  for (const match of text.matchAll(ENGLISH)) {
    if (match.index > at) element.append(text.slice(at, match.index));
    const word = document.createElement('span');
    word.lang = 'en';
    word.textContent = match[0];
    element.append(word);
    at = match.index + match[0].length;
  }
  if (at < text.length) element.append(text.slice(at));
  return element;
}

// Only the rows that changed are written again: a typed letter changes one.
let shownLines = [];

function showRows(rows) {
  const lines = rows.split('\n');
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  if (lines.length !== shownLines.length || copy.children.length !== lines.length) {
    copy.replaceChildren(...lines.map((line) => lineElement('div', line)));
  } else {
    lines.forEach((line, i) => {
      if (line !== shownLines[i]) copy.children[i].replaceWith(lineElement('div', line));
    });
  }
  shownLines = lines;
}

// One paragraph for all of it: screen readers take each new element of a
// live region as news of its own, in no certain order. Lines without their
// own stop get one, so that speech pauses between them.
function announce(said) {
  if (!said) return;
  const text = said.split('\n').map((line) => (/[.:!?,;]$/.test(line) ? line : line + '.')).join(' ');
  live.replaceChildren(lineElement('p', text));
}

// --- The page's controls, and the way back to the screen.
function controls() {
  return [...document.querySelectorAll('button, a[href], input[type=file], [data-control]')]
    .filter((element) => element.id !== 'text-input' && !element.closest('[hidden]') && !element.disabled);
}

let inControls = false;

function toControls() {
  const first = controls()[0];
  if (!first) return;
  inControls = true;
  document.body.classList.add('in-controls');
  first.focus();
}

function toScreen() {
  inControls = false;
  document.body.classList.remove('in-controls');
  screenFocus.focus({ preventScroll: true });
}

// The ring round the screen while its field has the focus: a class set on
// focus and blur, where a :has() rule would have the browser match styles
// again at every change of the page's text.
function followFocus() {
  screenFocus.addEventListener('focus', () => canvas.classList.add('focused'));
  screenFocus.addEventListener('blur', () => canvas.classList.remove('focused'));
  canvas.classList.toggle('focused', document.activeElement === screenFocus);
}

export function followForListeners() {
  followFocus();
  onScreenChanged((change) => {
    if (change.what !== 'text') return;
    // The text's first layout (its fonts, its English words) comes after
    // the first frame rather than with it; after that, at once.
    afterFirstFrame(() => {
      if (change.rows !== null && change.rows !== undefined) showRows(change.rows);
      announce(change.said);
    });
  });

  // Ahead of the program's keys: while the focus is on the controls, keys
  // are the browser's (Tab moves, Enter and Space press).
  window.addEventListener('keydown', (event) => {
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    if (inControls) {
      if ((event.key === 'Escape' || event.key === CONTROLS_KEY) && plain) {
        event.preventDefault();
        toScreen();
      }
      event.stopImmediatePropagation();
      return;
    }
    if (event.key === 'Tab' && document.activeElement !== screenFocus && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      event.stopImmediatePropagation();
      toScreen();
      return;
    }
    if (!plain) return;
    if (event.key === CONTROLS_KEY) {
      event.preventDefault();
      event.stopImmediatePropagation();
      toControls();
    } else if (event.key === READ_AGAIN_KEY) {
      event.preventDefault();
      event.stopImmediatePropagation();
      readScreen();
    }
  }, true);

  // The focus leaving the controls for the screen, or a click on it.
  document.addEventListener('focusin', (event) => {
    if (inControls && !controls().includes(event.target)) {
      inControls = false;
      document.body.classList.remove('in-controls');
    }
  });
  canvas.addEventListener('pointerdown', (event) => {
    if (inControls && event.pointerType === 'mouse') toScreen();
  });
}
