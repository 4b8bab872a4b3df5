// Canvas figures of the real application, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/canvas_bench.mjs [moves]
//
// On a 100 x 150 mm label with 500 shapes (rectangles, circles, polygons, lines, outlines, texts, path texts):
// - drag frames: a scripted drag of one shape, and of a group of 20, by real pointer moves there and back
//   (sent in requests of at most 40 moves, so that none runs into the driver's request limit).
//   Per frame: the page's whole main-thread time (processor time of the web process's main thread between
//   the starts of two frames, read from the kernel every millisecond or so and laid against the frames'
//   times: the pointer events, every task, the frame callbacks, and the engine's own style, layout and
//   painting there), and of it the pointer events' and the frame callbacks' share and the layer's drawing,
//   timed in the page; and the interval between frames. Its split, as processor time per frame over the
//   drag: the web process's main thread, its other threads, the application's process and the X server.
// - the peers, in the same run, with the same split: the same drag on a bare scene-graph stage laid over
//   the canvas, holding copies of the same 500 nodes, each draggable, with none of our code: one that draws
//   its whole layer every frame, and one that moves the dragged node onto a layer of its own for the drag,
//   so that the still nodes stay drawn (the scene graph's own way of drawing a drag from a picture).
// - renderLabelImage at 600 dpi (2362 x 3543 pixels), over white and transparent.

import { execFileSync } from 'node:child_process';
import { withApp } from '../e2e/wd.mjs';
import { mouse, moveTo, openCanvas, page, path, press, release, settle, toScreen } from '../e2e/tests/canvas.helpers.mjs';
import { shapeGrid } from './designs.mjs';
import { countAt, cpuNow, mainThreadNs, processes, sampled } from './pageThreads.mjs';

/** Pointer moves per request: a whole drag in one request ran past the driver's 60 s limit on a busy machine. */
const MOVES_PER_REQUEST = 40;

const moves = Number(process.argv[2] ?? 240);
const SHAPES = 500;
const SINGLE = 212;
// A row of 20, dragged by a shape inside the row, away from the handles at the ends and the middle.
const GROUP = [205, ...Array.from({ length: 20 }, (_, i) => 200 + i).filter((i) => i !== 205)].map((i) => `s${i}`);
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);
const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(1)} ms, p95 ${quantile(xs, 0.95).toFixed(1)} ms`;

/** 500 shapes on a 20 x 25 grid over a 100 x 150 mm label; ids s0 ... s499. */
// The shape dragged alone is large enough that a press on its centre misses the transformer's handles.
const shapes = () => shapeGrid({ count: SHAPES, sized: (i) => (i === SINGLE ? [40, 30] : null) });

// The page's clock is coarse (WebKit rounds performance.now() to a millisecond), so single small steps read
// as 0 or 1 ms; over hundreds of frames the figures still come out right on average.
const INSTRUMENT = `
  const m = window.__bench = { recording: false, frames: [], pendingEvents: 0, frame: null, last: 0 };
  let eventStart = 0;
  window.addEventListener('mousemove', () => { eventStart = performance.now(); }, true);
  // Added after the scene graph's own window listener, so it runs after it and after its microtasks.
  window.addEventListener('mousemove', () => { m.pendingEvents += performance.now() - eventStart; }, false);
  const raf = window.requestAnimationFrame.bind(window);
  const close = (f) => { if (m.recording && f.interval > 0) m.frames.push(f); };
  window.requestAnimationFrame = (callback) => raf((ts) => {
    if (!m.frame || m.frame.ts !== ts) {
      if (m.frame) close(m.frame);
      m.frame = { ts, interval: m.last ? ts - m.last : 0, events: m.pendingEvents, callbacks: 0 };
      m.last = ts;
      m.pendingEvents = 0;
    }
    const f = m.frame;
    const a = performance.now();
    try { callback(ts); } finally { queueMicrotask(() => { f.callbacks += performance.now() - a; }); }
  });
  // A layer's drawing, part of the frame's callbacks, on its own.
  m.timeDrawing = (layer) => {
    const drawScene = layer.drawScene;
    layer.drawScene = function (...args) { const a = performance.now(); try { return drawScene.apply(this, args); } finally { if (m.frame && !args[0]) m.frame.drawing = (m.frame.drawing || 0) + performance.now() - a; } };
  };
  m.timeDrawing(t.stage().getLayers()[0]);
  // Frames keep coming while the pointer moves, whether or not anything asked for one.
  const tick = () => requestAnimationFrame(tick);
  tick();
