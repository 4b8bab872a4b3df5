// The print dialog of the real application with a label of 500 shapes, driven through WebKitWebDriver
// against a private CUPS server:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/print_dialog_bench.mjs [openings]
//
// For a 60 x 30 mm label at 203 dpi and a 100 x 150 mm one at 600 dpi, each of 500 shapes, and each opening
// (a real pointer click on the title bar's Print button, one shape moved since the last one, so that the
// preview is drawn anew; 5 openings by default), timed in the page from the click
// event: to the first painted frame that shows the dialog, to the frame that shows its printer list filled
// in, and to the frame that shows its preview; and the longest the page was held meanwhile, by a task of
// its own or by the engine's drawing of a frame (a probe that turns between every two tasks, from the
// click to the preview painted), apart for tasks of the page and for frames (their callbacks and the
// engine's style, layout and painting), by the clock and by the main thread's own processor time within
// the hold as the kernel counts it, beside its time waiting for a processor (the machine is shared). Its peers, in the same run: the export dialog opened the same way (a
// dialog of the same kind without a preview), the old way of drawing the preview, the label's RGBA picture
// in one piece, with the longest hold while it is drawn, and the printer list's command alone from the page.
// Each label's 500 shapes are checked to be on the canvas before its openings. A step that a busy machine
// fails is tried again (an opening from its start, the dialog closed first), and one given up on says so.

import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { sleep, withApp } from '../e2e/wd.mjs';
import { clickButtonWithText, pageStill } from '../e2e/tests/frame.helpers.mjs';
import { mouse, moveTo, openCanvas, page, press, release, settle } from '../e2e/tests/canvas.helpers.mjs';
import { busyLabel } from './designs.mjs';
import { HELD_PROBE, longestHolds, quantile, uptime } from './figures.mjs';
import { processes, withScheduleSamples } from './pageThreads.mjs';
import { allowLongScripts, longAsync, retried, waitOnCanvas } from './steps.mjs';

