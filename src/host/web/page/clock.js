// The one clock of the page: the program's timed waits, the cursor's blink
// and the long press all run on it. A page that puts its own
// window.tobixClock in place before the page's scripts run (now, after,
// cancel) runs everything on that clock; the tests do, so that they need no
// fixed sleeps. `after` is told what the timer is for ('wait', 'blink',
// 'press'), so that such a clock may pass the program's waits at once.
export const clock = window.tobixClock || {
  now: () => performance.now(),
  after: (ms, callback) => setTimeout(callback, ms),
  cancel: (timer) => clearTimeout(timer),
};
