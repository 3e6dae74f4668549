// The page around the program. Each part is a module of its own: run.js
// (the program's runs and restarts), input.js, screen.js (the canvas and its
// layout), sound.js, speech.js, pictures.js, worker.js; hub.js is what they
// share, and where other modules follow the screen and add their controls.
import { listenToInput } from './input.js';
import { acceptPictureFiles } from './pictures.js';
import { start } from './run.js';
import { followLayout } from './screen.js';
import { offerSpeech } from './speech.js';
import { registerWorker } from './worker.js';

followLayout();
listenToInput();
acceptPictureFiles();
offerSpeech();
registerWorker();
start();
