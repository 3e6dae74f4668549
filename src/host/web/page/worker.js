// The service worker, which keeps the site for use without a network.
export function registerWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js')
      .catch((error) => console.warn('the page will not work offline: its service worker failed to register:', error));
  });
}
