// Canvas figures of the real application, driven through WebKitWebDriver:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/canvas_bench.mjs [moves] [counts]
//
// For each count of shapes (500,5000,10000 by default) on a 100 x 150 mm label (rectangles, circles,
// polygons, lines, outlines, texts, path texts on a grid that is finer the more there are; 500 are the
// grid of 20 x 25 the figures were first taken on), loaded as one design and checked to be on the canvas:
// - drag frames: a scripted drag of one shape, and of a group of 20, by real pointer moves there and back
//   (sent in requests of at most 40 moves, so that none runs into the driver's request limit), from the
//   press to the release. Per frame: the page's whole main-thread time (processor time of the web
//   process's main thread between the starts of two frames, read from the kernel every millisecond or so
//   and laid against the frames' times: the pointer events, every task, the frame callbacks, and the
//   engine's own style, layout and painting there), and of it the script (the pointer events' and the
//   frame callbacks' share, timed in the page), the pointer events alone (from the first window listener
//   of each move to the last, with the microtasks they queued) and the layer's drawing; and the interval
//   between frames. Its split, as processor time per frame over the drag: the web process's main thread,
//   its other threads, the application's process and the X server.
// - the peers, in the same run, with the same split: the same drag on a bare scene-graph stage laid over
//   the canvas, holding copies of the same nodes, each draggable, with none of our code: one that draws
//   its whole layer every frame, and one that moves the dragged node onto a layer of its own for the drag,
//   so that the still nodes stay drawn (the scene graph's own way of drawing a drag from a picture).
// Then, for every count, the script and the pointer events per frame beside those of the first count, and
// renderLabelImage at 600 dpi (2362 x 3543 pixels), over white and transparent, with the first count's
// design: from the call to the picture's data URL, each render a request of its own.
// A step that a busy machine fails is tried again, and a figure given up on says so.

import { execFileSync } from 'node:child_process';
import { withApp } from '../e2e/wd.mjs';
import { mouse, moveTo, openCanvas, page, path, press, release, settle, toScreen } from '../e2e/tests/canvas.helpers.mjs';
import { shapeGrid } from './designs.mjs';
import { countAt, cpuNow, mainThreadNs, processes, sampled } from './pageThreads.mjs';
import { allowLongScripts, loadShapes, longAsync, retried } from './steps.mjs';

/** Pointer moves per request: a whole drag in one request ran past the driver's 60 s limit on a busy machine. */
const MOVES_PER_REQUEST = 40;

