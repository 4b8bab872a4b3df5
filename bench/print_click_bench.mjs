// From a click on Print to the job's bytes at the printer, in the real application, with the real pointer
// under a window manager, against a private CUPS server whose queues' device is the capture backend of
// scripts/cups-test-server.sh: the clock stops when the device has written the job's last byte (the time
// the capture file was last written), as a printer behind the queue would have it.
//
//   xvfb-run -a -s "-screen 0 1400x900x24" node bench/print_click_bench.mjs [rounds]
//
// For a 60 x 30 mm and a 100 x 150 mm label of 500 shapes (a grid of seven kinds, a barcode, a QR code and a
// title), `rounds` times each (3 by default):
// - raw queue, a ZPL job, at 203, 300 and 600 dpi: the click on the dialog's Print with its preview drawn,
//   and "print at once", the click on Print in a dialog opened the moment before (the design moved by a
//   pixel first, so the dialog has no picture of it; Print clicked as soon as it is enabled; the rounds
//   whose preview was shown by the click are counted); beside them, from the same page, the program's 1-bit
//   picture (drawn in one piece, as when Print waits for it) and the old RGBA one, each made and sent
//   (picture, data URL to job, size);
// - system printing to a queue with CUPS's own ZPL label driver set to the label's resolution, at 203 and
//   300 dpi: the click on Print (preview drawn) to the driver's output at the device, with the time the
//   dialog took to close; beside it the route by hand: the label's exported picture (made in the page, its
//   resolution stated as the export states it) handed to `lpr` with the same options, from the start of
//   the picture to the driver's output at the device, and the ratio of the two.

import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { crc32 } from 'node:zlib';
import { withApp } from '../e2e/wd.mjs';
import { openCanvas, page, settle } from '../e2e/tests/canvas.helpers.mjs';
import { pageStill } from '../e2e/tests/frame.helpers.mjs';
import { xPointer } from '../e2e/tests/typing.helpers.mjs';
import { busyLabel } from './designs.mjs';
import { median, samples, uptime, windowManager } from './figures.mjs';

const rounds = Number(process.argv[2] ?? 3);
const LABELS = [
  [60, 30],
  [100, 150],
];
const RAW_DPIS = [203, 300, 600];
const DRIVER_DPIS = [203, 300];
const RAW = 'Label_Raw';
const driverQueue = (dpi) => `Label_ZPL_${dpi}`;

const SERVER = join(resolve(import.meta.dirname, '..'), 'scripts', 'cups-test-server.sh');
const dir = mkdtempSync(join(tmpdir(), 'quorix-print-click-bench-'));
chmodSync(dir, 0o755);
const server = join(dir, 'cups');
const cupsEnv = { ...process.env, CUPS_SERVER: join(server, 'run', 'cups.sock'), HOME: join(server, 'client'), CUPS_SERVERROOT: join(server, 'client') };
execFileSync(SERVER, ['start', server], { stdio: 'inherit' });
execFileSync(SERVER, ['add-queue', server, RAW], { stdio: 'inherit' });
for (const dpi of DRIVER_DPIS) execFileSync(SERVER, ['add-queue', server, driverQueue(dpi), 'drv:///sample.drv/zebra.ppd', `Resolution=${dpi}dpi`], { stdio: 'inherit' });

