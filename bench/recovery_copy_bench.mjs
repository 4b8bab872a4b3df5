// The recovery copy's cost in the real application, driven through WebKitWebDriver with real X input:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/recovery_copy_bench.mjs [counts] [rounds]
//
// For each count of shapes (default 500,2500,10000, laid out over a 200 x 200 mm label), `rounds` times
// (default 5): the copy made in the page (the save's own gathering of the design, and the copy's text),
// its handing to the shell (the page's part of the message), and its round trip until the shell has
// written it to disk; the application's main thread's processor time for one copy, beside a command that
// carries nothing. Peer: the same shapes serialised bare (JSON.stringify of the store's shapes).
// Then, with the largest count: a drag of one shape by real pointer moves there and back, and a line
// typed with real keys at 30 ms a key into a text's in-place editor with a click away, each with the copy
// kept as the editor keeps it, and, the peer, with the copy paused; per frame the page's main-thread time
// (the kernel's count for the web process's main thread, laid against the page's frames) and the interval
// between frames, and how many copies reached the disk during the gesture and after it.

import { execFileSync } from 'node:child_process';
import { readFileSync, watch } from 'node:fs';
import { join } from 'node:path';
import { withApp } from '../e2e/wd.mjs';
import { mouse, moveTo, openCanvas, page, path, press, release, settle, toScreen } from '../e2e/tests/canvas.helpers.mjs';
import { doubleClick, LINE, xPointer } from '../e2e/tests/typing.helpers.mjs';
import { mean, median, quantile, uptime, windowManager } from './figures.mjs';
import { countAt, processes, sampled } from './pageThreads.mjs';

const counts = (process.argv[2] ?? '500,2500,10000').split(',').map(Number);
const rounds = Number(process.argv[3] ?? 5);
const MM = 3.779528;
const KINDS = ['rectangle', 'text', 'circle', 'line'];
const MOVES = 120;
const MOVES_PER_REQUEST = 40;
const fmt = (xs) => `median ${median(xs).toFixed(1)} ms, p95 ${quantile(xs, 0.95).toFixed(1)} ms`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
/** In canvas pixels, in the band below the shapes: the text typed into, the shape dragged, a click away. */
const GESTURE_POINTS = { typed: [200, 690], dragged: [500, 690], away: [380, 735] };

/**
 * `n` shapes of four kinds in rows and columns over the upper 160 mm of a 200 x 200 mm label; ids s0 …; the
 * band below is left for the gestures (`GESTURE_POINTS`).
 */
function design(n) {
  const columns = Math.ceil(Math.sqrt(n));
  const rows = Math.ceil(n / columns);
  const [across, down] = [(200 * MM - 20) / columns, (160 * MM - 20) / rows];
  return Array.from({ length: n }, (_, i) => ({
    id: `s${i}`,
    name: `S ${i}`,
    type: KINDS[i % KINDS.length],
    x: 10 + (i % columns) * across,
    y: 10 + Math.floor(i / columns) * down,
    width: 14,
    height: 8,
    ...(KINDS[i % KINDS.length] === 'text' ? { text: `T${i}`, fontSize: 5 } : {}),
  }));
}

/** The application's main thread's processor time, nanoseconds. */
const appMainNs = (app) => Number(readFileSync(`/proc/${app}/task/${app}/schedstat`, 'utf8').split(' ')[0]);

/** One copy made and handed over from the page, as the keeper does it, timed in the page. */
const ONE_COPY = `const done = arguments[0]; (async () => {
  const ipc = window.webkit.messageHandlers.ipc;
  let a = performance.now();
  const copy = window.__quorixRecovery.copyText();
  const made = performance.now() - a;
  a = performance.now();
  const answered = ipc.postMessage({ cmd: 'keep_recovery_copy', args: copy });
  const handed = performance.now() - a;
  await answered;
  const kept = performance.now() - a;
  a = performance.now();
  const bare = JSON.stringify(window.__quorixTest.design.getState().shapes).length;
  const peer = performance.now() - a;
  done({ made, handed, kept, peer, bytes: new TextEncoder().encode(copy).length, bare });
})();`;

