// Canvas figures of the real application, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/canvas_bench.mjs [moves]
//
// On a 100 x 150 mm label with 300 shapes (rectangles, circles, polygons, lines, outlines, texts, path texts):
// - drag frames: a scripted drag of one shape, and of a group of 20, by real pointer moves. A frame's time is
//   the main-thread work of the pointer events handled since the previous drawing (snapping, the store
//   update, the canvas's commit) plus the layer's drawing; median and 95th percentile are printed.
// - renderLabelImage at 600 dpi (2362 x 3543 pixels), over white and transparent.

import { withApp } from '../e2e/wd.mjs';
import { mouse, moveTo, openCanvas, page, path, press, release, settle, toScreen } from '../e2e/tests/canvas.helpers.mjs';

const moves = Number(process.argv[2] ?? 240);
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};
const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(2)} ms, p95 ${quantile(xs, 0.95).toFixed(2)} ms (n=${xs.length})`;

/** 300 shapes on a 20 x 15 grid over a 100 x 150 mm label; ids s0 ... s299. */
function shapes() {
  const out = [];
  const kinds = ['rectangle', 'circle', 'polygon', 'line', 'geometry', 'text', 'path-text'];
  const star = [20, 0, 25, 14, 40, 15, 28, 24, 32, 40, 20, 31, 8, 40, 12, 24, 0, 15, 15, 14];
  for (let i = 0; i < 300; i++) {
    const type = kinds[i % kinds.length];
    const x = 12 + (i % 15) * 24.5;
    const y = 12 + Math.floor(i / 15) * 28;
    const props = { id: `s${i}`, x, y, width: 20, height: 20, strokeWidth: 1 };
    if (type === 'text') Object.assign(props, { width: 22, height: 12, text: `T${i}`, fontSize: 9, fontFamily: 'Oswald' });
    if (type === 'path-text') Object.assign(props, { text: 'ROUND', fontSize: 5, width: 22, height: 22 });
    if (type === 'geometry') Object.assign(props, { points: star, fill: '#fde047' });
    if (type === 'polygon') Object.assign(props, { sides: 5 + (i % 4) });
    if (type === 'circle') Object.assign(props, { fill: '#93c5fd' });
    out.push([type, props]);
  }
  return out;
}

// Main-thread work of the canvas, as far as scripts see it: a pointer event from its capture at the window
// to its last listener (the scene graph's drag handler runs before it, and the store's commit in the
// microtasks between), and the layer's drawing. The engine's rasterising and compositing of the canvas
// happen outside scripts; the frame intervals show them.
const INSTRUMENT = `
  const layer = t.stage().getLayers()[0];
  const m = window.__bench = { events: [], frames: [], draws: [], intervals: [], pending: 0, started: 0 };
  window.addEventListener('mousemove', () => { m.started = performance.now(); }, true);
  window.addEventListener('mousemove', () => { const d = performance.now() - m.started; m.events.push(d); m.pending += d; }, false);
  const draw = layer.draw.bind(layer);
  layer.draw = function () { const a = performance.now(); const r = draw(); const d = performance.now() - a;
    m.draws.push(d); if (m.pending > 0) { m.frames.push(m.pending + d); m.pending = 0; } return r; };
  let last = 0;
  const loop = (ts) => { if (m.recording && last) m.intervals.push(ts - last); last = ts; requestAnimationFrame(loop); };
  requestAnimationFrame(loop);
`;

async function dragFrames(s, ids, label) {
  await page(s, `d.clearSelection(); for (const id of arguments[0]) d.selectShape(id, true);`, ids);
  await settle(s);
  const first = await page(s, `const sh = d.shapes.find((x) => x.id === arguments[0]); return [sh.x, sh.y];`, ids[0]);
  const from = await toScreen(s, ...first);
  const to = [from[0] + 260, from[1] + 130];
  await page(s, `Object.assign(window.__bench, { events: [], frames: [], draws: [], intervals: [], pending: 0 });`);
  await mouse(s, [moveTo(...from), press]);
  await page(s, `window.__bench.recording = true;`);
  await mouse(s, [...path(from, to, moves, 16), ...path(to, from, moves, 16), release]);
  await page(s, `window.__bench.recording = false;`);
  await settle(s);
  const m = await page(s, `return window.__bench;`);
  const moved = await page(s, `return d.history.past.length;`);
  console.log(`drag of ${label} (${moves * 2} pointer moves, ${moved} undo records in all):`);
  console.log(`  script work per frame (events + drawing): ${fmt(m.frames)}`);
  console.log(`  pointer event handling:                  ${fmt(m.events)}`);
  console.log(`  layer drawing:                           ${fmt(m.draws)}`);
  console.log(`  interval between frames:                 ${fmt(m.intervals)}`);
}

await withApp('bench-canvas', async (s) => {
  await openCanvas(s);
  await page(s, `t.label.set({ labelWidth: 100, labelHeight: 150, labelMargin: 2 }); t.label.changed({ width: 100, height: 150, margin: 2 });`);
  await page(s, `for (const [type, props] of arguments[0]) d.addShape(type, props); d.clearSelection();`, shapes());
  await settle(s);
  console.log(`shapes: ${await page(s, `return d.shapes.length;`)}, canvas scale ${await page(s, `return d.canvasScale;`)}, window ${await s.execute('return innerWidth + " x " + innerHeight')}`);
  await page(s, INSTRUMENT);
  await dragFrames(s, ['s112'], 'one shape');
  await dragFrames(s, Array.from({ length: 20 }, (_, i) => `s${100 + i}`), 'a group of 20 shapes');

  await page(s, `d.clearSelection();`);
  for (const background of ['white', 'none']) {
    const times = await s.executeAsync(`const [background, done] = arguments; (async () => {
      const t = window.__quorixTest; const out = []; let size = '';
      for (let i = 0; i < 5; i++) { const a = performance.now(); const url = await t.renderLabelImage({ dpi: 600, background });
        out.push(performance.now() - a); const img = new Image(); await new Promise((r) => { img.onload = r; img.src = url; }); size = img.width + ' x ' + img.height; }
      done({ out, size });
    })();`, background);
    console.log(`renderLabelImage 100 x 150 mm at 600 dpi, ${background} background (${times.size} px): ${fmt(times.out)}`);
  }
});
