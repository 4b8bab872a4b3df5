// A round label's corners, as the canvas shows them and as the printer gets them. A filled square in a
// corner of a 50 mm round label lies under the canvas's shade, which says it does not print, and no job
// carries a dot of it: printed through the real print dialog to the private CUPS queue as ZPL at 203, 300
// and 600 dpi, and through system printing; a square across the circle's edge prints only its part on the
// label; the preview shows the corners blank; the exported picture keeps them, as it always did.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { withApp } from '../wd.mjs';
import { onPicture, openCanvas, page, settle } from './canvas.helpers.mjs';
import { pageStill } from './frame.helpers.mjs';
import { chooseProtocol, choosePrinter, chooseResolution, clickText, jobsIn, openPrintDialog, printOnce } from './printDialog.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const CUPS = join(ROOT, 'scripts', 'cups-test-server.sh');
let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-round-label-'));
  chmodSync(cups, 0o755);
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));

const queue = () => join(cups, 'out', 'quorix_default');
const LABEL_MM = 50;
const SIDE = LABEL_MM * 3.779528; // canvas pixels
// Canvas pixels, centre and size: wholly in the top left corner, across the edge at the bottom right, and
// in the middle.
const SQUARES = {
  corner: { x: 14, y: 14, size: 22 },
  edge: { x: SIDE / 2 + (SIDE / 2) * Math.SQRT1_2, y: SIDE / 2 + (SIDE / 2) * Math.SQRT1_2, size: 24 },
  middle: { x: SIDE / 2, y: SIDE / 2, size: 30 },
};

/** Whether the centre of dot (x, y) of a picture `n` dots a side lies on the round label. */
const onLabel = (x, y, n) => (x + 0.5 - n / 2) ** 2 + (y + 0.5 - n / 2) ** 2 <= (n / 2) ** 2;

/** The dots of rows of '1' (dot) and '0': those off the label, and those within each square (in dots). */
function census(rows, dpi) {
  const n = rows.length;
  const ratio = dpi / 96;
  const within = (x, y, { x: cx, y: cy, size }) => Math.abs(x + 0.5 - cx * ratio) < (size / 2) * ratio - 1 && Math.abs(y + 0.5 - cy * ratio) < (size / 2) * ratio - 1;
  const counts = { offLabel: 0, corner: [0, 0], edge: [0, 0], edgeOffLabel: 0, middle: [0, 0] };
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) {
      const dot = row[x] === '1';
      if (dot && !onLabel(x, y, n)) counts.offLabel++;
      for (const name of ['corner', 'edge', 'middle']) {
        if (!within(x, y, SQUARES[name])) continue;
        counts[name][0] += dot ? 1 : 0;
        counts[name][1]++;
        if (name === 'edge' && dot && !onLabel(x, y, n)) counts.edgeOffLabel++;
      }
    }
  });
  return counts;
}

/** A 1-bit grey PNG's rows (as the spooler got it) as '1' where a dot prints (a 0 bit) and '0' elsewhere. */
function pngDots(bytes) {
  let at = 8;
  let header;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'IHDR') header = { width: bytes.readUInt32BE(at + 8), height: bytes.readUInt32BE(at + 12), depth: bytes[at + 16], colour: bytes[at + 17] };
    if (type === 'IDAT') data.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  assert.deepEqual([header.depth, header.colour], [1, 0], 'a 1-bit grey picture');
  const raw = inflateSync(Buffer.concat(data));
  const stride = 1 + Math.ceil(header.width / 8);
  return Array.from({ length: header.height }, (_, y) => {
    assert.equal(raw[y * stride], 0, 'rows without a filter');
    let row = '';
    for (let x = 0; x < header.width; x++) row += (raw[y * stride + 1 + (x >> 3)] >> (7 - (x & 7))) & 1 ? '0' : '1';
    return row;
  });
}

/** The canvas as the user sees it at a point of the label (canvas pixels): its red, green, blue. */
const canvasColour = (s, x, y) =>
  page(s, `const st = t.stage(); const canvas = st.getLayers()[0].getCanvas(); const ratio = canvas.getPixelRatio();
    const px = canvas._canvas.getContext('2d').getImageData(Math.round((st.x() + arguments[0] * st.scaleX()) * ratio), Math.round((st.y() + arguments[1] * st.scaleY()) * ratio), 1, 1).data;
    return [px[0], px[1], px[2]];`, x, y);

