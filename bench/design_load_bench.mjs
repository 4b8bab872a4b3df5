// Loading large designs in the real application, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/design_load_bench.mjs [counts]
//
// For each count (default 1000,2500,5000,10000 shapes of four kinds on a 60 x 30 mm label): the time from
// choosing the design file in the library's import (from the answer to the unsaved-changes question that
// comes first, when it does) until the design store holds the shapes, until the canvas has drawn them, and
// per shape; then the time of one change of one shape (store update and the next frame), the cost every
// edit has at that size, with the page's own work in it and the time of a frame with no change, the floor
// of that figure. Its peer, in the same run: a bare scene-graph stage over the canvas holding copies
// of the same nodes, one node changed and its layer drawn at the next frame. Loading is linear when the
// per-shape figure stays level.

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, withApp } from '../e2e/wd.mjs';
import { execFileSync } from 'node:child_process';
import { openCanvas, settle } from '../e2e/tests/canvas.helpers.mjs';
import { clickButtonWithText, pageStill } from '../e2e/tests/frame.helpers.mjs';

const counts = (process.argv[2] ?? '1000,2500,5000,10000').split(',').map(Number);
const MM = 3.779528;
const kinds = ['rectangle', 'text', 'circle', 'line'];

function designFile(n) {
  const children = Array.from({ length: n }, (_, i) => ({
    className: 'Rect',
    attrs: { id: `s${i}`, name: `S ${i}`, type: kinds[i % kinds.length], x: 5 + (i % 200), y: 5 + (i % 100), width: 20, height: 10 },
  }));
  return {
    className: 'Stage',
    attrs: { width: 60 * MM, height: 30 * MM },
    children: [{ className: 'Layer', attrs: {}, children }],
    labelProperties: { labelWidth: 60, labelHeight: 30, labelType: 'rectangle' },
  };
}

// The peer: copies of the canvas's shape nodes on a bare stage of the same size and zoom, laid over the
// canvas; ten times, one node moved and the next frame awaited, as the change above.
const PEER_CHANGE = `const done = arguments[0];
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
    const node = layer.findOne('#s0');
    const times = [];
    for (let i = 0; i < 11; i++) { const t0 = performance.now(); node.x(20 + i); await frame(); times.push(performance.now() - t0); }
    const nodes = layer.getChildren().length;
    peer.destroy(); host.remove();
    done({ times, nodes });
  })();`;

const med = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
console.log(`before: ${uptime()}`);
const dir = mkdtempSync(join(tmpdir(), 'quorix-load-bench-'));
await withApp('design-load-bench', async (s) => {
  await openCanvas(s);
  for (const n of counts) {
    const file = join(dir, `design-${n}.json`);
    writeFileSync(file, JSON.stringify(designFile(n)));
    // From an empty design each time, so that only the loading is measured.
    await s.execute(`window.__quorixTest.design.getState().loadDesign([])`);
    await settle(s);
    await s.click('[data-sidebar-button="Open"]');
    await s.waitFor(`return !!document.querySelector('[data-import-input]')`);
    // The load starts when the file is chosen, or, when the design on screen is unsaved work, when the
    // question that comes first is answered.
    await s.execute(`window.__loadBench = { started: 0 };
      const mark = () => { window.__loadBench.started = performance.now(); };
      document.querySelector('[data-import-input]').addEventListener('change', mark, { capture: true, once: true });
      document.addEventListener('click', (e) => { if (e.target.closest('[data-unsaved-changes-dialog] button')) mark(); }, { capture: true });`);
    const t0 = Date.now();
    await s.type('[data-import-input]', file);
    const asked = await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]') || window.__quorixTest.design.getState().shapes.length === arguments[0] ? [!!document.querySelector('[data-unsaved-changes-dialog]')] : null`, {
      timeoutMs: 600000, intervalMs: 20, args: [n],
    });
    if (asked[0]) await clickButtonWithText(s, "Don't Save", '[data-unsaved-changes-dialog]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === arguments[0]`, {
      timeoutMs: 600000,
      intervalMs: 20,
      args: [n],
    });
    // From the page's clock: the moment of the start, when the store was seen full, and when drawn.
    const stored = await s.execute(`return performance.now() - window.__loadBench.started`);
    const storedAt = Date.now();
    await settle(s);
    const drawn = stored + (Date.now() - storedAt);
    void t0;
    // The change is timed once nothing on the page animates any more (the load's toast): a frame of the
    // toast's animation takes 20 ms and more here with no change at all, and so would every change in it.
    await pageStill(s);
    // Beside the time to the next frame, the page's own work in it: the store and what renders for the change
    // until the frame (the microtasks after the update), and the layer's drawing in the frame. The clock is
    // 1 ms coarse here, so these are means over the ten changes, not medians.
    const change = await s.executeAsync(`const done = arguments[0];
      const store = window.__quorixTest.design;
      const layer = window.__quorixTest.stage().getLayers()[0];
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      let drawing = 0;
      const drawScene = layer.drawScene;
      layer.drawScene = function (...args) { const t0 = performance.now(); try { return drawScene.apply(this, args); } finally { drawing += performance.now() - t0; } };
      (async () => {
        await frame();
        const idle = [];
        for (let i = 0; i < 11; i++) { const t0 = performance.now(); await frame(); idle.push(performance.now() - t0); }
        const times = [], updates = [], draws = [];
        for (let i = 0; i < 11; i++) {
          drawing = 0;
          const t0 = performance.now();
          store.getState().updateShapes([{ id: 's0', props: { x: 20 + i } }]);
          await Promise.resolve();
          await Promise.resolve();
          updates.push(performance.now() - t0);
          await frame();
          times.push(performance.now() - t0);
          draws.push(drawing);
        }
        if (Object.prototype.hasOwnProperty.call(layer, 'drawScene') && layer.drawScene !== drawScene) layer.drawScene = drawScene;
        done({ times, updates, draws, idle });
      })();`);
    const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
    const peer = await s.executeAsync(PEER_CHANGE);
    console.log(
      `${String(n).padStart(6)} shapes: in the store after ${stored.toFixed(0)} ms, drawn after ${drawn.toFixed(0)} ms ` +
        `(${((drawn * 1000) / n).toFixed(0)} us per shape); one change then takes ${med(change.times.slice(1)).toFixed(1)} ms (median of 10; the first ${change.times[0].toFixed(0)} ms); ` +
        `its work: ${mean(change.updates.slice(1)).toFixed(1)} ms store and rendering, ${mean(change.draws.slice(1)).toFixed(1)} ms the layer's drawing (means of 10); ` +
        `a frame with no change ${med(change.idle.slice(1)).toFixed(1)} ms; ` +
        `peer (bare scene graph, ${peer.nodes} nodes): ${med(peer.times.slice(1)).toFixed(1)} ms (the first ${peer.times[0].toFixed(0)} ms)`,
    );
    await sleep(1000);
  }
});
console.log(`after: ${uptime()}`);