const openings = Number(process.argv[2] ?? 5);
const SERVER = join(resolve(import.meta.dirname, '..'), 'scripts', 'cups-test-server.sh');
const LABELS = [
  { width: 60, height: 30, dpi: 203 },
  { width: 100, height: 150, dpi: 600 },
];
const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(0)} ms, p95 ${quantile(xs, 0.95).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(', ')})`;

// Resolves with [click -> dialog painted, click -> list painted, click -> preview painted, longest hold]
// (list and preview 0 for a dialog without them).
const WATCH = `
  const [button, dialog] = arguments;
  ${HELD_PROBE}
  let done;
  window.__dialogBench = new Promise((resolve) => (done = resolve));
  let clicked = null;
  const painted = (then) => requestAnimationFrame(() => { const c = new MessageChannel(); c.port1.onmessage = () => then(performance.now()); c.port2.postMessage(0); });
  document.addEventListener('click', (e) => { if (e.target.closest(button)) { clicked = performance.now(); window.__held.start(); } }, { capture: true, once: true });
  const printDialog = dialog === '[data-print-dialog]';
  const figures = [null, printDialog ? null : 0, printDialog ? null : 0];
  const at = (k) => (t) => { figures[k] = t - clicked; finish(); };
  // Seen as soon as the page changes; the figure is the frame that paints the change.
  const check = () => {
    const shown = document.querySelector(dialog);
    if (clicked === null || !shown) return;
    if (figures[0] === null) { figures[0] = 'pending'; painted(at(0)); }
    const field = shown.querySelector('button[aria-haspopup="listbox"]')?.textContent ?? '';
    if (figures[1] === null && field !== '' && field !== 'Loading printers…') { figures[1] = 'pending'; painted(at(1)); }
    const preview = shown.querySelector('img[alt="preview"]');
    if (figures[2] === null && preview) { figures[2] = 'pending'; preview.decode().then(() => painted(at(2)), () => painted(at(2))); }
  };
  const watcher = new MutationObserver(check);
  watcher.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
  const finish = () => { if (figures.slice(0, 3).every((f) => typeof f === 'number')) { watcher.disconnect(); done([...figures.slice(0, 3), window.__held.stop()]); } };
  // What an opening that never finished got to, for the bench to say.
  window.__dialogBenchSeen = () => ({ clicked: clicked !== null, dialog: !!document.querySelector(dialog), figures: figures.slice(0, 3) });`;

/** How long an opening may take before it counts as failed and is made again: a busy machine takes seconds. */
const OPENING_LIMIT_MS = 60000;

async function openAndTime(s, procs, button, dialog) {
  const centre = await s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, button);
  await s.execute(WATCH, button, dialog);
  const { result: figures, samples } = await withScheduleSamples(procs, async () => {
    await mouse(s, [moveTo(...centre), press, release]);
    return longAsync(s, `const [limit, done] = arguments; setTimeout(() => done(null), limit); window.__dialogBench.then(done);`, OPENING_LIMIT_MS);
  });
  if (figures === null) {
    const seen = await s.execute(`return window.__dialogBenchSeen();`);
    // Counted as a step a busy machine failed: the opening is made again, and giving up on it says so.
    throw Object.assign(new Error(`the opening did not finish within ${OPENING_LIMIT_MS / 1000} s: ${JSON.stringify(seen)}`), { busyMachine: true });
  }
  figures[3] = longestHolds(figures[3], samples);
  await clickButtonWithText(s, 'Cancel', dialog);
  await s.waitFor(`return !document.querySelector(arguments[0])`, { args: [dialog] });
  await settle(s);
  await pageStill(s);
  return figures;
}

/** The old way of drawing the preview, the RGBA picture in one piece, from the page: its time and the longest hold meanwhile. */
const OLD_PREVIEW = `const [dpi, done] = arguments;
  ${HELD_PROBE}
  window.__held.start();
  const a = performance.now();
  window.__quorixTest.renderLabelImage({ dpi, background: 'white' }).then(() => {
    const took = performance.now() - a;
    requestAnimationFrame(() => setTimeout(() => done([took, window.__held.stop()]), 0));
  });`;

async function oldPreview(s, procs, dpi) {
  const { result, samples } = await withScheduleSamples(procs, () => longAsync(s, OLD_PREVIEW, dpi));
  return [result[0], longestHolds(result[1], samples)];
}

/**
 * An opening timed, made again when a busy machine failed a step of it; the dialog of a failed try is
 * closed first, so that the next try opens it afresh.
 */
function timedOpening(s, procs, button, dialog) {
  return retried(`an opening of ${dialog}`, async () => {
    try {
      return await openAndTime(s, procs, button, dialog);
    } catch (error) {
      await retried(`closing ${dialog} after a failed try`, async () => {
        if (await s.execute(`return !!document.querySelector(arguments[0])`, dialog)) await clickButtonWithText(s, 'Cancel', dialog);
        await s.waitFor(`return !document.querySelector(arguments[0])`, { args: [dialog] });
      }).catch(() => undefined);
      throw error;
    }
  });
}

/** The longest holds of several openings, of one kind: by the clock, with the main thread's own share of it, and by that share alone. */
const holdsOf = (hs, kind) => {
  const of = hs.map((h) => h[kind]);
  return `${fmt(of.map((h) => h.clock))} by the clock, of which the page's own processor time ${fmt(of.map((h) => h.clockCpu))} ` +
    `and waiting for a processor ${fmt(of.map((h) => h.clockWait))}; by its own processor time ${fmt(of.map((h) => h.cpu))}`;
};
const holdsText = (hs) => `\n      the longest task: ${holdsOf(hs, 'task')}\n      the longest frame: ${holdsOf(hs, 'frame')}`;

/** Closes the alert that says unsaved changes were brought back, once the page shows it (within 2 s of loading, or not at all). */
async function dismissRecovered(s) {
  const end = Date.now() + 2000;
  while (Date.now() < end) {
    const shown = await s.execute(`const p = document.querySelector('.swal2-popup:not(.swal2-toast)');
      if (!p || !/recovered/i.test(p.textContent)) return false; p.querySelector('.swal2-confirm').click(); return true;`);
    if (shown) {
      console.log('  (the page brought back the last label\'s design after loading again; its alert was closed)');
      await s.waitFor(`return !document.querySelector('.swal2-popup:not(.swal2-toast)')`);
      return;
    }
    await sleep(100);
  }
}