test("a round label's corners: shaded on the canvas, blank in the preview and in every job, kept in the export", { timeout: 600000 }, async () => {
  await withApp('round-label', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelWidth: arguments[0], labelHeight: arguments[0], labelType: 'circle', labelMargin: 0 });
      t.label.changed({ width: arguments[0], height: arguments[0], margin: 0 });
      d.loadDesign([]);
      for (const [id, q] of Object.entries(arguments[1])) d.addShape('rectangle', { id, x: q.x, y: q.y, width: q.size, height: q.size, fill: '#000000', strokeWidth: 0 });
      d.clearSelection();`, LABEL_MM, SQUARES);
    await settle(s);
    await pageStill(s);
    await s.screenshot('round-label-canvas');

    // What the canvas says: the corner's square under the shade, light; the middle one black.
    const [corner, middle] = [await canvasColour(s, SQUARES.corner.x, SQUARES.corner.y), await canvasColour(s, SQUARES.middle.x, SQUARES.middle.y)];
    assert.ok(corner.every((c) => c > 150), `the corner's square is shaded: ${corner}`);
    assert.ok(middle.every((c) => c < 30), `the middle's square is black: ${middle}`);

    // What the jobs carry: nothing off the label.
    const checkDots = (rows, dpi, what) => {
      const n = Math.round((LABEL_MM / 25.4) * dpi);
      assert.equal(rows.length, n, `${what}: ${n} rows`);
      const c = census(rows, dpi);
      assert.equal(c.offLabel, 0, `${what}: no dot off the label`);
      assert.equal(c.corner[0], 0, `${what}: nothing of the corner's square`);
      assert.equal(c.middle[0], c.middle[1], `${what}: all of the middle's square`);
      assert.ok(c.edge[0] > c.edge[1] / 4 && c.edge[0] < c.edge[1], `${what}: the part of the edge's square on the label (${c.edge[0]} of ${c.edge[1]})`);
    };
    for (const dpi of [203, 300, 600]) {
      await openPrintDialog(s);
      await choosePrinter(s, 'quorix_default');
      await chooseProtocol(s, 'ZPL Protocol');
      await chooseResolution(s, dpi);
      const n = Math.round((LABEL_MM / 25.4) * dpi);
      await s.waitFor(`const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return (i?.complete && i.naturalWidth === arguments[0]) || null`, { args: [n], timeoutMs: 60000 });
      if (dpi === 203) {
        // The preview is the picture the job carries: the corner blank there too.
        const src = await s.execute(`return document.querySelector('[data-print-dialog] img[alt="preview"]').src`);
        const at = (q) => [Math.round(q.x * (dpi / 96)), Math.round(q.y * (dpi / 96))];
        const shown = await onPicture(s, src, `return args.map(([x, y]) => g.getImageData(x, y, 1, 1).data[0]);`, at(SQUARES.corner), at(SQUARES.middle));
        assert.deepEqual(shown, [255, 0], 'the preview: the corner white, the middle black');
        await pageStill(s);
        await s.screenshot('round-label-print-preview');
      }
      const { rows } = await printOnce(s, { language: 'zpl', queue: queue(), width: n });
      checkDots(rows, dpi, `ZPL at ${dpi} dpi`);
    }

    // System printing: the raw queue hands the picture job on as it came, the PNG the driver would get.
    await openPrintDialog(s);
    await chooseProtocol(s, 'Linux Printing (CUPS)');
    await chooseResolution(s, 203);
    const before = jobsIn(queue()).length;
    await clickText(s, '[data-print-dialog] button', 'Print');
    await s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent === 'Print job sent successfully'`, { timeoutMs: 20000 });
    await s.waitFor(`return !document.querySelector('[data-print-dialog]')`);
    const jobs = await (async () => {
      for (let i = 0; i < 200 && jobsIn(queue()).length === before; i++) await new Promise((r) => setTimeout(r, 100));
      return jobsIn(queue());
    })();
    assert.equal(jobs.length, before + 1, 'one picture job reached the queue');
    checkDots(pngDots(readFileSync(join(queue(), jobs.at(-1)))), 203, 'system printing at 203 dpi');

    // The exported picture is as it always was: the whole square of the label's box, the corner drawn.
    const exported = await s.executeAsync(`const done = arguments[0]; window.__quorixTest.renderLabelImage({ dpi: 203, background: 'label' }).then(done, (e) => done('failed: ' + e));`);
    const [cx, cy] = [Math.round(SQUARES.corner.x * (203 / 96)), Math.round(SQUARES.corner.y * (203 / 96))];
    const kept = await onPicture(s, exported, `const p = g.getImageData(args[0], args[1], 1, 1).data; return [p[0], p[3]];`, cx, cy);
    assert.deepEqual(kept, [0, 255], 'the export keeps the square in the corner');
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});
