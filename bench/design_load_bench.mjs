// Loading large designs in the real application, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/design_load_bench.mjs [counts]
//
// For each count (default 1000,2500,5000,10000 shapes of four kinds): the time from choosing the design
// file in the library's import (from the answer to the unsaved-changes question that comes first, when it
// does) until the design store holds the shapes, until the canvas has drawn them, and per shape; then the
// time of one change of one shape (store update and the next frame), the cost every edit has at that
// size, with the page's own work in it and the time of a frame with no change, the floor of that figure.
// Two layouts of each count: "laid out", spread over a 200 x 200 mm label as a real design is, so that a
// changed shape has its few neighbours under and over it; and "piled", the count heaped on 200 spots of a
// 60 x 30 mm label (each changed shape lies under and over count / 200 others), which times how many
// shapes share the place of the changed one. Its peer, in the same run: a bare scene-graph stage over the
// canvas holding copies of the same nodes, one node changed and its layer drawn at the next frame. Loading
// is linear when the per-shape figure stays level. Each loaded design is checked to be on the canvas, every
// shape with its node; a count over the editor's limit of 10,000 is refused with an alert, which the line
// of that count shows, with the design before it still there. A step that a busy machine fails is tried
// again, and a figure given up on says so.

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, withApp } from '../e2e/wd.mjs';
import { openCanvas, settle } from '../e2e/tests/canvas.helpers.mjs';
import { clickButtonWithText, confirmAlert, pageStill } from '../e2e/tests/frame.helpers.mjs';
import { mean, median as med, uptime } from './figures.mjs';
import { MAX_DESIGN_SHAPES, allowLongScripts, longAsync, retried, shapesOnCanvas, waitOnCanvas } from './steps.mjs';

const counts = (process.argv[2] ?? '1000,2500,5000,10000').split(',').map(Number);
const MM = 3.779528;
const kinds = ['rectangle', 'text', 'circle', 'line'];

/** Where shape i of n lies: spread over the label in rows and columns, or heaped on 200 spots. */
const LAYOUTS = {
  'laid out': { label: [200, 200], at: (i, n) => {
    const columns = Math.ceil(Math.sqrt(n));
    const step = (200 * MM - 20) / columns;
    return [10 + (i % columns) * step, 10 + Math.floor(i / columns) * step];
  } },
  piled: { label: [60, 30], at: (i) => [5 + (i % 200), 5 + (i % 100)] },
};

function designFile(n, layout) {
  const { label: [w, h], at } = LAYOUTS[layout];
  const children = Array.from({ length: n }, (_, i) => {
    const [x, y] = at(i, n);
    return { className: 'Rect', attrs: { id: `s${i}`, name: `S ${i}`, type: kinds[i % kinds.length], x, y, width: 20, height: 10 } };
  });
  return {
    className: 'Stage',
    attrs: { width: w * MM, height: h * MM },
    children: [{ className: 'Layer', attrs: {}, children }],
    labelProperties: { labelWidth: w, labelHeight: h, labelType: 'rectangle' },
  };
}

/** The shape whose change is timed: the one in the middle of the label when laid out, the first when piled. */
function changedShape(n, layout) {
  if (layout === 'piled') return 0;
  const columns = Math.ceil(Math.sqrt(n));
  return Math.min(n - 1, Math.floor(Math.ceil(n / columns) / 2) * columns + Math.floor(columns / 2));
}

/** How many of the other shapes overlap the changed one's box: what its change draws again with it. */
function sharing(n, layout) {
  const { at } = LAYOUTS[layout];
  const k = changedShape(n, layout);
  const [x0, y0] = at(k, n);
  let count = 0;
  for (let i = 0; i < n; i++) {
    const [x, y] = at(i, n);
    if (i !== k && Math.abs(x - x0) < 20 && Math.abs(y - y0) < 10) count++;
  }
  return count;
}

