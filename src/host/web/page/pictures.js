// The picture file: the site's own, fetched only when the program opens it
// (after a perfect test), or one the learner gave for this visit (dropped
// on the page or chosen). A learner's file is checked by the program's own
// check of the record layout before it is taken, read in pieces, and
// refused unread past the largest size a picture file has; until a file is
// taken the pictures in use stay.
import { say } from './hub.js';

const PICTURE_PATH = '/tobix.ovl';  // the current directory, where the program looks first
const RECORD_BYTES = 768 + 320 * 200;
const PIECE_BYTES = 16 * RECORD_BYTES;

const REFUSED = {
  1: (name) => `Файл «${name}» порожній, а не файл малюнків.`,
  2: (name) => `Файл «${name}» — це зображення, а не файл малюнків (.ovl).`,
  3: (name) => `Файл «${name}» — не файл малюнків: його довжина не ділиться на малюнки.`,
  4: (name) => `Файл «${name}» — не файл малюнків: у ньому немає палітр малюнків.`,
  5: (name, max) => `Файл «${name}» завеликий для файлу малюнків (понад ${Math.round(max / 1048576)} МБ).`,
};
const KEPT = ' Малюнки лишаються ті самі.';

let ownFile = null;                 // the learner's file, once taken
let current = null;                 // the running program's module
const writing = new WeakMap();      // module -> the write of the learner's file into it
let queue = Promise.resolve();      // files given one after another are taken in turn

async function readPieces(file, each) {
  for (let at = 0; at < file.size; at += PIECE_BYTES) {
    each(new Uint8Array(await file.slice(at, Math.min(file.size, at + PIECE_BYTES)).arrayBuffer()));
  }
}

// The learner's file into a module's file system, in pieces, put in place
// at once when whole.
function writeOwn(module, file) {
  const done = (async () => {
    const writer = module.tobixFileWriter(PICTURE_PATH, file.size);
    try {
      await readPieces(file, (piece) => writer.write(piece));
    } catch (error) {
      writer.abandon();
      throw error;
    }
    writer.close();
  })();
  writing.set(module, done);
  return done;
}

// A run has started (its module's runtime is up).
export function programStarted(module) {
  current = module;
  if (ownFile) {
    writeOwn(module, ownFile).catch((error) => {
      console.warn('the learner\'s picture file could not be read again:', error);
      say(`Файл «${ownFile.name}» не вдалося прочитати знову: малюнки будуть звичайні.`);
    });
  }
}

// The program opens the picture file and it is not there yet.
export async function fetchFile(module, path) {
  if (path !== PICTURE_PATH) return;
  if (writing.has(module)) {
    try {
      await writing.get(module);
      return;
    } catch (error) {
      // Read again below: the site's own.
    }
  }
  try {
    const response = await fetch('tobix.ovl');
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    module.tobixWriteFile(PICTURE_PATH, new Uint8Array(await response.arrayBuffer()));
  } catch (error) {
    console.warn('no pictures: tobix.ovl could not be fetched:', error);
  }
}

async function usePictures(file) {
  const module = current;
  if (!module) {
    say('Програма ще завантажується: дайте файл малюнків, коли вона почне працювати.');
    return;
  }
  const check = module.tobixCheckPictures;
  let verdict = 5;
  if (file.size <= check.maxBytes()) {
    check.begin();
    await readPieces(file, (piece) => check.feed(piece));
    verdict = check.verdict();
  }
  if (verdict !== 0) {
    say(REFUSED[verdict](file.name, check.maxBytes()) + KEPT);
    return;
  }
  const count = check.count();
  if (current) await writeOwn(current, file);
  ownFile = file;
  say(`Малюнки з файлу «${file.name}» (${count}) покажуться за контрольну без жодної помилки до кінця відвідин.`);
}

function offer(file) {
  if (!file) return;
  queue = queue.then(() => usePictures(file)).catch((error) => {
    console.warn(error);
    say(`Файл «${file.name}» не вдалося прочитати.` + KEPT);
  });
}

export function acceptPictureFiles() {
  const fileChooser = document.getElementById('ovl-file');
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    offer(event.dataTransfer && event.dataTransfer.files[0]);
  });
  fileChooser.addEventListener('change', () => {
    offer(fileChooser.files[0]);
    fileChooser.value = '';
  });
}