// Frames of the page while a gesture runs: each frame's start, for laying the main thread's count against.
const FRAMES = `
  if (!window.__frames) {
    const f = window.__frames = { recording: false, ts: [] };
    const tick = (ts) => { if (f.recording) f.ts.push(ts); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  }`;

/** Settles once a copy has reached the disk (or at once, when none is to come). */
function copyWritten(folder, coming) {
  if (!coming) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      watcher.close();
      reject(new Error('no copy was written'));
    }, 60_000);
    const watcher = watch(folder, (event, name) => {
      if (event !== 'rename' || !/^recovery-[0-9a-f]{16}\.json$/.test(name ?? '')) return;
      clearTimeout(timer);
      watcher.close();
      resolve();
    });
  });
}

/** Per-frame main-thread time and interval of a gesture, and the copies written during it and after it. */
async function gesture(s, procs, folder, run) {
  const written = [];
  const watcher = watch(folder, (event, name) => {
    if (event === 'rename' && /^recovery-[0-9a-f]{16}\.json$/.test(name ?? '')) written.push(Date.now());
  });
  try {
    await s.execute(`window.__frames.ts = []; window.__frames.recording = true;`);
    const began = Date.now();
    const samples = await sampled(procs, run);
    const ended = Date.now();
    const [origin, ts] = await s.execute(`window.__frames.recording = false; return [performance.timeOrigin, window.__frames.ts];`);
    await sleep(4000);
    const main = [];
    const interval = [];
    for (let i = 1; i < ts.length; i++) {
      interval.push(ts[i] - ts[i - 1]);
      main.push((countAt(samples, origin + ts[i]) - countAt(samples, origin + ts[i - 1])) / 1e6);
    }
    const during = written.filter((t) => t >= began && t <= ended).length;
    return { main, interval, during, after: written.length - during, seconds: (ended - began) / 1000 };
  } finally {
    watcher.close();
  }
}

function report(label, g) {
  console.log(`  ${label} (${g.main.length} frames in ${g.seconds.toFixed(1)} s; copies written during it ${g.during}, in the 4 s after it ${g.after}):`);
  console.log(`    main-thread time per frame: ${fmt(g.main)}; interval between frames: ${fmt(g.interval)}; mean interval ${mean(g.interval).toFixed(1)} ms`);
}

