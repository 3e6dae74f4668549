// The fullscreen button, where the browser has the Fullscreen API: in the
// row of on-screen keys on a touch screen, among the controls otherwise. On
// a phone the screen is turned to landscape where the browser allows it.
import { addControl } from './hub.js';

const root = document.documentElement;
const request = root.requestFullscreen || root.webkitRequestFullscreen;
const exit = document.exitFullscreen || document.webkitExitFullscreen;
const current = () => document.fullscreenElement || document.webkitFullscreenElement || null;

function label(button) {
  const on = !!current();
  button.textContent = on ? 'Звичайний екран' : 'Весь екран';
  button.setAttribute('aria-label', on ? 'Вийти з повного екрана' : 'На весь екран');
  button.title = button.getAttribute('aria-label');
}

export function offerFullscreen(touchScreen) {
  if (!request || !(document.fullscreenEnabled || document.webkitFullscreenEnabled)) return;
  const button = document.createElement('button');
  button.id = 'fullscreen-button';
  label(button);
  button.addEventListener('click', () => {
    if (current()) {
      Promise.resolve(exit.call(document)).catch((error) => console.warn('fullscreen not left:', error));
      return;
    }
    Promise.resolve(request.call(root, { navigationUI: 'hide' }))
      .then(() => {
        if (touchScreen && screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock('landscape').catch((error) => console.info('the screen stays as it is turned:', error.message));
        }
        return undefined;
      })
      .catch((error) => console.warn('no fullscreen:', error));
  });
  document.addEventListener('fullscreenchange', () => label(button));
  document.addEventListener('webkitfullscreenchange', () => label(button));
  if (touchScreen) document.getElementById('touch-keys').append(button);
  else addControl(button);
}
