// The print dialog of the real application, driven through WebKitWebDriver against a private CUPS server:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/print_dialog_bench.mjs [openings]
//
// For each opening (a real pointer click on the title bar's Print button): the time from the click to the
// first painted frame that shows the dialog, and to the painted frame that shows its printer list filled
// in, both timed in the page from the click event. Its peers, in the same run: the export dialog opened the
// same way (a dialog of the same kind that asks the spooler nothing), and the printer list's command alone
// from the page (the three lpstat calls and the bridge).

import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { withApp } from '../e2e/wd.mjs';
import { clickButtonWithText } from '../e2e/tests/frame.helpers.mjs';
import { mouse, moveTo, openCanvas, page, press, release, settle } from '../e2e/tests/canvas.helpers.mjs';

const openings = Number(process.argv[2] ?? 7);
const SERVER = join(resolve(import.meta.dirname, '..'), 'scripts', 'cups-test-server.sh');
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.floor(q * (s.length - 1) + 0.5))] : NaN;
};
const fmt = (xs) => `median ${quantile(xs, 0.5).toFixed(0)} ms, p95 ${quantile(xs, 0.95).toFixed(0)} ms (${xs.map((x) => x.toFixed(0)).join(', ')})`;
const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();

// Resolves with [click -> dialog painted, click -> list painted] (the second null for a dialog without one).
const WATCH = `
  const [button, dialog] = arguments;
  let done;
  window.__dialogBench = new Promise((resolve) => (done = resolve));
  let clicked = null;
  const painted = (then) => requestAnimationFrame(() => { const c = new MessageChannel(); c.port1.onmessage = () => then(performance.now()); c.port2.postMessage(0); });
  document.addEventListener('click', (e) => { if (e.target.closest(button)) clicked = performance.now(); }, { capture: true, once: true });
  const figures = [null, null];
  // Seen as soon as the page changes (a frame later would be too late: the preview drawn after the first
  // paint would delay that frame); the figure is the frame that paints the change.
  const check = () => {
    const shown = document.querySelector(dialog);
    if (clicked !== null && shown && figures[0] === null) { figures[0] = 'pending'; painted((t) => { figures[0] = t - clicked; finish(); }); }
    const field = shown?.querySelector('button[aria-haspopup="listbox"]')?.textContent ?? '';
    const listed = dialog !== '[data-print-dialog]' || (field !== '' && field !== 'Loading printers…');
    if (shown && listed && figures[1] === null) { figures[1] = 'pending'; painted((t) => { figures[1] = t - clicked; finish(); }); }
  };
  const watcher = new MutationObserver(check);
  watcher.observe(document.body, { childList: true, subtree: true, characterData: true });
  const finish = () => { if (typeof figures[0] === 'number' && typeof figures[1] === 'number') { watcher.disconnect(); done(figures); } };`;

async function openAndTime(s, button, dialog) {
  const centre = await s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, button);
  await s.execute(WATCH, button, dialog);
  await mouse(s, [moveTo(...centre), press, release]);
  const figures = await s.executeAsync(`const done = arguments[0]; window.__dialogBench.then(done);`);
  await clickButtonWithText(s, 'Cancel', dialog);
  await s.waitFor(`return !document.querySelector(arguments[0])`, { args: [dialog] });
  await settle(s);
  return figures;
}

const dir = mkdtempSync(join(tmpdir(), 'quorix-bench-print-dialog-'));
chmodSync(dir, 0o755);
execFileSync(SERVER, ['start', dir], { stdio: 'inherit' });
console.log(`before: ${uptime()}`);
try {
  await withApp('bench-print-dialog', async (s) => {
    await openCanvas(s);
    // A label of a few shapes, as the preview draws it.
    await page(s, `for (let i = 0; i < 12; i++) d.addShape(i % 3 ? 'rectangle' : 'text', { x: 20 + (i % 6) * 34, y: 30 + Math.floor(i / 6) * 40, width: 28, height: 20, text: 'T' + i });
      d.addShape('barcode', { x: 120, y: 90, width: 120, height: 30, text: '123456789012', format: 'CODE128' }); d.clearSelection();`);
    await settle(s);
    const print = { painted: [], listed: [] };
    const exported = [];
    for (let i = 0; i < openings; i++) {
      const [p, l] = await openAndTime(s, 'button[title="Print"]', '[data-print-dialog]');
      print.painted.push(p);
      print.listed.push(l);
      exported.push((await openAndTime(s, 'button[title="Export"]', '[data-export-dialog]'))[0]);
    }
    const alone = await s.executeAsync(`const done = arguments[0]; (async () => {
      const out = [];
      for (let i = 0; i < 7; i++) { const a = performance.now(); await window.webkit.messageHandlers.ipc.postMessage({ cmd: 'list_printers' }); out.push(performance.now() - a); }
      done(out);
    })();`);
    console.log(`${openings} openings of each dialog`);
    console.log(`print dialog: click -> painted:                  ${fmt(print.painted)}`);
    console.log(`print dialog: click -> painted with its printers: ${fmt(print.listed)}`);
    console.log(`  peer: export dialog, click -> painted:         ${fmt(exported)}`);
    console.log(`  peer: list_printers alone, from the page:      ${fmt(alone)}`);
  }, { env: { CUPS_SERVER: join(dir, 'run', 'cups.sock') } });
} finally {
  console.log(`after: ${uptime()}`);
  execFileSync(SERVER, ['stop', dir], { stdio: 'inherit' });
}
