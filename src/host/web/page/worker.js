// The service worker, which keeps the site for use without a network. It
// is asked for past the HTTP cache, so that a host's caching headers cannot
// hold a new build back. When a new build's worker takes over the open page,
// one line says so, with a button that starts again with it (so does the
// key or tap that starts the program again after it ends).
import { onIdle } from './hub.js';

let newVersion = false;

export function newVersionWaiting() {
  return newVersion;
}

function announce() {
  if (newVersion) return;
  newVersion = true;
  const line = document.getElementById('update');
  const button = document.createElement('button');
  button.textContent = 'Почати з нею';
  button.addEventListener('click', () => location.reload());
  line.textContent = 'Встановлено нову версію Tobix. ';
  line.append(button);
  line.hidden = false;
}

export function registerWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  const worker = navigator.serviceWorker;
  // A page the worker did not serve gets its first worker now: that is no news.
  const hadController = !!worker.controller;
  worker.addEventListener('controllerchange', () => {
    if (hadController) announce();
  });
  // A newer worker may have taken over while this page was still loading,
  // before the listener above was there: its build then differs from the
  // page's own.
  if (hadController) {
    const own = document.querySelector('meta[name=tobix-build]');
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => {
      if (own && event.data !== own.content) announce();
    };
    worker.controller.postMessage({ type: 'build' }, [channel.port2]);
  }
  // Once the main menu is complete and idle, so that the worker's own
  // fetches come after what the page needs first; then what it keeps for
  // later (the picture file).
  onIdle(() => {
    worker.register('sw.js', { updateViaCache: 'none' })
      .then(() => worker.ready)
      .then((registration) => registration.active && registration.active.postMessage({ type: 'idle' }))
      .catch((error) => console.warn('the page will not work offline: its service worker failed to register:', error));
  });
}