const jobsOf = (queue) => readdirSync(join(server, 'out', queue)).filter((f) => f.endsWith('.prn'));
/** When the device wrote the last byte of the queue's job that is not among `before` (epoch ms), once it has. */
async function arrival(queue, before, timeoutMs = 120000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const fresh = jobsOf(queue).filter((f) => !before.includes(f));
    if (fresh.length > 1) throw new Error(`${fresh.length} jobs reached ${queue} where one was sent`);
    if (fresh.length === 1) return Number(statSync(join(server, 'out', queue, fresh[0]), { bigint: true }).mtimeNs) / 1e6;
    if (Date.now() > end) throw new Error(`no job reached ${queue}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

const centre = (s, script) => s.execute(`const el = ${script}; if (!el) return null; const r = el.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
const dialogButton = (text) => `[...document.querySelectorAll('[data-print-dialog] button')].find((b) => b.textContent.trim() === '${text}')`;
const previewAt = (width) => ({ script: `const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return (i?.complete && i.naturalWidth === arguments[0]) || null`, args: [width] });

/** Chooses `label` in the dialog's drop-down number `index` with the pointer. */
async function choose(s, pointer, index, label) {
  pointer.click(await centre(s, `document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[${index}]`));
  const option = await s.waitFor(`const li = [...document.querySelectorAll('li[role="option"]')].find((o) => o.textContent === arguments[0]);
    if (!li) return null; const r = li.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, { args: [label] });
  pointer.click(option);
}

/** Opens the print dialog with the pointer; with `width`, waits for its preview at that many pixels. */
async function openDialog(s, pointer, width) {
  pointer.click(await centre(s, `document.querySelector('button[title="Print"]')`));
  await s.waitFor(`return !!${dialogButton('Print')}`);
  if (width === undefined) return;
  const { script, args } = previewAt(width);
  await s.waitFor(script, { args, timeoutMs: 120000 });
  await pageStill(s);
}

/**
 * The design made new by a pixel's move of its last shape, there and back on alternate rounds: the dialog
 * keeps the picture it drew while the design is the same, and print at once is timed with none drawn yet.
 */
async function freshDesign(s, round) {
  await page(s, `const last = d.shapes[d.shapes.length - 1]; d.updateShapes([{ id: last.id, props: { x: last.x + arguments[0] } }], false);`, round % 2 === 0 ? 1 : -1);
  await settle(s);
}

/** The dialog set to print `protocol` at `dpi` on `printer`, then closed: the choices stay for the next opening. */
async function setUp(s, pointer, printer, protocol, dpi) {
  await openDialog(s, pointer);
  await s.waitFor(`return ${dialogButton('Print')}?.disabled === false || null`, { timeoutMs: 30000 });
  await choose(s, pointer, 0, printer);
  await choose(s, pointer, 1, protocol);
  await choose(s, pointer, 2, String(dpi));
  await s.waitFor(`const f = document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]'); return (f[0].textContent === arguments[0] && f[2].textContent === arguments[1]) || null`, { args: [printer, String(dpi)] });
  pointer.click(await centre(s, dialogButton('Cancel')));
  await s.waitFor(`return !document.querySelector('[data-print-dialog]')`);
}

/**
 * One click on the open dialog's Print, as soon as it is enabled: milliseconds from the click to the job's
 * bytes at `queue`'s device, and to the dialog closed.
 */
async function clickToJob(s, pointer, queue) {
  const before = jobsOf(queue);
  await s.execute(`window.__printClick = null; window.__dialogClosed = null;
    document.addEventListener('click', (e) => {
      if (e.target.closest('[data-print-dialog] button')?.textContent.trim() !== 'Print') return;
      window.__printClick = Date.now();
      window.__previewShown = !!document.querySelector('[data-print-dialog] img[alt="preview"]')?.naturalWidth;
      const watch = new MutationObserver(() => { if (!document.querySelector('[data-print-dialog]')) { window.__dialogClosed = Date.now(); watch.disconnect(); } });
      watch.observe(document.body, { childList: true, subtree: true });
    }, { capture: true, once: true });`);
  await s.waitFor(`return ${dialogButton('Print')}?.disabled === false || null`, { timeoutMs: 30000 });
  pointer.click(await centre(s, dialogButton('Print')));
  const at = await arrival(queue, before);
  await s.waitFor(`return window.__dialogClosed`, { timeoutMs: 120000 });
  const [clicked, closed, previewShown] = await s.execute(`return [window.__printClick, window.__dialogClosed, window.__previewShown]`);
  await s.waitFor(`return !document.querySelector('.swal2-toast')`, { timeoutMs: 30000 });
  return { job: at - clicked, closed: closed - clicked, previewShown };
}

/** Both ways from the page: the picture made, then sent at once as a ZPL job; milliseconds of each part and the data URL's size. */
async function fromPage(s, way, dpi, [w, h]) {
  const before = jobsOf(RAW);
  const made = await s.executeAsync(`const [way, payload, done] = arguments; const t = window.__quorixTest;
    const start = Date.now();
    (async () => {
      // In one piece, as the dialog draws it when Print waits for it.
      const url = await (way === 'dots' ? t.renderPrintPicture(payload.dpi, { awaited: () => true }) : t.renderLabelImage({ dpi: payload.dpi, background: 'white' }));
      const made = Date.now();
      await window.webkit.messageHandlers.ipc.postMessage({ cmd: 'print_label_protocol', args: { payload: { ...payload, imageData: url } } });
      return { start, made, size: url.length };
    })().then(done, (e) => done({ error: String(e?.message ?? e) }));`, way,
    { printerName: RAW, width: w, height: h, offsetX: 0, offsetY: 0, copies: 1, dpi, protocol: 'ZPL', rotate90: false, printDepth: 12 });
  if (made.error) throw new Error(made.error);
  return { picture: made.made - made.start, native: (await arrival(RAW, before)) - made.made, size: made.size };
}

/** The raw queue's last job given to `lp` again as the program sends a raw job: milliseconds from the start of `lp` to the bytes at the device. */
async function lpAlone() {
  const before = jobsOf(RAW);
  const last = before.map((f) => join(server, 'out', RAW, f)).sort((a, b) => statSync(a).mtimeMs - statSync(b).mtimeMs).at(-1);
  const start = Date.now();
  execFileSync('lp', ['-d', RAW, '-o', 'raw', '-n', '1', last], { env: cupsEnv, stdio: 'ignore' });
  return (await arrival(RAW, before)) - start;
}

/** A PNG's bytes with its resolution stated in a pHYs chunk after the header, as the export dialog writes it. */
function withResolution(png, dpi) {
  const ppm = Math.ceil(dpi / 0.0254 - 1e-9);
  const body = Buffer.alloc(4 + 9);
  body.write('pHYs', 0, 'latin1');
  body.writeUInt32BE(ppm, 4);
  body.writeUInt32BE(ppm, 8);
  body[12] = 1;
  const chunk = Buffer.alloc(12 + 9);
  chunk.writeUInt32BE(9, 0);
  body.copy(chunk, 4);
  chunk.writeUInt32BE(crc32(body), 17);
  return Buffer.concat([png.subarray(0, 33), chunk, png.subarray(33)]);
}

const points = (mm) => ((mm / 25.4) * 72).toFixed(2);

/**
 * The route by hand: the exported picture made in the page, written to a file and handed to `lpr` with the
 * options the program uses; milliseconds from the start of the picture to the job's bytes at the device.
 */
async function byHand(s, dpi, [w, h]) {
  const queue = driverQueue(dpi);
  const before = jobsOf(queue);
  const made = await s.executeAsync(`const [dpi, done] = arguments; const start = Date.now();
    window.__quorixTest.renderLabelImage({ dpi, background: 'label' }).then((url) => done({ start, url }), (e) => done({ error: String(e?.message ?? e) }));`, dpi);
  if (made.error) throw new Error(made.error);
  const file = join(dir, 'exported.png');
  writeFileSync(file, withResolution(Buffer.from(made.url.slice(made.url.indexOf(',') + 1), 'base64'), dpi));
  const size = `${points(w)}x${points(h)}`;
  execFileSync('lpr', ['-P', queue, '-o', `media=Custom.${size}pt`, '-o', `PageSize=Custom.${size}`, '-o', `Resolution=${dpi}dpi`,
    '-o', 'fit-to-page=false', '-o', 'print-scaling=none', '-o', 'orientation-requested=3', file], { env: cupsEnv });
  return (await arrival(queue, before)) - made.start;
}

const kib = (xs) => `${(xs[0] / 1024).toFixed(0)} KiB`;
const wm = windowManager();
console.log(`before: ${uptime()}`);
try {
  await withApp('bench-print-click', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    console.log(`${rounds} rounds of each; times in ms, to the job's bytes at the queue's device`);
    for (const [w, h] of LABELS) {
      await page(s, `t.label.set({ labelWidth: arguments[0], labelHeight: arguments[1], labelMargin: 0 }); t.label.changed({ width: arguments[0], height: arguments[1], margin: 0 });
        d.loadDesign([]); for (const [type, props] of arguments[2]) d.addShape(type, props); d.clearSelection();`, w, h, busyLabel(w, h));
      await settle(s);
      const shapes = await page(s, `return d.shapes.length`);
      if (shapes !== busyLabel(w, h).length) throw new Error(`${shapes} shapes on the canvas where ${busyLabel(w, h).length} were added`);
      const dots = (mm, dpi) => Math.round((mm / 25.4) * dpi);
      for (const dpi of RAW_DPIS) {
        await setUp(s, pointer, RAW, 'ZPL Protocol', dpi);
        const drawn = [];
        const atOnce = [];
        let shownAtClick = 0;
        for (let i = 0; i < rounds; i++) {
          await openDialog(s, pointer, dots(w, dpi));
          drawn.push((await clickToJob(s, pointer, RAW)).job);
          await freshDesign(s, i);
          await openDialog(s, pointer);
          const once = await clickToJob(s, pointer, RAW);
          atOnce.push(once.job);
          if (once.previewShown) shownAtClick++;
        }
        const oneBit = [];
        const rgba = [];
        const spooler = [];
        for (let i = 0; i < rounds; i++) {
          oneBit.push(await fromPage(s, 'dots', dpi, [w, h]));
          rgba.push(await fromPage(s, 'grey', dpi, [w, h]));
          spooler.push(await lpAlone());
        }
        const part = (xs, key) => samples(xs.map((x) => x[key]));
        const whole = (xs) => samples(xs.map((x) => x.picture + x.native));
        console.log(`${w} x ${h} mm, ${shapes} shapes, ${dpi} dpi (${dots(w, dpi)} x ${dots(h, dpi)} dots), raw queue, ZPL:`);
        console.log(`  click on Print -> job's bytes (preview drawn):           ${samples(drawn)}`);
        console.log(`  print at once: click on Print -> job's bytes (dialog opened the moment before): ${samples(atOnce)}; preview already shown at the click in ${shownAtClick} of ${rounds}`);
        console.log(`  from the page, 1-bit dots picture: picture ${part(oneBit, 'picture')}; data URL -> job ${part(oneBit, 'native')}; both ${whole(oneBit)}; ${kib(oneBit.map((x) => x.size))}`);
        console.log(`  the spooler alone: the last job's bytes given to lp as the program gives them -> the device: ${samples(spooler)}`);
        console.log(`  old way, RGBA picture:             picture ${part(rgba, 'picture')}; data URL -> job ${part(rgba, 'native')}; both ${whole(rgba)}; ${kib(rgba.map((x) => x.size))}`);
      }
      for (const dpi of DRIVER_DPIS) {
        await setUp(s, pointer, driverQueue(dpi), 'Linux Printing (CUPS)', dpi);
        const clicks = [];
        const hand = [];
        for (let i = 0; i < rounds; i++) {
          await openDialog(s, pointer, dots(w, dpi));
          clicks.push(await clickToJob(s, pointer, driverQueue(dpi)));
          hand.push(await byHand(s, dpi, [w, h]));
        }
        const jobs = clicks.map((c) => c.job);
        console.log(`${w} x ${h} mm, ${shapes} shapes, ${dpi} dpi, system printing through CUPS's ZPL label driver (${driverQueue(dpi)}):`);
        console.log(`  click on Print -> driver's output at the device (preview drawn): ${samples(jobs)}; dialog closed after ${samples(clicks.map((c) => c.closed))}`);
        console.log(`  by hand: exported picture -> lpr -> driver's output:           ${samples(hand)}`);
        console.log(`  program / by hand: ${(median(jobs) / median(hand)).toFixed(2)}x (pairs: ${jobs.map((j, i) => (j / hand[i]).toFixed(2)).join(', ')})`);
      }
    }
  }, { env: { CUPS_SERVER: cupsEnv.CUPS_SERVER } });
} finally {
  wm?.kill();
  console.log(`after: ${uptime()}`);
  execFileSync(SERVER, ['stop', server], { stdio: 'inherit' });
  rmSync(dir, { recursive: true, force: true });
}