// The peer: copies of the canvas's shape nodes on a bare stage of the same size and zoom, laid over the
// canvas; ten times, one node moved and the next frame awaited, as the change above.
const PEER_CHANGE = `const [changed, done] = arguments;
  const t = window.__quorixTest; const stage = t.stage();
  const ids = new Set(t.design.getState().shapes.map((shape) => shape.id));
  const area = stage.container().getBoundingClientRect();
  const host = document.createElement('div');
  Object.assign(host.style, { position: 'fixed', left: area.left + 'px', top: area.top + 'px', width: area.width + 'px', height: area.height + 'px', zIndex: 1000 });
  document.body.appendChild(host);
  const peer = new stage.constructor({ container: host, width: stage.width(), height: stage.height(), scaleX: stage.scaleX(), scaleY: stage.scaleY(), x: stage.x(), y: stage.y() });
  const layer = new (stage.getLayers()[0].constructor)();
  for (const node of stage.getLayers()[0].getChildren()) if (ids.has(node.id())) { const copy = node.clone(); for (const c of [copy, ...(copy.find ? copy.find(() => true) : [])]) c.off(); layer.add(copy); }
  peer.add(layer);
  layer.draw();
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  (async () => {
    await frame();
    const node = layer.findOne('#' + changed);
    const times = [];
    const x0 = node.x();
    for (let i = 0; i < 11; i++) { const t0 = performance.now(); node.x(x0 + 1 + i); await frame(); times.push(performance.now() - t0); }
    const nodes = layer.getChildren().length;
    peer.destroy(); host.remove();
    done({ times, nodes });
  })();`;

/** The alert on screen, as "title: text", or null. */
const ALERT = `const p = document.querySelector('.swal2-popup:not(.swal2-toast)');
  return p ? [p.querySelector('.swal2-title')?.textContent, p.querySelector('.swal2-html-container')?.textContent].join(': ') : null;`;

/** One change of one shape, timed ten times in the page after a frame with no change: see the head of this file. */
const CHANGE = `const [changed, done] = arguments;
  const store = window.__quorixTest.design;
  const layer = window.__quorixTest.stage().getLayers()[0];
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  let drawing = 0;
  const drawScene = layer.drawScene;
  layer.drawScene = function (...args) { const t0 = performance.now(); try { return drawScene.apply(this, args); } finally { drawing += performance.now() - t0; } };
  (async () => {
    await frame();
    const x0 = store.getState().shapes.find((shape) => shape.id === changed).x;
    const idle = [];
    for (let i = 0; i < 11; i++) { const t0 = performance.now(); await frame(); idle.push(performance.now() - t0); }
    const times = [], updates = [], draws = [];
    for (let i = 0; i < 11; i++) {
      drawing = 0;
      const t0 = performance.now();
      store.getState().updateShapes([{ id: changed, props: { x: x0 + 1 + i } }]);
      await Promise.resolve();
      await Promise.resolve();
      updates.push(performance.now() - t0);
      await frame();
      times.push(performance.now() - t0);
      draws.push(drawing);
    }
    if (Object.prototype.hasOwnProperty.call(layer, 'drawScene') && layer.drawScene !== drawScene) layer.drawScene = drawScene;
    done({ times, updates, draws, idle });
  })();`;

/**
 * Opens the library's import with a click on the sidebar's "Open" (unless it is open) and chooses the file,
 * each tried again when a busy machine fails it; then answers the unsaved-changes question when it comes.
 * Answers the alert when the import refused the design, else null once the store holds `n` shapes.
 */
async function importDesign(s, file, n) {
  const open = async () => !!(await s.execute(`return !!document.querySelector('[data-import-input]')`));
  // A refused import leaves the library open, its import there to use again.
  if (!(await open())) await retried('the click on "Open"', () => s.click('[data-sidebar-button="Open"]'), { done: open });
  await s.waitFor(`return !!document.querySelector('[data-import-input]')`);
  // The load starts when the file is chosen, or, when the design on screen is unsaved work, when the
  // question that comes first is answered.
  await s.execute(`window.__loadBench = { started: 0 };
    const mark = () => { window.__loadBench.started = performance.now(); };
    document.querySelector('[data-import-input]').addEventListener('change', mark, { capture: true, once: true });
    document.addEventListener('click', (e) => { if (e.target.closest('[data-unsaved-changes-dialog] button')) mark(); }, { capture: true });`);
  await retried('choosing the design file', () => s.type('[data-import-input]', file), {
    done: async () => (await s.execute(`return window.__loadBench.started > 0`)) === true,
  });
  const outcome = `const d = window.__quorixTest.design.getState();
    if (document.querySelector('[data-unsaved-changes-dialog]')) return 'asked';
    if (d.shapes.length === arguments[0]) return 'loaded';
    const p = document.querySelector('.swal2-popup:not(.swal2-toast)');
    return p ? 'alert' : null;`;
  let seen = await s.waitFor(outcome, { timeoutMs: 600000, intervalMs: 20, args: [n] });
  if (seen === 'asked') {
    await clickButtonWithText(s, "Don't Save", '[data-unsaved-changes-dialog]');
    seen = await s.waitFor(outcome.replace("if (document.querySelector('[data-unsaved-changes-dialog]')) return 'asked';", ''), { timeoutMs: 600000, intervalMs: 20, args: [n] });
  }
  if (seen === 'alert') {
    const alert = await s.execute(ALERT);
    await confirmAlert(s);
    return alert;
  }
  return null;
}