const dir = mkdtempSync(join(tmpdir(), 'quorix-bench-print-dialog-'));
chmodSync(dir, 0o755);
execFileSync(SERVER, ['start', dir], { stdio: 'inherit' });
console.log(`before: ${uptime()}`);
try {
  await withApp('bench-print-dialog', async (s, { driver }) => {
    await openCanvas(s);
    await allowLongScripts(s);
    const procs = processes(driver);
    console.log(`${openings} openings of each dialog`);
    for (const { width, height, dpi } of LABELS) {
      // The stored resolution is read when the editor mounts the dialog: the page is loaded again with it.
      // The page loaded again brings back the last label's design, unsaved, and says so in an alert, which
      // would take the first click on Print: it is closed.
      await s.execute(`localStorage.setItem('printSettings', JSON.stringify({ ...JSON.parse(localStorage.getItem('printSettings')), dpi: arguments[0] }));
        window.__reloading = true; location.reload();`, dpi);
      await s.waitFor(`return !window.__reloading`, { timeoutMs: 60000 });
      await openCanvas(s);
      await allowLongScripts(s);
      await dismissRecovered(s);
      const design = busyLabel(width, height);
      await page(s, `t.label.set({ labelWidth: arguments[0], labelHeight: arguments[1], labelMargin: 0 }); t.label.changed({ width: arguments[0], height: arguments[1], margin: 0 });
        d.loadDesign([]); for (const [type, props] of arguments[2]) d.addShape(type, props); d.clearSelection();`, width, height, design);
      await waitOnCanvas(s, design.length);
      await pageStill(s);
      const shapes = design.length;
      const print = { painted: [], listed: [], preview: [], held: [] };
      const exported = { painted: [], held: [] };
      const old = { took: [], held: [] };
      for (let i = 0; i < openings; i++) {
        // A change since the last opening, so that each opening draws its preview.
        await page(s, `d.updateShapes([{ id: 's0', props: { x: 10 + (arguments[0] % 2) } }]);`, i);
        await settle(s);
        const [p, l, v, h] = await timedOpening(s, procs, 'button[title="Print"]', '[data-print-dialog]');
        print.painted.push(p);
        print.listed.push(l);
        print.preview.push(v);
        print.held.push(h);
        const [e, , , eh] = await timedOpening(s, procs, 'button[title="Export"]', '[data-export-dialog]');
        exported.painted.push(e);
        exported.held.push(eh);
        const [took, held] = await retried(`the old preview at ${dpi} dpi`, () => oldPreview(s, procs, dpi));
        old.took.push(took);
        old.held.push(held);
        await settle(s);
      }
      console.log(`${width} x ${height} mm, ${shapes} shapes, ${dpi} dpi:`);
      console.log(`  print dialog: click -> painted:                  ${fmt(print.painted)}`);
      console.log(`  print dialog: click -> painted with its printers: ${fmt(print.listed)}`);
      console.log(`  print dialog: click -> preview painted:          ${fmt(print.preview)}`);
      console.log(`  print dialog, click to preview painted: ${holdsText(print.held)}`);
      console.log(`    peer: export dialog, click -> painted: ${fmt(exported.painted)}; ${holdsText(exported.held)}`);
      console.log(`    peer: old preview, the RGBA picture in one piece: ${fmt(old.took)}; ${holdsText(old.held)}`);
    }
    const alone = await retried('list_printers alone', () => s.executeAsync(`const done = arguments[0]; (async () => {
      const out = [];
      for (let i = 0; i < 7; i++) { const a = performance.now(); await window.webkit.messageHandlers.ipc.postMessage({ cmd: 'list_printers' }); out.push(performance.now() - a); }
      done(out);
    })();`));
    console.log(`peer: list_printers alone, from the page:      ${fmt(alone)}`);
  }, { env: { CUPS_SERVER: join(dir, 'run', 'cups.sock') } });
} finally {
  console.log(`after: ${uptime()}`);
  execFileSync(SERVER, ['stop', dir], { stdio: 'inherit' });
}
