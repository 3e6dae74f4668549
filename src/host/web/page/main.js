// The page around the program. Each part is a module of its own: run.js
// (the program's runs and restarts), input.js, screen.js (the canvas and its
// layout), sound.js, speech.js, pictures.js, worker.js, zoom.js (the cursor's
// window while the on-screen keyboard is up), fullscreen.js; hub.js is what
// they share, and where other modules follow the screen and add their controls.
import { offerFullscreen } from './fullscreen.js';
import { listenToInput, touchScreen } from './input.js';
import { firstFrameShown } from './hub.js';
import { acceptPictureFiles } from './pictures.js';
import { followForListeners } from './screen_reader.js';
import { start } from './run.js';
import { followLayout } from './screen.js';
import { offerSpeech } from './speech.js';
import { registerWorker } from './worker.js';
import { followKeyboard } from './zoom.js';

followLayout();
followForListeners();  // its keys come before the program's
listenToInput();
followKeyboard();
offerFullscreen(touchScreen);
acceptPictureFiles();
offerSpeech();
registerWorker();
start();
// Where the program is slow to come (a slow network), what waits for its
// first frame is done without it.
setTimeout(firstFrameShown, 1000);