`;

/**
 * The nodes of a bare stage: copies of the canvas's own, on a stage of the same size, zoom and place. With
 * `dragLayer`, a node being dragged moves onto a layer of its own for the drag and back at its end.
 */
const PEER_STAGE = `
  const [dragLayer] = arguments;
  const stage = t.stage();
  const Stage = stage.constructor;
  const Layer = stage.getLayers()[0].constructor;
  const area = stage.container().getBoundingClientRect();
  const host = document.createElement('div');
  host.id = 'bench-peer';
  Object.assign(host.style, { position: 'fixed', left: area.left + 'px', top: area.top + 'px', width: area.width + 'px', height: area.height + 'px', zIndex: 1000, background: 'rgb(229, 231, 235)' });
  document.body.appendChild(host);
  const peer = new Stage({ container: host, width: stage.width(), height: stage.height(), scaleX: stage.scaleX(), scaleY: stage.scaleY(), x: stage.x(), y: stage.y() });
  const layer = new Layer();
  const ids = new Set(d.shapes.map((shape) => shape.id));
  for (const node of stage.getLayers()[0].getChildren()) {
    if (!ids.has(node.id()) && node.id() !== 'canvas-background') continue;
    // Without the application's listeners: the copy is the scene graph's alone.
    const copy = node.clone();
    for (const n of [copy, ...(copy.find ? copy.find(() => true) : [])]) n.off();
    copy.draggable(false);
    copy.draggable(ids.has(node.id()));
    layer.add(copy);
  }
  peer.add(layer);
  if (dragLayer) {
    const moving = new Layer({ listening: false });
    peer.add(moving);
    window.__bench.timeDrawing(moving);
    let from = null;
    layer.on('dragstart', (e) => { from = e.target.zIndex(); e.target.moveTo(moving); layer.batchDraw(); });
    moving.on('dragend', (e) => { e.target.moveTo(layer); e.target.zIndex(from); layer.batchDraw(); moving.batchDraw(); });
  }
  window.__bench.timeDrawing(layer);
  layer.draw();
  window.__peer = peer;
  return layer.getChildren().length;`;

async function dragFrames(s, ids, peer, procs) {
  if (!peer) await page(s, `d.clearSelection(); for (const id of arguments[0]) d.selectShape(id, true);`, ids);
  await settle(s);
  const first = await page(s, `const sh = d.shapes.find((x) => x.id === arguments[0]); return [sh.x, sh.y];`, ids[0]);
  const from = await toScreen(s, ...first);
  const to = [from[0] + 260, from[1] + 130];
  await page(s, `Object.assign(window.__bench, { frames: [], pendingEvents: 0, furthest: 0 });
    window.__bench.watch?.(); const [id, x0] = arguments;
    window.__bench.watch = t.design.subscribe((next) => { const sh = next.shapes.find((x) => x.id === id);
      if (sh) window.__bench.furthest = Math.max(window.__bench.furthest, Math.abs(sh.x - x0)); });`, ids[0], first[0]);
  await mouse(s, [moveTo(...from), press]);
  await page(s, `window.__bench.recording = true;`);
  const cpu0 = cpuNow(procs);
  const actions = [...path(from, to, moves, 16), ...path(to, from, moves, 16)];
  const samples = await sampled(procs, async () => {
    for (let i = 0; i < actions.length; i += MOVES_PER_REQUEST) await mouse(s, actions.slice(i, i + MOVES_PER_REQUEST));
    await mouse(s, [release]);
  });
  const cpu1 = cpuNow(procs);
  await page(s, `window.__bench.recording = false;`);
  await settle(s);
  const [origin, frames] = await page(s, `return [performance.timeOrigin, window.__bench.frames];`);
  // Each frame's main-thread time: from its start to the next frame's start.
  for (const f of frames) {
    const start = origin + f.ts - f.interval;
    f.main = (countAt(samples, origin + f.ts) - countAt(samples, start)) / 1e6;
  }
  const cpu = { page: cpu1.page - cpu0.page, main: cpu1.main - cpu0.main, app: cpu1.app - cpu0.app, x: cpu1.x - cpu0.x };
  const moved = peer ? null : await page(s, `window.__bench.watch(); window.__bench.watch = null;
    return [d.history.past.length, window.__bench.furthest, d.shapes.find((x) => x.id === arguments[0]).x - arguments[1]];`, ids[0], first[0]);
  return { frames, moved, cpu };
}

function report(label, { frames, moved, cpu }) {
  const script = frames.map((f) => f.events + f.callbacks);
  const interval = frames.map((f) => f.interval);
  const n = Math.max(1, frames.length);
  console.log(`${label} (${frames.length} frames${moved ? `; moved ${moved[1].toFixed(0)} px and back within ${Math.abs(moved[2]).toFixed(2)} px; ${moved[0]} undo records in all` : ''}):`);
  console.log(`  main-thread time per frame:             ${fmt(frames.map((f) => f.main))}`);
  console.log(`    of which pointer events and frame callbacks (timed in the page): ${fmt(script)}`);
  console.log(`    of which the layers' drawing:         ${fmt(frames.map((f) => f.drawing || 0))}`);
  console.log(`  interval between frames:                ${fmt(interval)}`);
  // Processor time, not wall time: WebKit paints on threads of its own, beside the page's main thread.
  console.log(`  mean frame ${mean(interval).toFixed(1)} ms; processor time per frame: the page's main thread ${(cpu.main / n).toFixed(1)} ms,` +
    ` its other threads ${Math.max(0, (cpu.page - cpu.main) / n).toFixed(1)} ms, the application's process ${(cpu.app / n).toFixed(1)} ms,` +
    ` the X server ${(cpu.x / n).toFixed(1)} ms`);
  return { main95: quantile(frames.map((f) => f.main), 0.95), interval95: quantile(interval, 0.95) };
}

