// The print dialog against the private CUPS server's queues with CUPS's own label drivers: it offers the
// resolutions a queue's driver reports, starting from the one the queue is set to, so that a queue whose
// driver prints at 203 dpi only is offered nothing else and prints the preview's dots as they are (no
// resampling); and a label smaller than the queue's smallest page is noted before it is printed.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { ELEMENT, withApp } from '../wd.mjs';
import { onPicture, openCanvas, page, settle } from './canvas.helpers.mjs';
import { pageStill } from './frame.helpers.mjs';
import { chooseProtocol, choosePrinter, clickText, jobsIn, openPrintDialog } from './printDialog.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const CUPS = join(ROOT, 'scripts', 'cups-test-server.sh');
const ONLY_203 = 'Label_CPCL';
const SET_TO_300 = 'Label_ZPL';
let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-print-queue-'));
  chmodSync(cups, 0o755);
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
  execFileSync(CUPS, ['add-queue', cups, ONLY_203, 'drv:///sample.drv/zebracpl.ppd'], { stdio: 'inherit' });
  execFileSync(CUPS, ['add-queue', cups, SET_TO_300, 'drv:///sample.drv/zebra.ppd', 'Resolution=300dpi'], { stdio: 'inherit' });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));

const fields = (s) => s.execute(`return [...document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')].map((b) => b.textContent)`);

/** The options of the dialog's resolution list, opened and closed again. */
async function resolutionChoices(s) {
  const select = await s.execute(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[2]`);
  await s.cmd('POST', `/element/${select[ELEMENT]}/click`, {});
  const options = await s.waitFor(`const o = [...document.querySelectorAll('li[role="option"]')].map((li) => li.textContent); return o.length ? o : null`);
  await s.cmd('POST', `/element/${select[ELEMENT]}/click`, {});
  await s.waitFor(`return !document.querySelector('li[role="option"]')`);
  return options;
}

/**
 * A job of CUPS's CPCL label driver as rows of '1' (dot) and '0': "! 0 <dpi> <dpi> <rows> 1", then one
 * "CG <bytes> 1 <x> <y> " line of raw bits for each row that has a dot.
 */
function cpclDots(job, width) {
  const head = /^! 0 (\d+) (\d+) (\d+) 1\r\n/.exec(job.toString('latin1'));
  assert.ok(head, 'a CPCL page');
  const rows = Array.from({ length: Number(head[3]) }, () => '0'.repeat(width));
  const text = job.toString('latin1');
  for (const m of text.matchAll(/CG (\d+) 1 (\d+) (\d+) /g)) {
    const [bytes, x0, y] = [Number(m[1]), Number(m[2]), Number(m[3])];
    const bits = job.subarray(m.index + m[0].length, m.index + m[0].length + bytes);
    let row = '';
    for (let x = 0; x < width; x++) {
      const i = x - x0;
      row += i >= 0 && i < 8 * bytes && (bits[i >> 3] >> (7 - (i & 7))) & 1 ? '1' : '0';
    }
    rows[y] = row;
  }
  return { dpi: Number(head[1]), rows };
}

/** The preview's pixels as rows of '1' (black) and '0'. */
async function previewDots(s) {
  const src = await s.execute(`return document.querySelector('[data-print-dialog] img[alt="preview"]').src`);
  return onPicture(s, src, `const px = g.getImageData(0, 0, w, h).data; const rows = [];
    for (let y = 0; y < h; y++) { let r = ''; for (let x = 0; x < w; x++) r += px[(y * w + x) * 4] < 128 ? '1' : '0'; rows.push(r); }
    return rows;`);
}

test("the print dialog offers a queue's own resolutions, and prints a 203 dpi queue's label at 203 dpi, dot for dot", { timeout: 300000 }, async () => {
  await withApp('print-queue', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelWidth: 60, labelHeight: 30, labelType: 'rectangle', labelMargin: 0 }); t.label.changed({ width: 60, height: 30, margin: 0 });
      d.loadDesign([]);
      d.addShape('rectangle', { x: 113, y: 56, width: 220, height: 108, strokeWidth: 1.5 });
      d.addShape('rectangle', { x: 40, y: 40, width: 30, height: 30, fill: '#000000', strokeWidth: 0 });
      d.addShape('text', { x: 130, y: 60, width: 150, height: 24, text: 'Shelf B-17', fontSize: 16 });
      d.clearSelection();`);
    await settle(s);

    await openPrintDialog(s);
    // The first queue listed is chosen at first; a raw queue reports nothing: the usual three.
    assert.equal((await fields(s))[0], ONLY_203);
    await choosePrinter(s, 'quorix_default');
    await s.waitFor(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[0].textContent === 'quorix_default' || null`);
    assert.deepEqual(await resolutionChoices(s), ['203', '300', '600']);
    await choosePrinter(s, SET_TO_300);
    await s.waitFor(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[2].textContent === '300' || null`);
    assert.deepEqual(await resolutionChoices(s), ['203', '300', '600']);
    await choosePrinter(s, ONLY_203);
    await s.waitFor(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[2].textContent === '203' || null`);
    assert.deepEqual(await resolutionChoices(s), ['203']);
    await chooseProtocol(s, 'Linux Printing (CUPS)');
    assert.deepEqual(await fields(s), [ONLY_203, 'Linux Printing (CUPS)', '203', 'Medium']);
    await s.waitFor(`const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return (i?.complete && i.naturalWidth === 480) || null`);
    const preview = await previewDots(s);
    await pageStill(s);
    await s.screenshot('print-queue-203-only');

    const folder = join(cups, 'out', ONLY_203);
    const before = jobsIn(folder).length;
    await clickText(s, '[data-print-dialog] button', 'Print');
    await s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent === 'Print job sent successfully'`, { timeoutMs: 20000 });
    for (let i = 0; i < 600 && jobsIn(folder).length === before; i++) await new Promise((r) => setTimeout(r, 100));
    assert.equal(jobsIn(folder).length, before + 1, 'the job reached the queue');
    const job = readFileSync(join(folder, jobsIn(folder).at(-1)));
    const printed = cpclDots(job, 480);
    assert.equal(printed.dpi, 203, 'the driver printed at 203 dpi');
    assert.ok(Math.abs(printed.rows.length - 240) <= 1, `a page of the label's 240 rows (${printed.rows.length})`);
    // The driver's dots are the preview's (its image filter may place the page a dot off): nothing resampled.
    let best = Infinity;
    for (const dy of [-1, 0, 1])
      for (const dx of [-1, 0, 1]) {
        let differ = 0;
        for (let y = 2; y < 238; y++) for (let x = 2; x < 470; x++) differ += (printed.rows[y + dy]?.[x + dx] ?? '0') !== preview[y][x];
        best = Math.min(best, differ);
      }
    assert.ok(best < 0.002 * 480 * 240, `${best} dots differ from the preview`);
    assert.ok(preview.join('').includes('1'), 'the label has dots');
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});