console.log(`before: ${uptime()}`);
const dir = mkdtempSync(join(tmpdir(), 'quorix-load-bench-'));
await withApp('design-load-bench', async (s) => {
  await openCanvas(s);
  // Scripts of the page that may take minutes at 10,000 shapes on a busy machine.
  await allowLongScripts(s);
  for (const n of counts) for (const layout of Object.keys(LAYOUTS)) {
    const file = join(dir, `design-${n}-${layout.replace(' ', '-')}.json`);
    writeFileSync(file, JSON.stringify(designFile(n, layout)));
    const what = `${String(n).padStart(6)} shapes ${layout}`;
    try {
      // From an empty design each time, so that only the loading is measured; over the limit, from the
      // design before, which must stay when the import is refused.
      if (n <= MAX_DESIGN_SHAPES) {
        await s.execute(`window.__quorixTest.design.getState().loadDesign([])`);
        await settle(s);
      }
      const before = (await shapesOnCanvas(s)).stored;
      const refused = await importDesign(s, file, n);
      if (refused) {
        const left = await shapesOnCanvas(s);
        const stays = left.stored === before ? `the design before it (${before} shapes) stays` : `the design before it held ${before} shapes and now holds ${left.stored}`;
        console.log(`${what}: refused${n > MAX_DESIGN_SHAPES ? ` (over the editor's limit of ${MAX_DESIGN_SHAPES})` : ''} with "${refused}"; ${stays}`);
        continue;
      }
      // From the page's clock: the moment of the start, when the store was seen full, and when drawn with
      // every shape's node on the canvas.
      const stored = await s.execute(`return performance.now() - window.__loadBench.started`);
      const storedAt = Date.now();
      await waitOnCanvas(s, n, { timeoutMs: 600000 });
      const drawn = stored + (Date.now() - storedAt);
      // The change is timed once nothing on the page animates any more (the load's toast): a frame of the
      // toast's animation takes 20 ms and more here with no change at all, and so would every change in it.
      await pageStill(s);
      // Beside the time to the next frame, the page's own work in it: the store and what renders for the
      // change until the frame (the microtasks after the update), and the layer's drawing in the frame. The
      // clock is 1 ms coarse here, so these are means over the ten changes, not medians.
      const changed = `s${changedShape(n, layout)}`;
      const change = await retried(`${what}: one change`, () => longAsync(s, CHANGE, changed));
      const peer = await retried(`${what}: the peer's change`, () => longAsync(s, PEER_CHANGE, changed));
      console.log(
        `${what} (the changed one overlaps ${sharing(n, layout)}): in the store after ${stored.toFixed(0)} ms, drawn after ${drawn.toFixed(0)} ms ` +
          `(${((drawn * 1000) / n).toFixed(0)} us per shape); one change then takes ${med(change.times.slice(1)).toFixed(1)} ms (median of 10; the first ${change.times[0].toFixed(0)} ms); ` +
          `its work: ${mean(change.updates.slice(1)).toFixed(1)} ms store and rendering, ${mean(change.draws.slice(1)).toFixed(1)} ms the layer's drawing (means of 10); ` +
          `a frame with no change ${med(change.idle.slice(1)).toFixed(1)} ms; ` +
          `peer (bare scene graph, ${peer.nodes} nodes): ${med(peer.times.slice(1)).toFixed(1)} ms (the first ${peer.times[0].toFixed(0)} ms)`,
      );
    } catch (error) {
      console.log(`${what}: no figures (${String(error.message).split('\n')[0]})`);
    }
    await sleep(1000);
  }
});
console.log(`after: ${uptime()}`);