const moves = Number(process.argv[2] ?? 240);
const counts = (process.argv[3] ?? '500,5000,10000').split(',').map(Number);
const KIND_OF_SINGLE = 2; // a polygon, which a press on its centre hits
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);
const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(1)} ms, p95 ${quantile(xs, 0.95).toFixed(1)} ms`;

/**
 * `count` shapes on a grid over the 100 x 150 mm label, ids s0, s1, … in grid order: for 500 a grid of 20 x
 * 25, 18.4 x 22 px apart, of shapes of 14 px; for more, a grid as much finer as it has more shapes, over
 * the same area. The shape dragged alone, two fifths down and three fifths across, is 40 x 30, large
 * enough that a press on its centre misses the transformer's handles; the group is 20 shapes of its row,
 * dragged by one of them away from the handles at the ends and the middle.
 */
function design(count) {
  const f = Math.sqrt(500 / count);
  const columns = Math.round(20 / f);
  const rows = Math.ceil(count / columns);
  const row = Math.floor(rows * 0.4);
  let single = row * columns + Math.round(columns * 0.6);
  while (single % 7 !== KIND_OF_SINGLE) single += 1;
  const start = row * columns + Math.max(0, Math.round(columns * 0.6) - 12);
  let pressed = start + 5;
  while (pressed % 7 !== KIND_OF_SINGLE || pressed === single) pressed += 1;
  const members = Array.from({ length: 20 }, (_, i) => start + i).filter((i) => i !== pressed);
  return {
    shapes: shapeGrid({ count, columns, step: [18.4 * f, 22 * f], size: 14 * f, sized: (i) => (i === single ? [40, 30] : null) }),
    single: `s${single}`,
    group: [pressed, ...members].map((i) => `s${i}`),
  };
}

/**
 * Where to press to drag the shapes of these ids, window pixels: the first shape's centre, or the point
 * nearest it within one of their boxes where a press takes one of them. Among thousands of small shapes
 * a neighbour's band along its outline, or the corner of a star's, can reach over a shape's centre.
 */
const PRESS_POINT = `const [ids] = arguments;
  const stage = t.stage(); const layer = stage.getLayers()[0]; const wanted = new Set(ids);
  const topOf = (node) => { let n = node; while (n && n.getParent() !== layer) n = n.getParent(); return n; };
  const steps = [0, -0.1, 0.1, -0.2, 0.2, -0.3, 0.3, -0.4, 0.4];
  const tries = steps.flatMap((fx) => steps.map((fy) => [fx, fy])).sort((a, b) => Math.hypot(...a) - Math.hypot(...b));
  for (const id of ids) {
    const shape = d.shapes.find((x) => x.id === id);
    for (const [fx, fy] of tries) {
      // Tested at the whole window pixel the pointer will press.
      const r = stage.container().getBoundingClientRect();
      const p = stage.getAbsoluteTransform().point({ x: shape.x + fx * shape.width, y: shape.y + fy * shape.height });
      const screen = [Math.round(r.left + p.x), Math.round(r.top + p.y)];
      const hit = stage.getIntersection({ x: screen[0] - r.left, y: screen[1] - r.top });
      if (hit && wanted.has(topOf(hit)?.id())) return screen;
    }
  }
  return null;`;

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
    if (m.peerNode) m.furthest = Math.max(m.furthest, Math.abs(m.peerNode.x() - m.peerFrom));
    const a = performance.now();
    try { callback(ts); } finally { queueMicrotask(() => { f.callbacks += performance.now() - a; }); }
  });
  // A layer's drawing, part of the frame's callbacks, on its own; once a layer (a large design loaded makes
  // the canvas's layer anew).
  m.timeDrawing = (layer) => {
    if (layer.__benchTimed) return;
    layer.__benchTimed = true;
    const drawScene = layer.drawScene;
    layer.drawScene = function (...args) { const a = performance.now(); try { return drawScene.apply(this, args); } finally { if (m.frame && !args[0]) m.frame.drawing = (m.frame.drawing || 0) + performance.now() - a; } };
  };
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
  // How far the peer's dragged node went, as the design's record tells it of ours (read at each frame: a
  // layer that takes no events passes on none of its node's).
  peer.on('dragstart', (e) => { Object.assign(window.__bench, { peerNode: e.target, peerFrom: e.target.x(), peerStart: e.target.position() }); });
  layer.draw();
  window.__peer = peer;
  return layer.getChildren().length;`;