test("a label smaller than the queue's smallest page is noted before printing, with system printing only", async () => {
  await withApp('print-queue-small', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelWidth: 60, labelHeight: 8, labelType: 'rectangle', labelMargin: 0 }); t.label.changed({ width: 60, height: 8, margin: 0 });
      d.loadDesign([]); d.addShape('text', { x: 113, y: 15, width: 200, height: 20, text: 'CABLE 07', fontSize: 14 }); d.clearSelection();`);
    await settle(s);
    await openPrintDialog(s);
    await choosePrinter(s, ONLY_203);
    await chooseProtocol(s, 'Linux Printing (CUPS)');
    const note = () => s.execute(`return document.querySelector('[data-print-dialog] [data-small-label-note]')?.textContent ?? null`);
    const text = await s.waitFor(`return document.querySelector('[data-print-dialog] [data-small-label-note]')?.textContent ?? null`);
    assert.equal(text, "This printer's smallest page is 12.7 × 12.7 mm, larger than the label: it prints centred on that page, 2.3 mm lower than on the label. TSPL, ZPL, EPL and CPCL print it in place.");
    await pageStill(s);
    await s.screenshot('print-queue-small-label-note');
    await chooseProtocol(s, 'CPCL Protocol');
    assert.equal(await note(), null, 'a raw job prints the label in place');
    await choosePrinter(s, 'quorix_default');
    await chooseProtocol(s, 'Linux Printing (CUPS)');
    assert.equal(await note(), null, 'a raw queue reports no smallest page');
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});
