// The picture file: the site's own, or one the learner gave for this visit
// (dropped on the page or chosen), written into each run's file system.
import { say } from './hub.js';

const PICTURE_PATH = '/tobix.ovl';  // the current directory, where the program looks first

let ownPictures = null;
let current = null;  // the running program's module

const shippedPictures = fetch('tobix.ovl')
  .then((response) => {
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    return response.arrayBuffer();
  })
  .then((buffer) => new Uint8Array(buffer))
  .catch((error) => {
    console.warn('no pictures: tobix.ovl could not be fetched:', error);
    return null;
  });

// A run has started (its module's runtime is up).
export function programStarted(module) {
  current = module;
  if (ownPictures) {
    module.tobixWriteFile(PICTURE_PATH, ownPictures);
    return;
  }
  shippedPictures.then((bytes) => {
    if (bytes && !ownPictures && current === module) module.tobixWriteFile(PICTURE_PATH, bytes);
  });
}

function usePictures(file) {
  if (!file) return;
  file.arrayBuffer().then((buffer) => {
    ownPictures = new Uint8Array(buffer);
    if (current) current.tobixWriteFile(PICTURE_PATH, ownPictures);
    say('Малюнки з файлу «' + file.name + '» покажуться за контрольну без жодної помилки до кінця відвідин.');
  }, (error) => {
    console.warn(error);
    say('Файл «' + file.name + '» не вдалося прочитати.');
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
    usePictures(event.dataTransfer && event.dataTransfer.files[0]);
  });
  fileChooser.addEventListener('change', () => usePictures(fileChooser.files[0]));
}