const wm = windowManager();
console.log(`before: ${uptime()}`);
try {
  await withApp('bench-recovery-copy', async (s, { driver, home }) => {
    await openCanvas(s);
    const procs = processes(driver);
    const folder = join(home.root, '.local', 'state', 'quorix');
    await page(s, `t.label.set({ labelWidth: 200, labelHeight: 200, labelMargin: 0 }); t.label.changed({ width: 200, height: 200, margin: 0 });`);
    for (const n of counts) {
      await page(s, `d.loadDesign(arguments[0]); d.clearSelection();`, design(n));
      await settle(s);
      const runs = [];
      for (let r = 0; r < rounds; r++) {
        const before = appMainNs(procs.app);
        const timed = await s.executeAsync(ONE_COPY);
        timed.app = (appMainNs(procs.app) - before) / 1e6;
        const idle = appMainNs(procs.app);
        await s.invoke('get_platform_info');
        timed.appIdle = (appMainNs(procs.app) - idle) / 1e6;
        runs.push(timed);
      }
      const of = (key) => runs.map((x) => x[key]);
      console.log(`${n} shapes, a copy of ${(runs[0].bytes / 1e6).toFixed(2)} MB (the bare shapes ${(runs[0].bare / 1e6).toFixed(2)} MB), ${rounds} copies:`);
      console.log(`  made in the page (the save's gathering and the copy's text): ${fmt(of('made'))}; peer, the shapes serialised bare: ${fmt(of('peer'))}`);
      console.log(`  handed to the shell (the page's part of the message): ${fmt(of('handed'))}; until written to disk and answered: ${fmt(of('kept'))}`);
      console.log(`  the application's main thread per copy: ${fmt(of('app'))}; per call of a command that carries nothing: ${fmt(of('appIdle'))}`);
    }

    // Gestures among the largest count, with the copy kept and with it paused, alternately.
    const n = counts[counts.length - 1];
    await page(s, `d.loadDesign(arguments[0]); d.clearSelection();`, design(n));
    await settle(s);
    await s.execute(FRAMES);
    const [typed, dragged] = [GESTURE_POINTS.typed, GESTURE_POINTS.dragged];
    await page(s, `d.addShape('text', { id: 'typed', x: arguments[0][0], y: arguments[0][1], width: 200, height: 30, fontSize: 24, text: 'Address here' });
      d.addShape('rectangle', { id: 'dragged', x: arguments[1][0], y: arguments[1][1], width: 60, height: 40 }); d.clearSelection();`, typed, dragged);
    await settle(s);
    const pointer = await xPointer(s);
    const results = { kept: { drag: [], typing: [] }, paused: { drag: [], typing: [] } };
    for (const mode of ['kept', 'paused', 'kept', 'paused']) {
      await s.execute(mode === 'kept' ? `window.__quorixRecovery.resume()` : `window.__quorixRecovery.pause()`);
      // A change first, so that the design has a copy to keep, and its copy written (when kept) before the
      // gesture begins: what is written during the gesture fell due in it.
      const nudged = copyWritten(folder, mode === 'kept');
      await page(s, `d.updateShapes([{ id: 's3', props: { x: d.shapes.find((x) => x.id === 's3').x + 1 } }]);`);
      await nudged;
      await settle(s);
      const at = await page(s, `const sh = d.shapes.find((x) => x.id === 'dragged'); return [sh.x, sh.y];`);
      const from = await toScreen(s, ...at);
      const to = [from[0] + 200, from[1] - 60];
      await page(s, `d.clearSelection(); d.selectShape('dragged');`);
      await settle(s);
      results[mode].drag.push(await gesture(s, procs, folder, async () => {
        await mouse(s, [moveTo(...from), press]);
        const actions = [...path(from, to, MOVES, 16), ...path(to, from, MOVES, 16)];
        for (let i = 0; i < actions.length; i += MOVES_PER_REQUEST) await mouse(s, actions.slice(i, i + MOVES_PER_REQUEST));
        await mouse(s, [release]);
      }));
      const away = await toScreen(s, ...GESTURE_POINTS.away);
      await page(s, `d.updateShapes([{ id: 'typed', props: { text: 'Address here' } }]); d.clearSelection();`);
      await settle(s);
      await doubleClick(s, pointer, await toScreen(s, ...typed));
      await s.execute(`document.activeElement.select?.()`);
      results[mode].typing.push(await gesture(s, procs, folder, async () => {
        execFileSync('xdotool', ['type', '--delay', '30', LINE]);
        pointer.click(away);
        await s.waitFor(`return window.__quorixTest.design.getState().shapes.find((x) => x.id === 'typed').text.endsWith(arguments[0])`, { args: [LINE], timeoutMs: 120_000 });
      }));
    }
    console.log(`gestures among ${n} shapes:`);
    for (const mode of ['kept', 'paused']) {
      for (const kind of ['drag', 'typing']) {
        results[mode][kind].forEach((g, i) => report(`${kind === 'drag' ? `a drag of one shape, ${MOVES * 2} pointer moves` : `"${LINE}" typed and a click away`}, copy ${mode === 'kept' ? 'kept' : 'paused (peer)'}, round ${i + 1}`, g));
      }
    }
    for (const kind of ['drag', 'typing']) {
      const p95 = (mode, key) => quantile(results[mode][kind].flatMap((g) => g[key]), 0.95);
      console.log(`${kind}: p95 main-thread time per frame kept / paused ${p95('kept', 'main').toFixed(1)} / ${p95('paused', 'main').toFixed(1)} ms; p95 interval ${p95('kept', 'interval').toFixed(1)} / ${p95('paused', 'interval').toFixed(1)} ms`);
    }
  });
} finally {
  wm?.kill();
}
console.log(`after: ${uptime()}`);
