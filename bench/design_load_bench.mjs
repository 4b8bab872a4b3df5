// Loading large designs in the real application, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/design_load_bench.mjs [counts]
//
// For each count (default 1000,2500,5000,10000 shapes of four kinds on a 60 x 30 mm label): the time from
// choosing the design file in the library's import until the design store holds the shapes, until the canvas
// has drawn them, and per shape; then the time of one change of one shape (store update and the next frame),
// the cost every edit has at that size. Loading is linear when the per-shape figure stays level.

import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, withApp } from '../e2e/wd.mjs';
import { openCanvas, settle } from '../e2e/tests/canvas.helpers.mjs';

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
    const t0 = Date.now();
    await s.type('[data-import-input]', file);
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === arguments[0]`, {
      timeoutMs: 600000,
      intervalMs: 20,
      args: [n],
    });
    const stored = Date.now() - t0;
    await settle(s);
    const drawn = Date.now() - t0;
    const change = await s.executeAsync(`const done = arguments[0];
      const store = window.__quorixTest.design;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      (async () => {
        await frame();
        const t0 = performance.now();
        for (let i = 0; i < 10; i++) { store.getState().updateShapes([{ id: 's0', props: { x: 20 + i } }]); await frame(); }
        done((performance.now() - t0) / 10);
      })();`);
    console.log(
      `${String(n).padStart(6)} shapes: in the store after ${stored} ms, drawn after ${drawn} ms ` +
        `(${((drawn * 1000) / n).toFixed(0)} us per shape); one change then takes ${change.toFixed(0)} ms`,
    );
    await sleep(1000);
  }
});
