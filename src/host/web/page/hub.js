// What the page's modules share, so that a module can follow the program
// without reaching into another's state:
// - view (window.tobix): what the page is doing, for the tests and the bench:
//   state ('loading', 'running', 'ended'), status, shows, firstShowAt,
//   lastShowAt, idleAt (when the main menu was complete), cursor, layout,
//   zoom, frameCanvas.
// - onScreenChanged: told after every change of the screen, with
//   { what: 'show', x, y, w, h } (a drawn rectangle of the frame, in pixels),
//   { what: 'cursor', visible, x, y, height }, { what: 'blink' } (the cursor's
//   phase changed), { what: 'state', state } or { what: 'text', rows, said }
//   (the screen's rows as text, null when they are as before, and what is
//   new on it to be said), { what: 'field', text, caret } (the line being
//   edited and the cursor's place in it; text null when none is shown).
// - addControl: a button or switch of a module in the controls area beside
//   the screen.
// - onIdle: told once, the first time the program waits for input without
//   a time limit (its main menu is complete and idle).
// - say: the one status line under the screen.
// - afterFirstFrame: work the program's first frame does not need (the
//   screen's text copy, stored settings), done once that frame is on the
//   screen or the run has ended without one, so that the screen comes first.
export const view = window.tobix = {
  state: 'loading', status: null, shows: 0, firstShowAt: 0, lastShowAt: 0,
  cursor: { visible: false, x: 0, y: 0, height: 0 },
};

const screenListeners = new Set();

export function onScreenChanged(listener) {
  screenListeners.add(listener);
  return () => screenListeners.delete(listener);
}

export function screenChanged(change) {
  for (const listener of screenListeners) {
    try {
      listener(change);
    } catch (error) {
      console.error(error);
    }
  }
}

export function setState(state, status = null) {
  view.state = state;
  view.status = status;
  screenChanged({ what: 'state', state });
}

export function addControl(element) {
  document.getElementById('controls').append(element);
  return element;
}

const statusLine = document.getElementById('status');

export function say(text) {
  statusLine.textContent = text;
}

// Something that happens once in the page's life: what waits for it runs
// when it comes, or at once when it has come already.
function once() {
  const waiting = [];
  let come = false;
  return {
    when(listener) {
      if (come) listener();
      else waiting.push(listener);
    },
    come() {
      if (come) return false;
      come = true;
      for (const listener of waiting.splice(0)) {
        try {
          listener();
        } catch (error) {
          console.error(error);
        }
      }
      return true;
    },
  };
}

const idle = once();
export const onIdle = idle.when;

export function programIdle() {
  if (!view.idleAt) view.idleAt = performance.now();
  idle.come();
}

const firstFrame = once();
export const afterFirstFrame = firstFrame.when;
export const firstFrameShown = firstFrame.come;