const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
console.log(`before: ${uptime()}`);
await withApp('bench-canvas', async (s, { driver }) => {
  await openCanvas(s);
  await page(s, `t.label.set({ labelWidth: 100, labelHeight: 150, labelMargin: 2 }); t.label.changed({ width: 100, height: 150, margin: 2 });`);
  await page(s, `for (const [type, props] of arguments[0]) d.addShape(type, props); d.clearSelection();`, shapes());
  await settle(s);
  console.log(`shapes: ${await page(s, `return d.shapes.length;`)}, canvas scale ${await page(s, `return d.canvasScale;`)}, window ${await s.execute('return innerWidth + " x " + innerHeight')}, ${moves * 2} pointer moves a drag`);
  await page(s, INSTRUMENT);
  const procs = processes(driver);
  const one = report('drag of one shape', await dragFrames(s, [`s${SINGLE}`], false, procs));
  const group = report('drag of a group of 20 shapes', await dragFrames(s, GROUP, false, procs));

  await page(s, `d.clearSelection();`);
  await settle(s);
  const peers = [];
  for (const [dragLayer, what] of [[false, 'draws its whole layer every frame'], [true, 'moves the dragged node onto a layer of its own']]) {
    console.log(`peer stage (${what}): ${await page(s, PEER_STAGE, dragLayer)} nodes`);
    peers.push(report(`peer that ${what}: drag of one node`, await dragFrames(s, [`s${SINGLE}`], true, procs)));
    await page(s, `window.__peer.destroy(); document.getElementById('bench-peer').remove();`);
    await settle(s);
  }
  console.log(`frame interval p95, one shape / peer: ${peers.map((p) => (one.interval95 / p.interval95).toFixed(2)).join(' (whole layer), ')} (own drag layer)`);
  console.log(`main-thread time p95, group of 20: ${group.main95.toFixed(1)} ms; one shape ${one.main95.toFixed(1)} ms; peers ${peers.map((p) => p.main95.toFixed(1)).join(', ')} ms`);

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
console.log(`after: ${uptime()}`);