async function dragFrames(s, ids, peer, procs) {
  if (!peer) await page(s, `d.clearSelection(); for (const id of arguments[0]) d.selectShape(id, true);`, ids);
  await settle(s);
  const first = await page(s, `const sh = d.shapes.find((x) => x.id === arguments[0]); return [sh.x, sh.y];`, ids[0]);
  // The peer's nodes lie where ours do: the point found on our canvas takes the same node there.
  const at = await page(s, PRESS_POINT, ids);
  if (!at) throw new Error(`no point of ${ids[0]} takes a press`);
  const from = at;
  const to = [from[0] + 260, from[1] + 130];
  // The watch reads the shape at its place, found once: looking for it through 10,000 records on every
  // frame was a millisecond of the frame's script, counted as ours.
  await page(s, `Object.assign(window.__bench, { frames: [], pendingEvents: 0, furthest: 0, peerNode: null });
    window.__bench.watch?.(); const [id, x0] = arguments; let place = -1;
    window.__bench.watch = t.design.subscribe((next, prev) => {
      if (next.shapes === prev.shapes) return;
      if (next.shapes[place]?.id !== id) place = next.shapes.findIndex((x) => x.id === id);
      const sh = next.shapes[place];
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
  const moved = peer
    ? await page(s, `return [null, window.__bench.furthest, 0];`)
    : await page(s, `window.__bench.watch(); window.__bench.watch = null;
      return [d.history.past.length, window.__bench.furthest, d.shapes.find((x) => x.id === arguments[0]).x - arguments[1]];`, ids[0], first[0]);
  return { frames, moved, cpu };
}

function report(label, { frames, moved, cpu }) {
  const script = frames.map((f) => f.events + f.callbacks);
  const events = frames.map((f) => f.events);
  const interval = frames.map((f) => f.interval);
  const n = Math.max(1, frames.length);
  const undo = moved[0] === null ? '' : `; ${moved[0]} undo records in all`;
  const back = moved[0] === null ? '' : ` and back within ${Math.abs(moved[2]).toFixed(2)} px`;
  console.log(`${label} (${frames.length} frames; moved ${moved[1].toFixed(0)} px${back}${undo}):`);
  console.log(`  main-thread time per frame:             ${fmt(frames.map((f) => f.main))}`);
  console.log(`    of which pointer events and frame callbacks (timed in the page): ${fmt(script)}`);
  console.log(`      of which the pointer events:        ${fmt(events)}`);
  console.log(`    of which the layers' drawing:         ${fmt(frames.map((f) => f.drawing || 0))}`);
  console.log(`  interval between frames:                ${fmt(interval)}`);
  // Processor time, not wall time: WebKit paints on threads of its own, beside the page's main thread.
  console.log(`  mean frame ${mean(interval).toFixed(1)} ms; processor time per frame: the page's main thread ${(cpu.main / n).toFixed(1)} ms,` +
    ` its other threads ${Math.max(0, (cpu.page - cpu.main) / n).toFixed(1)} ms, the application's process ${(cpu.app / n).toFixed(1)} ms,` +
    ` the X server ${(cpu.x / n).toFixed(1)} ms`);
  if (moved[1] < 100) console.log(`  the drag did not move the shape (${moved[1].toFixed(0)} px): these are no figures of a drag`);
  return {
    script: quantile(script, 0.5),
    events: quantile(events, 0.5),
    interval: quantile(interval, 0.5),
    main95: quantile(frames.map((f) => f.main), 0.95),
    interval95: quantile(interval, 0.95),
  };
}

/** A drag's figures, the drag tried again when a busy machine failed a step of it; null when it gave up. */
async function measuredDrag(s, what, ids, peer, procs) {
  try {
    return report(what, await retried(what, async () => {
      try {
        return await dragFrames(s, ids, peer, procs);
      } catch (error) {
        // The button is let go, so that the next try starts a drag of its own.
        await mouse(s, [release]).catch(() => undefined);
        await page(s, `window.__bench.recording = false;`).catch(() => undefined);
        // A peer's node left where the failed try took it would not be under the next press, which is found
        // on our canvas; ours are placed from the store, which the release wrote.
        await page(s, `const m = window.__bench; if (m.peerNode) { m.peerNode.position(m.peerStart); m.peerNode.getLayer().batchDraw(); }`).catch(() => undefined);
        throw error;
      }
    }));
  } catch (error) {
    console.log(`${what}: no figures (${String(error.message).split('\n')[0]})`);
    return null;
  }
}

/** The design's pictures at 600 dpi, each render a request of its own, with the driver's script limit raised. */
async function renders(s) {
  await allowLongScripts(s);
  for (const background of ['white', 'none']) {
    const times = [];
    let size = '';
    try {
      for (let i = 0; i < 5; i++) {
        const one = await retried(`renderLabelImage at 600 dpi, ${background} background`, () =>
          longAsync(s, `const [background, done] = arguments; (async () => {
            const a = performance.now(); const url = await window.__quorixTest.renderLabelImage({ dpi: 600, background });
            const time = performance.now() - a; const img = new Image(); await new Promise((r) => { img.onload = r; img.src = url; });
            done({ time, size: img.width + ' x ' + img.height });
          })();`, background));
        times.push(one.time);
        size = one.size;
      }
      console.log(`renderLabelImage 100 x 150 mm at 600 dpi, ${background} background (${size} px): ${fmt(times)}`);
    } catch (error) {
      console.log(`renderLabelImage 100 x 150 mm at 600 dpi, ${background} background: no figure (${String(error.message).split('\n')[0]})`);
    }
  }
}

const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();
console.log(`before: ${uptime()}`);
const summary = [];
await withApp('bench-canvas', async (s, { driver }) => {
  await openCanvas(s);
  await page(s, `t.label.set({ labelWidth: 100, labelHeight: 150, labelMargin: 2 }); t.label.changed({ width: 100, height: 150, margin: 2 });`);
  await page(s, INSTRUMENT);
  const procs = processes(driver);
  for (const [k, count] of counts.entries()) {
    const { shapes, single, group: members } = design(count);
    const refused = await loadShapes(s, shapes);
    if (refused) {
      console.log(`${count} shapes: ${refused}`);
      continue;
    }
    await page(s, `window.__bench.timeDrawing(t.stage().getLayers()[0]);`);
    console.log(`\n${count} shapes on the canvas, canvas scale ${await page(s, `return d.canvasScale;`)}, window ${await s.execute('return innerWidth + " x " + innerHeight')}, ${moves * 2} pointer moves a drag`);
    const one = await measuredDrag(s, `${count} shapes: drag of one shape`, [single], false, procs);
    const group = await measuredDrag(s, `${count} shapes: drag of a group of 20 shapes`, members, false, procs);

    await page(s, `d.clearSelection();`);
    await settle(s);
    const peers = [];
    for (const [dragLayer, what] of [[false, 'draws its whole layer every frame'], [true, 'moves the dragged node onto a layer of its own']]) {
      console.log(`peer stage (${what}): ${await page(s, PEER_STAGE, dragLayer)} nodes`);
      peers.push(await measuredDrag(s, `${count} shapes: peer that ${what}: drag of one node`, [single], true, procs));
      await page(s, `window.__peer.destroy(); document.getElementById('bench-peer').remove();`);
      await settle(s);
    }
    if (one && peers.every(Boolean)) {
      console.log(`frame interval p95, one shape / peer: ${peers.map((p) => (one.interval95 / p.interval95).toFixed(2)).join(' (whole layer), ')} (own drag layer)`);
      console.log(`main-thread time p95, group of 20: ${group ? group.main95.toFixed(1) : '-'} ms; one shape ${one.main95.toFixed(1)} ms; peers ${peers.map((p) => p.main95.toFixed(1)).join(', ')} ms`);
    }
    summary.push({ count, one, group, peers });
    if (k === 0) await renders(s);
  }
});

// How the drag's costs grow with the count, each beside the first count's.
if (summary.length > 1) {
  const [base] = summary;
  const row = (what, pick) => {
    const cells = summary.map((r) => {
      const v = pick(r);
      const b = pick(base);
      return v === undefined ? `${r.count}: -` : `${r.count}: ${v.toFixed(1)} ms${r === base || b === undefined ? '' : ` (${(v / b).toFixed(2)}x)`}`;
    });
    console.log(`${what.padEnd(58)} ${cells.join('; ')}`);
  };
  console.log(`\nmedians per frame by the number of shapes (the ratio to ${base.count}):`);
  row('drag of one shape: script (pointer events, frame callbacks)', (r) => r.one?.script);
  row('drag of one shape: pointer events', (r) => r.one?.events);
  row('drag of one shape: interval between frames', (r) => r.one?.interval);
  row('drag of a group of 20: script', (r) => r.group?.script);
  row('drag of a group of 20: pointer events', (r) => r.group?.events);
  row('peer drawing its whole layer: script', (r) => r.peers[0]?.script);
  row('peer with a layer of its own for the drag: script', (r) => r.peers[1]?.script);
}
console.log(`after: ${uptime()}`);
