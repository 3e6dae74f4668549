// The English words said aloud with the browser's voice: a switch beside
// the screen ("Вимова англійських слів"), off unless the learner turned it on
// (remembered for the next visit) or the address asks for it (?speech=1).
// The program hands over each word through Module.tobixPage.speak; each
// new word cancels what is still being said. Where the browser has no
// English voice the switch says so and stays off.
import { addControl, afterFirstFrame } from './hub.js';

const STORED = 'tobix.speech';
const RATE = 0.85;  // a learner's pace
const LABEL = 'Вимова англійських слів';
const NO_VOICE = LABEL + ': у цьому браузері немає англійського голосу';
// The keys, for the help line beside the switch.
const HELP = 'Слово звучить після кожної відповіді й підказки в практиці; ' +
  'Пробіл у списку слів і в словнику — англійські слова сторінки';

const synthesis = 'speechSynthesis' in window ? window.speechSynthesis : null;
let wanted = false;  // what the learner chose
let voice = null;    // the first British or American English voice
let asked = false;   // whether the stored choice and the voices have been looked at
let button = null, label = null, state = null;
// On a touch screen, Space for the word list's page, in the row of keys
// under the screen while speech is on.
let touchKey = null;

// en-GB and en-US, as browsers write them (en_GB on some Android versions).
function isEnglishVoice(v) {
  const lang = String(v.lang || '').replace('_', '-').toLowerCase();
  return lang === 'en-gb' || lang === 'en-us';
}

function findVoice() {
  if (!synthesis) return null;
  return synthesis.getVoices().find(isEnglishVoice) || null;
}

function remembered() {
  if (new URLSearchParams(location.search).get('speech') === '1') return true;
  try {
    return localStorage.getItem(STORED) === '1';
  } catch {
    return false;  // storage refused (private mode, file:)
  }
}

function remember(on) {
  try {
    localStorage.setItem(STORED, on ? '1' : '0');
  } catch {
    // not kept for the next visit, but on for this one
  }
}

function on() {
  return wanted && voice !== null;
}

// The name, and the state shown to the eye (a screen reader tells the
// state from aria-checked). Without a voice the switch stays focusable, so
// that its text can still be read.
function showState() {
  button.setAttribute('aria-checked', String(on()));
  button.setAttribute('aria-disabled', String(voice === null));
  // Until the voices have been asked for, there is no saying there is none.
  label.textContent = voice || !asked ? LABEL : NO_VOICE;
  state.textContent = voice ? (on() ? ': увімкнено' : ': вимкнено') : '';
  const touchKeys = document.getElementById('touch-keys');
  if (on() && touchKeys && !touchKey.isConnected) touchKeys.append(touchKey);
  if (!on()) touchKey.remove();
}

export function offerSpeech() {
  // The stored choice and the voices are asked for after the first frame:
  // the first read of the site's storage can take milliseconds.
  wanted = false;
  voice = null;
  button = document.createElement('button');
  button.id = 'speech';
  button.type = 'button';
  button.setAttribute('role', 'switch');
  touchKey = document.createElement('button');
  touchKey.dataset.key = ' ';
  touchKey.textContent = '␣';  // narrow: the row stays one line on a phone on its side
  touchKey.setAttribute('aria-label', 'Пробіл: вимовити слова сторінки');
  label = document.createElement('span');
  state = document.createElement('span');
  state.setAttribute('aria-hidden', 'true');
  button.append(label, state);
  button.setAttribute('aria-describedby', 'speech-help');
  button.addEventListener('click', () => {
    if (!voice) return;
    wanted = !wanted;
    remember(wanted);
    if (!wanted) synthesis.cancel();
    showState();
  });
  showState();
  addControl(button);
  afterFirstFrame(() => {
    asked = true;
    wanted = remembered();
    voice = findVoice();
    showState();
  });
  // The help is the switch's description, and its tooltip: a visible line
  // would take room from the screen on a phone.
  const help = document.createElement('span');
  help.id = 'speech-help';
  help.className = 'off-screen';
  help.textContent = HELP;
  button.title = HELP;
  addControl(help);
  // Voices often arrive after the page has loaded.
  if (synthesis) {
    synthesis.addEventListener('voiceschanged', () => {
      voice = findVoice();
      showState();
    });
  }
}

export function speak(text) {
  if (!on() || !text) return;
  synthesis.cancel();
  const utterance = new SpeechSynthesisUtterance(text);
  utterance.voice = voice;
  utterance.lang = voice.lang;
  utterance.rate = RATE;
  synthesis.speak(utterance);
}
