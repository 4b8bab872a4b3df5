// Shared steps of the canvas scenarios and the canvas benchmark: waiting for the canvas, mapping canvas
// points to the window, pointer and key gestures, and reading PNG sizes.

import { sleep } from '../wd.mjs';

/** Waits until the main window shows the canvas and the page offers its test hooks. */
export async function openCanvas(s) {
  await s.waitFor(
    `return !!window.__quorixTest && document.visibilityState === 'visible' && !!window.__quorixTest.stage()`,
    { timeoutMs: 60000 },
  );
  await settle(s);
}

/** Waits for pending pictures and fonts and two animation frames, so the screen shows the latest state. */
export async function settle(s) {
  await s.executeAsync(`const done = arguments[0];
    (async () => {
      while (window.__quorixTest.pendingAssetLoads() > 0) await new Promise((r) => setTimeout(r, 10));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      done(true);
    })();`);
}

/** Runs a script with the page's test hooks as `t` and the design store's state as `d`. */
export function page(s, body, ...args) {
  return s.execute(`const t = window.__quorixTest; const d = t.design.getState(); ${body}`, ...args);
}

/**
 * Reads a picture (a data URL) in the page: `body` runs with `g`, a 2D context holding the picture, its size
 * `w` and `h`, and `args`, and what it returns is the answer; null when the picture does not load.
 */
export function onPicture(s, url, body, ...args) {
  return s.executeAsync(
    `const [url, args, done] = arguments;
     const img = new Image();
     img.onload = () => {
       const c = document.createElement('canvas');
       c.width = img.width; c.height = img.height;
       const g = c.getContext('2d');
       g.drawImage(img, 0, 0);
       done(((g, w, h, ...args) => { ${body} })(g, img.width, img.height, ...args));
     };
     img.onerror = () => done(null);
     img.src = url;`,
    url,
    args,
  );
}

/** A canvas point in window (viewport) pixels, rounded for the pointer. */
export async function toScreen(s, x, y) {
  const [sx, sy] = await s.execute(
    `const st = window.__quorixTest.stage(); const r = st.container().getBoundingClientRect();
     return [r.left + st.x() + arguments[0] * st.scaleX(), r.top + st.y() + arguments[1] * st.scaleY()];`,
    x,
    y,
  );
  return [Math.round(sx), Math.round(sy)];
}

export function mouse(s, actions) {
  return s.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
}

export const moveTo = (x, y, duration = 0) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration });
export const press = { type: 'pointerDown', button: 0 };
export const release = { type: 'pointerUp', button: 0 };

/** Pointer moves from one window point to another in equal steps. */
export function path(from, to, steps, duration = 16) {
  return Array.from({ length: steps }, (_, i) => {
    const f = (i + 1) / steps;
    return moveTo(from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f, duration);
  });
}

export function keys(s, text) {
  return s.actions([
    { type: 'key', id: 'keyboard', actions: [...text].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }]) },
  ]);
}

export const ESCAPE = '\uE00C';

/**
 * One wheel event of `deltaY` at a window point. WebKitWebDriver takes a scroll action's delta as the wheel's
 * total since the session began (a repeated delta sends nothing), so each call asks for the running sum.
 */
export async function wheel(s, [x, y], deltaY, pauseMs = 50) {
  const total = (wheelTotals.get(s) ?? 0) + deltaY;
  wheelTotals.set(s, total);
  await s.actions([{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', x, y, deltaX: 0, deltaY: total, origin: 'viewport' }] }]);
  await sleep(pauseMs);
}
const wheelTotals = new WeakMap();

/** Width and height of a PNG from its data URL (the IHDR chunk). */
export function pngSize(dataUrl) {
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  if (bytes.toString('latin1', 1, 4) !== 'PNG') throw new Error('not a PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), bytes };
}
