// What the canvas shows of a barcode is what prints, and what prints reads back: on a 60 x 30 mm label at
// 203 dpi, a barcode added with the real "Add Barcode" button is printed through the real print dialog as
// raw TSPL and ZPL jobs, each job is decoded back to its dots, zbarimg scans them and tesseract reads the
// digits under EAN-13 and UPC-A; a barcode on fewer than 2 dots per module asks first ("Print Anyway").
// The canvas's barcode, measured on a screenshot at a known zoom, is as wide as the printed one.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { withApp, OUT, until } from '../wd.mjs';
import { onPicture, openCanvas, page, settle } from './canvas.helpers.mjs';
import { patternRuns, zbar } from './barcode.helpers.mjs';
import { alertOpened, pageStill } from './frame.helpers.mjs';
import { choosePrinter, chooseProtocol, clickText, JOB_DOTS, jobPicture as pictureOfJob, openPrintDialog, printOnce as printThrough } from './printDialog.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const CUPS = join(ROOT, 'scripts', 'cups-test-server.sh');
const DIR = join(OUT, 'printed-barcodes');
const PICTURE_QUEUE = 'label_printer_203';
let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-printed-barcodes-'));
  chmodSync(cups, 0o755);
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
  // A stock label printer behind the spooler: CUPS's own ZPL driver at 203 dpi.
  execFileSync(CUPS, ['add-queue', cups, PICTURE_QUEUE, 'drv:///sample.drv/zebra.ppd', 'Resolution=203dpi'], { stdio: 'inherit' });
  mkdirSync(DIR, { recursive: true });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));

// 60 x 30 mm at 203 dpi.
const LABEL = { width: 480, height: 240 };

// [format, the panel's example value, a realistic value, what zbar reports of each, or null where zbar has
// no reader for the format]
const SYMBOLS = [
  ['CODE39', 'ABC-123456', 'PART-42', (v) => `CODE-39:${v}`],
  ['CODE93', 'ABC-123456', null, (v) => `CODE-93:${v}`],
  ['CODE128', 'ABC-123456', 'SHIP-2026-000123', (v) => `CODE-128:${v}`],
  ['EAN13', '1234567890128', '4006381333931', (v) => `EAN-13:${v}`],
  ['EAN8', '12345670', null, (v) => `EAN-8:${v}`],
  ['EAN5', '01234', null, (v) => `EAN-5:${v}`],
  ['EAN2', '01', null, (v) => `EAN-2:${v}`],
  ['UPC', '012345678905', '036000291452', (v) => `UPC-A:${v}`],
  ['ITF14', '10012345000017', '10012345678902', (v) => `I2/5:${v}`],
  ['ITF', '123456', null, (v) => `I2/5:${v}`],
  ['MSI', '1234567890', null, null],
  ['pharmacode', '1234', null, null],
  ['codabar', '1234567890', 'A40156B', (v) => `Codabar:${/^[A-D]/.test(v) ? v : `A${v}A`}`],
];

const queue = () => join(cups, 'out', 'quorix_default');

/** "Print" in the open print dialog, the job read back from the default queue. */
const printOnce = (s, language, shot) => printThrough(s, { language, queue: queue(), width: LABEL.width, shot });

/** The decoded job as a PNG with a white border (scanners want a quiet zone), `scale` times larger. */
const jobPicture = (pbm, name, scale = 1) => pictureOfJob(DIR, pbm, name, scale);

/** The runs along the row through the middle of the bars: [[dark, length], ...], from the first bar on. */
function barRuns(rows) {
  // The row that repeats most is one through the bars: every row of the bars is the same.
  const count = new Map();
  for (const r of rows) if (r.includes('1')) count.set(r, (count.get(r) ?? 0) + 1);
  const mode = [...count].sort((a, b) => b[1] - a[1])[0][0];
  const best = rows.indexOf(mode);
  const runs = [];
  for (const c of rows[best]) {
    const isDark = c === '1';
    if (runs.length === 0 && !isDark) continue;
    if (runs.length && runs.at(-1)[0] === isDark) runs.at(-1)[1]++;
    else runs.push([isDark, 1]);
  }
  if (runs.length && !runs.at(-1)[0]) runs.pop();
  return { y: best, runs, left: rows[best].indexOf('1'), right: rows[best].lastIndexOf('1') };
}

