// Shared steps of typing with real X keys and pointer, for the editing scenarios and the typing benchmark:
// the real pointer over the page, a double click that opens an in-place editor, and a design of 100 shapes
// with a text and a QR code to type into.

import { execFileSync } from 'node:child_process';
import { appWindows } from '../x11.mjs';
import { activateWindow } from '../keys.mjs';
import { page, settle } from './canvas.helpers.mjs';

/** The line typed into the fields. */
export const LINE = 'TO: Alice Smith, 12 Harbour Road';

/**
 * The real X pointer over the page: the page's own report of where a pointer move landed gives the offset
 * from window points to screen points.
 */
export async function xPointer(s) {
  const win = appWindows().find((w) => w.width >= 1000 && w.viewable);
  activateWindow(win.id);
  await s.execute(`window.__e2eMove = null;
    document.addEventListener('mousemove', (e) => { window.__e2eMove = [e.clientX, e.clientY]; }, true);`);
  execFileSync('xdotool', ['mousemove', '700', '500']);
  execFileSync('xdotool', ['mousemove', '701', '501']);
  const [cx, cy] = await s.waitFor('return window.__e2eMove');
  const screen = ([x, y]) => [String(Math.round(701 - cx + x)), String(Math.round(501 - cy + y))];
  return {
    win,
    click: (at, { button = 1, times = 1 } = {}) =>
      execFileSync('xdotool', ['mousemove', ...screen(at), 'click', '--repeat', String(times), '--delay', '80', String(button)]),
    screen,
  };
}

/**
 * Opens the in-place editor of a shape with a double click of the real pointer. The shape is selected
 * first, as a user's first double click often does. On a machine whose cores are all busy the engine may
 * hand the page the two clicks further apart than a double click may be; the user then clicks twice again.
 */
export async function doubleClick(s, pointer, at) {
  pointer.click(at);
  await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1`);
  await settle(s);
  for (let attempt = 1; ; attempt++) {
    pointer.click(at, { times: 2 });
    try {
      await s.waitFor(`return document.activeElement?.tagName === 'TEXTAREA'`, { timeoutMs: 4000 });
      return;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

/** The text and the QR code that are typed into, at their starting values, unselected. */
export async function resetTypingTargets(s) {
  await page(s, `d.updateShapes([{ id: 'address', props: { text: 'Address here', x: 60, y: 70, width: 90, height: 12 } },
    { id: 'qr', props: { text: 'x' } }]); d.clearSelection();`);
  await settle(s);
}

/**
 * 100 small shapes (rectangles, texts, circles, barcodes) over the top of a 60 x 30 mm label, a text
 * 'address' whose inside is at (30, 70) and a QR code 'qr' at (205, 88); the empty canvas at (120, 100).
 */
export async function addTypingDesign(s) {
  await page(s, `for (let i = 0; i < 100; i++) {
      const x = 8 + (i % 10) * 21, y = 6 + Math.floor(i / 10) * 4;
      const kind = ['rectangle', 'text', 'circle', 'barcode'][i % 4];
      d.addShape(kind, { x, y, width: 16, height: 3, fontSize: 3, text: kind === 'barcode' ? 'B' + i : 'T' + i });
    }
    d.addShape('text', { id: 'address', x: 60, y: 70, width: 90, height: 12, fontSize: 10, text: 'Address here' });
    d.addShape('qrcode', { id: 'qr', x: 205, y: 88, width: 36, height: 36, text: 'x' });
    d.clearSelection();`);
  await settle(s);
}

export const TYPING_POINTS = { address: [30, 70], qr: [205, 88], away: [120, 100] };

/** A window point at the middle of the first element matching a selector, scrolled into view. */
export function centreOf(s, css) {
  return s.execute(`const el = document.querySelector(arguments[0]); el.scrollIntoView({ block: 'center' });
    const r = el.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`, css);
}

/** Counts the key presses the page is handed, on the window in the capture phase, for `pressKeys`. */
export async function countKeys(s) {
  await s.execute(`window.__keysSeen = 0; window.addEventListener('keydown', () => { window.__keysSeen += 1; }, true);`);
}

/**
 * Real key presses, 30 ms apart, as a user types them; waits until the page has been handed every one
 * (modifiers included; counted by `countKeys` or a watch of its own that counts in `window.__keysSeen`)
 * and has drawn what they did. The modifiers are left as they are: Caps Lock stays.
 */
export async function pressKeys(s, ...names) {
  const seen = await s.execute('return window.__keysSeen');
  execFileSync('xdotool', ['key', '--delay', '30', ...names]);
  const expected = seen + names.reduce((n, name) => n + name.split('+').length, 0);
  await s.waitFor(`return window.__keysSeen >= arguments[0]`, { args: [expected] });
  await settle(s);
}
