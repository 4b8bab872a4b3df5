// From a click on Print to the job's bytes, in the real application, with the real pointer under a window
// manager:
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/print_click_bench.mjs [rounds]
//
// For a 60 x 30 mm and a 100 x 150 mm label of 500 shapes (a grid of seven kinds, a barcode, a QR code and a
// title), at 203, 300 and 600 dpi, as a ZPL job: the time from the click on the dialog's Print button (its
// preview drawn) to the moment the job's bytes reach the spooler, `rounds` times (3 by default). The
// spooler's `lp` is a stand-in that notes when it starts, the job's bytes written and handed over.
// Beside it, in the same run and from the same page, both ways of making the print picture and sending it:
// the program's 1-bit picture of the printer's dots, and the old way, a grey and colour RGBA picture that
// the native side thresholds; each timed from the start of the picture to its data URL in the page, and
// from there to the job's bytes at the spooler, with the size of the data URL.

import { chmodSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { withApp } from '../e2e/wd.mjs';
import { openCanvas, page, settle } from '../e2e/tests/canvas.helpers.mjs';
import { pageStill } from '../e2e/tests/frame.helpers.mjs';
import { xPointer } from '../e2e/tests/typing.helpers.mjs';
import { busyLabel } from './designs.mjs';
import { samples, uptime, windowManager } from './figures.mjs';

const rounds = Number(process.argv[2] ?? 3);
const LABELS = [
  [60, 30],
  [100, 150],
];
const DPIS = [203, 300, 600];

// The stand-ins: lpstat lists one queue; lp and lpr note when they start (the shell's own clock, no process
// started for it) and the size of the job they were handed.
const dir = mkdtempSync(join(tmpdir(), 'quorix-print-click-bench-'));
const bin = join(dir, 'bin');
mkdirSync(bin);
const STARTED = join(dir, 'started');
const standIn = `#!/bin/bash
t=$EPOCHREALTIME
case $(basename "$0") in
  lpstat) if [ "$1" = -d ]; then echo 'system default destination: Label'; else echo Label; fi; exit 0 ;;
esac
for last; do :; done
echo "$t $(stat -c %s "$last")" >> '${STARTED}'
`;
for (const tool of ['lp', 'lpr', 'lpstat']) {
  writeFileSync(join(bin, tool), standIn);
  chmodSync(join(bin, tool), 0o755);
}
/** When the last job reached the spooler (epoch milliseconds), and its size. */
function lastJob() {
  const [at, bytes] = readFileSync(STARTED, 'utf8').trim().split('\n').at(-1).split(' ');
  return { at: Number(at) * 1000, bytes: Number(bytes) };
}
const jobCount = () => {
  try {
    return readFileSync(STARTED, 'utf8').trim().split('\n').length;
  } catch {
    return 0;
  }
};

const centre = (s, script) => s.execute(`const el = ${script}; if (!el) return null; const r = el.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
const dialogButton = (text) => `[...document.querySelectorAll('[data-print-dialog] button')].find((b) => b.textContent.trim() === '${text}')`;

/** Chooses `label` in the dialog's drop-down number `index` with the pointer. */
async function choose(s, pointer, index, label) {
  pointer.click(await centre(s, `document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[${index}]`));
  const option = await s.waitFor(`const li = [...document.querySelectorAll('li[role="option"]')].find((o) => o.textContent === arguments[0]);
    if (!li) return null; const r = li.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, { args: [label] });
  pointer.click(option);
}

/** Opens the print dialog with the pointer and waits for its preview at `width` pixels. */
async function openDialog(s, pointer, width) {
  pointer.click(await centre(s, `document.querySelector('button[title="Print"]')`));
  await s.waitFor(`const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return (i?.complete && i.naturalWidth === arguments[0]) || null`, { args: [width], timeoutMs: 120000 });
  await pageStill(s);
}

/** One click on Print with the preview drawn: milliseconds from the click to the job at the spooler. */
async function clickToJob(s, pointer) {
  const jobs = jobCount();
  await s.execute(`window.__printClick = null;
    document.addEventListener('click', (e) => { if (e.target.closest('[data-print-dialog] button')?.textContent.trim() === 'Print') window.__printClick = Date.now(); }, { capture: true, once: true });`);
  pointer.click(await centre(s, dialogButton('Print')));
  await s.waitFor(`return !document.querySelector('[data-print-dialog]')`, { timeoutMs: 120000 });
  const clicked = await s.execute(`return window.__printClick`);
  if (jobCount() !== jobs + 1) throw new Error('the click did not print one job');
  await s.waitFor(`return !document.querySelector('.swal2-toast')`, { timeoutMs: 30000 });
  return lastJob().at - clicked;
}