/** The digits tesseract reads in the value band of the decoded job: the rows under the bars. */
function ocrDigits(rows, name) {
  const { y } = barRuns(rows);
  // Down from the bars' row to the first row with no long bar left: that is where the digits begin (the
  // guard bars reach into them; their columns are cleared).
  const long = (r) => [...r].filter((c) => c === '1').length;
  let top = y;
  while (top < rows.length - 1 && long(rows[top + 1]) >= long(rows[y]) * 0.9) top++;
  const guards = new Set();
  for (let x = 0; x < rows[y].length; x++) if (rows[top + 2]?.[x] === '1' && rows[y][x] === '1' && rows[top + 3]?.[x] === '1' && rows[top + 4]?.[x] === '1') guards.add(x);
  const band = rows.slice(top + 1, Math.min(rows.length, top + 60)).map((r) => [...r].map((c, x) => (guards.has(x) ? '0' : c)).join(''));
  const pbm = `P1\n${band[0].length} ${band.length}\n${band.join('\n')}\n`;
  const png = jobPicture(pbm, `${name}-digits`, 3);
  const text = execFileSync('tesseract', [png, '-', '--psm', '6', '-c', 'tessedit_char_whitelist=0123456789'], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return text.replace(/\s+/g, '');
}

test('every barcode added with the button prints readable through the print dialog at 203 dpi, or asks first', { timeout: 900000 }, async () => {
  await withApp('printed-barcodes', async (s) => {
    await openCanvas(s);
    const label = await page(s, `return t.label.get();`);
    assert.deepEqual([Number(label.labelWidth), Number(label.labelHeight)], [60, 30]);
    await s.click('[data-sidebar-button="Add Barcode"]');
    const created = await s.waitFor(`const b = window.__quorixTest.design.getState().shapes[0]; return b && { width: b.width, height: b.height, id: b.id };`);
    assert.deepEqual([created.width, created.height], [80, 40]);

    const results = [];
    const cases = [{ format: 'CODE39', value: '123456789', read: 'CODE-39:123456789', why: 'the default CODE39' }];
    for (const [format, example, realistic, read] of SYMBOLS) {
      cases.push({ format, value: example, read: read?.(example) ?? null, why: 'the example' });
      if (realistic) cases.push({ format, value: realistic, read: read(realistic), why: 'a realistic value' });
    }
    for (const language of ['TSPL', 'ZPL']) {
      await openPrintDialog(s);
      await choosePrinter(s, 'quorix_default');
      await chooseProtocol(s, `${language} Protocol`);
      await clickText(s, '[data-print-dialog] button', 'Cancel');
      for (const c of cases) {
        let width = created.width;
        const widths = [width];
        // EAN-13 and UPC-A also on 2 dots per module, where their digits are read.
        const ocr = c.why === 'a realistic value' && (c.format === 'EAN13' || c.format === 'UPC');
        for (let i = 0; i < widths.length; i++) {
          width = widths[i];
          await page(s, `d.updateShapes([{ id: d.shapes[0].id, props: { format: arguments[0], text: arguments[1], width: arguments[2] } }]);`, c.format, c.value, width);
          await settle(s);
          await openPrintDialog(s);
          const name = `${language}-${c.format}-${c.value}-${Math.round(width)}`;
          const shot = language === 'TSPL' && c.format === 'EAN13' && c.why === 'a realistic value' && i === 0 ? 'i21-warning' : null;
          const printed = await printOnce(s, language.toLowerCase(), shot);
          if (printed.refused) {
            // Refused below one dot per module: made as wide as the refusal says, as a user would.
            const mm = Number(/at least ([\d.]+) mm/.exec(printed.refused)?.[1]);
            assert.ok(mm > 0, `${name}: ${printed.refused}`);
            results.push(`${name} (${c.why}): refused, "${printed.refused}"`);
            widths.push(mm * 3.779528);
            continue;
          }
          const { rows, warning, pbm } = printed;
          const { runs } = barRuns(rows);
          const narrowest = Math.min(...runs.map(([, n]) => n));
          let verdict;
          if (c.read) {
            verdict = zbar(jobPicture(pbm, name));
            if (!warning) assert.equal(verdict, c.read, `${name}: on ${narrowest} dots a module`);
          } else {
            const pattern = await page(s, `return t.barcodePattern(arguments[0], arguments[1]).join('');`, c.format, c.value);
            const dots = runs[0][1] / patternRuns(pattern, 1)[0][1];
            const same = JSON.stringify(runs) === JSON.stringify(patternRuns(pattern, dots));
            verdict = same ? `runs of ${dots} dots a module` : 'runs differ';
            assert.ok(same, `${name}: the printed bars are the pattern`);
          }
          if (!warning) assert.ok(narrowest >= 2, `${name}: printed without a question on ${narrowest} dots a module`);
          else {
            assert.match(warning, /1 dot per module/);
            if (ocr) widths.push(Number(/at least ([\d.]+) mm/.exec(warning)[1]) * 3.779528);
          }
          let digits = '';
          if (ocr && !warning) {
            digits = ocrDigits(rows, name);
            assert.equal(digits, c.value, `${name}: the digits under the bars`);
          }
          results.push(`${name} (${c.why}): narrowest ${narrowest} dots${warning ? ', asked first' : ''}; ${verdict}${digits ? `; OCR ${digits}` : ''}`);
        }
      }
    }
    console.log(results.join('\n'));
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});

/** The grey levels of a screenshot's rectangle, rows top first. */
function greyRect(png, x, y, width, height) {
  const pgm = execFileSync('convert', [png, '-crop', `${width}x${height}+${x}+${y}`, '+repage', '-colorspace', 'gray', '-depth', '8', 'pgm:-']);
  // P5, the size and the maximum as three lines of text, then the samples.
  let at = 0;
  for (let lines = 0; lines < 3; at++) if (pgm[at] === 0x0a) lines++;
  const rows = [];
  for (let r = 0; r < height; r++) rows.push([...pgm.subarray(at + r * width, at + (r + 1) * width)]);
  return rows;
}

test('the canvas shows a barcode as wide as it prints, and in the place it prints', { timeout: 300000 }, async () => {
  await withApp('printed-barcodes-canvas', async (s) => {
    await openCanvas(s);
    await s.click('[data-sidebar-button="Add Barcode"]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 1`);
    await openPrintDialog(s);
    await choosePrinter(s, 'quorix_default');
    await chooseProtocol(s, 'TSPL Protocol');
    await clickText(s, '[data-print-dialog] button', 'Cancel');
    const zoom = 3;
    // The EAN-13 that once showed 17.2 mm wide on the canvas and printed 11.9 mm wide.
    await page(s, `d.updateShapes([{ id: d.shapes[0].id, props: { format: 'EAN13', text: '4006381333931', width: 80, height: 40 } }]);
      d.clearSelection(); d.setCanvasScale(arguments[0]);`, zoom);
    await settle(s);
    const shot = await s.screenshot('printed-barcodes-canvas');
    const view = await s.execute(`return [window.innerWidth, window.innerHeight]`);
    const size = execFileSync('identify', ['-format', '%w %h', shot], { encoding: 'utf8' }).split(' ').map(Number);
    // The page fills the window below its menu bar.
    const [ox, oy] = [size[0] - view[0], size[1] - view[1]];
    const box = await page(s, `const b = d.shapes[0]; return { x: b.x - b.width / 2, y: b.y - b.height / 2, width: b.width, height: b.height };`);
    const [left, top] = await s.execute(
      `const st = window.__quorixTest.stage(); const r = st.container().getBoundingClientRect();
       return [r.left + st.x() + arguments[0] * st.scaleX(), r.top + st.y() + arguments[1] * st.scaleY()];`,
      box.x,
      box.y,
    );
    const margin = 10;
    const grey = greyRect(shot, Math.round(ox + left) - margin, Math.round(oy + top) - margin, Math.round(box.width * zoom) + 2 * margin, Math.round(box.height * zoom) + 2 * margin);
    // A row through the bars, the one that repeats most, as in the job; the bars' outer edges on it, in
    // screen pixels.
    const { left: screenLeft, right: screenRight } = barRuns(grey.map((r) => r.map((v) => (v < 128 ? '1' : '0')).join('')));
    const dotsPerScreenPixel = 203 / 96 / zoom;
    const canvasDots = (screenRight - screenLeft + 1) * dotsPerScreenPixel;
    const canvasLeftDots = (left - margin + screenLeft - (await s.execute(`const st = window.__quorixTest.stage(); return st.container().getBoundingClientRect().left + st.x();`))) * dotsPerScreenPixel;

    await openPrintDialog(s);
    const printed = await printOnce(s, 'tspl');
    assert.match(printed.warning, /1 dot per module/);
    const { left: jobLeft, right: jobRight } = barRuns(printed.rows);
    const printedDots = jobRight - jobLeft + 1;
    console.log(`canvas ${canvasDots.toFixed(2)} dots from dot ${canvasLeftDots.toFixed(2)}; printed ${printedDots} dots from dot ${jobLeft}`);
    assert.ok(Math.abs(canvasDots - printedDots) <= 1, `the canvas shows ${canvasDots} dots, ${printedDots} print`);
    assert.ok(Math.abs(canvasLeftDots - jobLeft) <= 1, `the canvas starts the bars at dot ${canvasLeftDots}, the job at ${jobLeft}`);

    // The canvas next to the decoded job at the same scale, for looking at.
    const job = jobPicture(printed.pbm, 'canvas-job');
    execFileSync('convert', [
      '(', shot, '-crop', `${Math.round(LABEL.width / dotsPerScreenPixel) + 40}x${Math.round(LABEL.height / dotsPerScreenPixel) + 40}+${Math.round(ox + left - (box.x * zoom)) - 20}+${Math.round(oy + top - (box.y * zoom)) - 20}`, '+repage', ')',
      '(', job, '-scale', `${Math.round(100 / dotsPerScreenPixel)}%`, ')',
      '-background', '#888', '-gravity', 'center', '+append', join(OUT, 'i21-canvas-vs-job.png'),
    ]);

    // System printing: the margins and the print depth are disabled, with a note; Print stays where it was.
    await openPrintDialog(s);
    await pageStill(s);
    const printButtonAt = `const b = [...document.querySelectorAll('[data-print-dialog] button')].find((e) => e.textContent.trim() === 'Print');
      const r = b.getBoundingClientRect(); return [r.x, r.y];`;
    const rawAt = await s.execute(printButtonAt);
    await chooseProtocol(s, 'Linux Printing (CUPS)');
    await settle(s);
    await pageStill(s);
    assert.deepEqual(await s.execute(printButtonAt), rawAt, 'the Print button does not move when the print path changes');
    const disabled = await s.execute(`const d = document.querySelector('[data-print-dialog]');
      return [d.querySelector('#print-offset-x').disabled, d.querySelector('#print-offset-y').disabled,
              d.querySelectorAll('button[aria-haspopup="listbox"]')[3].disabled, d.querySelector('[data-print-system-note]')?.textContent];`);
    assert.deepEqual(disabled, [true, true, true, "With system printing, the printer's own settings set the margins and the print depth."]);
    execFileSync('import', ['-window', 'root', join(OUT, 'i21-disabled-fields.png')]);

    // Through the spooler to a stock label printer's driver, the label prints the raw job's dots.
    await choosePrinter(s, PICTURE_QUEUE);
    const before = readdirSync(join(cups, 'out', PICTURE_QUEUE)).filter((f) => f.endsWith('.prn')).length;
    await clickText(s, '[data-print-dialog] button', 'Print');
    await alertOpened(s);
    await s.click('.swal2-popup:not(.swal2-toast) .swal2-confirm');
    await s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent === 'Print job sent successfully'`, { timeoutMs: 20000 });
    const spooledJobs = () => readdirSync(join(cups, 'out', PICTURE_QUEUE)).filter((f) => f.endsWith('.prn')).sort((a, b) => parseInt(a) - parseInt(b));
    await until(() => spooledJobs().length > before, 'the picture job to reach the driver');
    const spooled = spooledJobs();
    assert.equal(spooled.length, before + 1, 'the picture job reached the driver');
    const spooledRows = execFileSync(JOB_DOTS, ['zpl-stored', join(cups, 'out', PICTURE_QUEUE, spooled.at(-1)), String(LABEL.width)], { encoding: 'utf8' })
      .trim().split('\n').slice(3);
    // The driver's image filter may place the page a dot off; the best of those places counts.
    let best = Infinity;
    for (const dy of [-1, 0, 1])
      for (const dx of [-1, 0, 1]) {
        let differ = 0;
        for (let y = 2; y < LABEL.height - 2; y++)
          for (let x = 2; x < LABEL.width - 2; x++) differ += (spooledRows[y + dy]?.[x + dx] ?? '0') !== printed.rows[y][x];
        best = Math.min(best, differ);
      }
    const dark = printed.rows.join('').split('').filter((c) => c === '1').length;
    console.log(`spooled through the driver: ${best} of ${LABEL.width * LABEL.height} dots differ from the raw job (${dark} dark)`);
    assert.equal(best, 0);
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});

// 8-connected dark pieces (grey below 128, the printers' threshold) of each band of rows of a picture.
const COUNT_PIECES = `
  const [bands] = args;
  const px = g.getImageData(0, 0, w, h).data;
  return bands.map(([top, bottom]) => {
    top = Math.max(0, Math.floor(top)); bottom = Math.min(h, Math.ceil(bottom));
    const dark = (x, y) => { const i = (y * w + x) * 4; return (2126 * px[i] + 7152 * px[i + 1] + 722 * px[i + 2]) / 10000 < 128; };
    const seen = new Uint8Array(w * h);
    let pieces = 0;
    for (let y = top; y < bottom; y++) for (let x = 0; x < w; x++) {
      if (seen[y * w + x] || !dark(x, y)) continue;
      pieces++;
      const stack = [[x, y]]; seen[y * w + x] = 1;
      while (stack.length) {
        const [px_, py] = stack.pop();
        for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) {
          const nx = px_ + dx, ny = py + dy;
          if (nx < 0 || ny < top || nx >= w || ny >= bottom || seen[ny * w + nx] || !dark(nx, ny)) continue;
          seen[ny * w + nx] = 1; stack.push([nx, ny]);
        }
      }
    }
    return pieces;
  });`;

test('text of 6 pt and more keeps every stroke in the 203 dpi print picture', { timeout: 300000 }, async () => {
  await withApp('printed-text', async (s) => {
    await openCanvas(s);
    const fonts = ['Arial', 'Times New Roman', 'Courier New', 'Manrope', 'Oswald'];
    const lines = ['ABCDEFGHIJKLM', 'NOPQRSTUVWXYZ', 'abcdefghijklm', 'nopqrstuvwxyz', '0123456789&?!'];
    const shapes = [];
    // 6 pt is 8 canvas pixels; each line in a band of its own 12 pixels high, the letters set apart so
    // that none touch, on a label of 60 x 90 mm that holds them all.
    await page(s, `t.label.set({ labelWidth: 60, labelHeight: 90 }); t.label.changed({ width: 60, height: 90, margin: 0 }); return true;`);
    fonts.forEach((fontFamily, f) =>
      lines.forEach((text, l) =>
        shapes.push({ id: `t${f}-${l}`, type: 'text', text, fontFamily, fontSize: 8, letterSpacing: 3, wrap: 'none', x: 113, y: 8 + (f * lines.length + l) * 12, width: 220, height: 12, verticalAlign: 'middle' }),
      ),
    );
    await page(s, `d.loadDesign(arguments[0]); d.clearSelection();`, shapes);
    await settle(s);
    const bands = (dpi) => shapes.map((sh) => [((sh.y - sh.height / 2) * dpi) / 96, ((sh.y + sh.height / 2) * dpi) / 96]);
    const render = (dpi) => s.executeAsync(`const [dpi, done] = arguments; window.__quorixTest.renderLabelImage({ dpi, background: 'white' }).then(done, (e) => done('error: ' + e.message));`, dpi);
    const low = await render(203);
    const high = await render(812);
    writeFileSync(join(DIR, 'text-203.png'), Buffer.from(low.split(',')[1], 'base64'));
    const at203 = await onPicture(s, low, COUNT_PIECES, bands(203));
    const at812 = await onPicture(s, high, COUNT_PIECES, bands(812));
    const lost = shapes
      .map((sh, i) => [sh.fontFamily, sh.text, at203[i], at812[i]])
      .filter(([, , a, b]) => a !== b);
    console.log(`pieces at 203 and 812 dpi: ${JSON.stringify(shapes.map((sh, i) => [sh.fontFamily, sh.text, at203[i], at812[i]]))}`);
    assert.deepEqual(lost, [], 'every letter has the pieces at 203 dpi that it has at 812');
  });
});
