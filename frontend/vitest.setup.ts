// Every timer that a test file starts ends with the file. The page of a test file is torn down once its last
// test is done, but Node's timers live on in the worker: a callback that fires then (the alert library puts
// the focus back 100 ms after an alert closes) meets a page that is gone, fails with "HTMLElement is not
// defined", and the error is reported as the run's, on a busy machine only some of the time. The page's own
// animation frames end with it already: jsdom stops them when its window closes.
import { afterAll } from 'vitest';

type Clear = (handle: unknown) => void;

/** Wraps `set…` so that each timer it starts is known until it has fired (once) or been cleared. */
function tracked(name: 'setTimeout' | 'setInterval' | 'setImmediate', clearName: 'clearTimeout' | 'clearInterval' | 'clearImmediate', once: boolean) {
  const g = globalThis as unknown as Record<string, (...args: unknown[]) => unknown>;
  const set = g[name];
  const clear = g[clearName];
  const live = new Set<unknown>();
  const wrappedSet = (callback: unknown, ...rest: unknown[]) => {
    if (typeof callback !== 'function') return set(callback, ...rest);
    const handle = set((...args: unknown[]) => {
      if (once) live.delete(handle);
      (callback as (...a: unknown[]) => unknown)(...args);
    }, ...rest);
    live.add(handle);
    return handle;
  };
  // Keeps what Node hangs on its timer functions (util.promisify's form among them).
  Object.defineProperties(wrappedSet, Object.getOwnPropertyDescriptors(set));
  g[name] = wrappedSet;
  g[clearName] = (handle: unknown) => {
    live.delete(handle);
    clear(handle);
  };
  return () => {
    for (const handle of live) (clear as Clear)(handle);
    live.clear();
  };
}

const endAll = [
  tracked('setTimeout', 'clearTimeout', true),
  tracked('setInterval', 'clearInterval', false),
  tracked('setImmediate', 'clearImmediate', true),
];

// Registered before the file's own hooks, so it runs after all of them.
afterAll(() => {
  for (const end of endAll) end();
});