/** Both ways from the page: the picture made, then sent at once as a ZPL job; milliseconds of each part and the data URL's size. */
async function fromPage(s, way, dpi, [w, h]) {
  const made = await s.executeAsync(`const [way, payload, done] = arguments; const t = window.__quorixTest;
    const start = Date.now();
    (async () => {
      const url = await (way === 'dots' ? t.renderPrintPicture(payload.dpi) : t.renderLabelImage({ dpi: payload.dpi, background: 'white' }));
      const made = Date.now();
      await window.webkit.messageHandlers.ipc.postMessage({ cmd: 'print_label_protocol', args: { payload: { ...payload, imageData: url } } });
      return { start, made, size: url.length };
    })().then(done, (e) => done({ error: String(e?.message ?? e) }));`, way,
    { printerName: 'Label', width: w, height: h, offsetX: 0, offsetY: 0, copies: 1, dpi, protocol: 'ZPL', rotate90: false, printDepth: 12 });
  if (made.error) throw new Error(made.error);
  return { picture: made.made - made.start, native: lastJob().at - made.made, size: made.size };
}

const kib = (xs) => `${(xs[0] / 1024).toFixed(0)} KiB`;
const wm = windowManager();
console.log(`before: ${uptime()}`);
try {
  await withApp('bench-print-click', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    console.log(`${rounds} rounds of each; a ZPL job; times in ms`);
    for (const [w, h] of LABELS) {
      await page(s, `t.label.set({ labelWidth: arguments[0], labelHeight: arguments[1], labelMargin: 0 }); t.label.changed({ width: arguments[0], height: arguments[1], margin: 0 });
        d.loadDesign([]); for (const [type, props] of arguments[2]) d.addShape(type, props); d.clearSelection();`, w, h, busyLabel(w, h));
      await settle(s);
      const shapes = await page(s, `return d.shapes.length`);
      for (const dpi of DPIS) {
        const width = Math.round((w / 25.4) * dpi);
        await openDialog(s, pointer, Math.round((w / 25.4) * (await page(s, `return JSON.parse(localStorage.getItem('printSettings')).dpi`))));
        await choose(s, pointer, 1, 'ZPL Protocol');
        await choose(s, pointer, 2, String(dpi));
        await s.waitFor(`const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return (i?.complete && i.naturalWidth === arguments[0]) || null`, { args: [width], timeoutMs: 120000 });
        const clicks = [];
        for (let i = 0; i < rounds; i++) {
          if (i > 0) await openDialog(s, pointer, width);
          clicks.push(await clickToJob(s, pointer));
        }
        const dots = [];
        const grey = [];
        for (let i = 0; i < rounds; i++) {
          dots.push(await fromPage(s, 'dots', dpi, [w, h]));
          grey.push(await fromPage(s, 'grey', dpi, [w, h]));
        }
        const part = (xs, key) => samples(xs.map((x) => x[key]));
        const whole = (xs) => samples(xs.map((x) => x.picture + x.native));
        console.log(`${w} x ${h} mm, ${shapes} shapes, ${dpi} dpi (${width} x ${Math.round((h / 25.4) * dpi)} dots):`);
        console.log(`  click on Print -> job's bytes at the spooler (preview drawn): ${samples(clicks)}`);
        console.log(`  from the page, 1-bit dots picture: picture ${part(dots, 'picture')}; data URL -> job ${part(dots, 'native')}; both ${whole(dots)}; ${kib(dots.map((x) => x.size))}`);
        console.log(`  old way, RGBA picture:             picture ${part(grey, 'picture')}; data URL -> job ${part(grey, 'native')}; both ${whole(grey)}; ${kib(grey.map((x) => x.size))}`);
      }
    }
  }, { env: { PATH: `${bin}:${process.env.PATH}` } });
} finally {
  wm?.kill();
}
console.log(`after: ${uptime()}`);
