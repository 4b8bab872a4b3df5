// What prints of a QR code is whole dots, and what a large ZPL label carries stays within the language:
// QR codes at every error correction level, in three box sizes, printed at 203, 300 and 600 dpi through
// the real print dialog as ZPL, are decoded back from the queue: every module is the same whole number of
// dots, the dots are the symbol's, zbarimg reads the text, and the dialog asks first exactly where a
// module gets 1 dot (and refuses, naming the size it needs, where it gets none). A 100 x 150 mm label
// printed as ZPL at 203, 300 and 600 dpi carries only ^GF fields of 1 to 99,999 bytes, and its dots are
// the dots of the picture the dialog sent.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { OUT, withApp } from '../wd.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { zbar } from './barcode.helpers.mjs';
import { chooseProtocol, choosePrinter, chooseResolution, clickText, jobPicture, openPrintDialog, printOnce } from './printDialog.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const CUPS = join(ROOT, 'scripts', 'cups-test-server.sh');
const DIR = join(OUT, 'printed-qr');
const MM = 3.779528;
let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-printed-qr-'));
  chmodSync(cups, 0o755);
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
  mkdirSync(DIR, { recursive: true });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));

const queue = () => join(cups, 'out', 'quorix_default');
const dots = (mm, dpi) => Math.round((mm / 25.4) * dpi);

/** Chooses the default queue, ZPL and the resolution in the print dialog, and closes it. */
async function setUpPrinting(s, dpi) {
  await openPrintDialog(s);
  await choosePrinter(s, 'quorix_default');
  await chooseProtocol(s, 'ZPL Protocol');
  await chooseResolution(s, dpi);
  await clickText(s, '[data-print-dialog] button', 'Cancel');
  await s.waitFor(`return !document.querySelector('[data-print-dialog]')`);
}

/** The dark dots' bounding box in decoded rows. */
function darkBox(rows) {
  let top = -1, bottom = -1, left = Infinity, right = -1;
  rows.forEach((row, y) => {
    const first = row.indexOf('1');
    if (first < 0) return;
    if (top < 0) top = y;
    bottom = y;
    left = Math.min(left, first);
    right = Math.max(right, row.lastIndexOf('1'));
  });
  return { left, top, width: right - left + 1, height: bottom - top + 1 };
}

const TEXT = 'https://quorix.test/track?id=A-20931';

test('QR codes at L, M, Q and H in three sizes print on whole dots at 203, 300 and 600 dpi, and read back', { timeout: 1200000 }, async () => {
  await withApp('printed-qr', async (s) => {
    await openCanvas(s);
    await page(s, `d.loadDesign([{ id: 'code', type: 'qrcode', name: 'Tracking', text: arguments[0], x: 113, y: 56, width: 40, height: 40, fill: '#ffffff' }]); d.clearSelection();`, TEXT);
    const results = [];
    for (const dpi of [203, 300, 600]) {
      await setUpPrinting(s, dpi);
      const width = dots(60, dpi);
      for (const level of ['L', 'M', 'Q', 'H']) {
        const modules = await page(s, `return t.qrModules(arguments[0], arguments[1])`, TEXT, level);
        const n = modules.length;
        // Canvas pixels: small enough for 1 dot a module (or none) at 203 dpi, a middling and a large box.
        for (const side of [16, 40, 100]) {
          let box = side;
          for (let attempt = 0; attempt < 2; attempt++) {
            await page(s, `d.updateShapes([{ id: 'code', props: { level: arguments[0], width: arguments[1], height: arguments[1] } }]);`, level, box);
            await settle(s);
            const k = Math.floor((box * dpi) / 96 / n + 1e-9);
            await openPrintDialog(s);
            const name = `${dpi}-${level}-${Math.round(box)}`;
            const printed = await printOnce(s, { language: 'zpl', queue: queue(), width, shot: name === '203-L-16' ? 'i29-qr-question' : null });
            if (printed.refused) {
              assert.equal(k, 0, `${name}: refused with ${k} dots a module: ${printed.refused}`);
              const mm = Number(/at least ([\d.]+) mm/.exec(printed.refused)?.[1]);
              assert.match(printed.refused, /The QR code "Tracking" is too small for \d+ dpi/);
              results.push(`${name}: refused, "${printed.refused}"`);
              // Made as large as the refusal says, as a user would; printed again.
              box = mm * MM;
              continue;
            }
            assert.ok(k >= 1, `${name}: printed with ${k} dots a module`);
            assert.equal(printed.warning !== null, k === 1, `${name}: asked first exactly when a module gets 1 dot (${k})`);
            if (printed.warning) assert.equal(printed.title, 'QR Code May Not Scan');
            // Every module k x k dots: the symbol is n k dots square and each dot is its module's.
            const at = darkBox(printed.rows);
            assert.deepEqual([at.width, at.height], [n * k, n * k], `${name}: the symbol is ${n} modules of ${k} dots`);
            let wrong = 0;
            for (let y = 0; y < n * k; y++)
              for (let x = 0; x < n * k; x++) wrong += (printed.rows[at.top + y][at.left + x] === '1') !== (modules[Math.floor(y / k)][Math.floor(x / k)] === '1');
            assert.equal(wrong, 0, `${name}: ${wrong} dots differ from the symbol's modules`);
            // Centred in its box, to the dot.
            const boxDots = (box * dpi) / 96;
            const boxLeft = ((113 - box / 2) * dpi) / 96;
            assert.ok(Math.abs(at.left - (boxLeft + (boxDots - n * k) / 2)) <= 1, `${name}: centred in its box`);
            const read = zbar(jobPicture(DIR, printed.pbm, name, k < 3 ? 3 : 1));
            assert.equal(read, `QR-Code:${TEXT}`, `${name}: zbarimg reads the code`);
            results.push(`${name}: ${n} modules of ${k} dot${k === 1 ? '' : 's'}${printed.warning ? ', asked first' : ''}; ${read}`);
            break;
          }
        }
      }
    }
    // The canvas draws the modules on the dots of the dialog's resolution: 2 dots a module at 203 dpi.
    await setUpPrinting(s, 203);
    await page(s, `d.updateShapes([{ id: 'code', props: { level: 'M', width: 40, height: 40 } }]); d.setCanvasScale(6);
      const st = t.stage(); st.position({ x: st.width() / 2 - 113 * 6, y: st.height() / 2 - 56 * 6 });`);
    await settle(s);
    await s.screenshot('i29-qr-canvas-203dpi');
    console.log(results.join('\n'));
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});

/**
 * The label's picture at a resolution as print renders it, as the hash of its dots (grey below 128, the
 * languages' one threshold).
 */
const PICTURE_DOTS = `
  const [dpi, done] = arguments;
  const img = new Image();
  img.onload = async () => {
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    const rows = [];
    for (let y = 0; y < img.height; y++) {
      let row = '';
      for (let x = 0; x < img.width; x++) {
        const i = (y * img.width + x) * 4;
        row += Math.floor((2126 * px[i] + 7152 * px[i + 1] + 722 * px[i + 2]) / 10000) < 128 ? '1' : '0';
      }
      rows.push(row);
    }
    const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(rows.join('\\n')));
    done({ width: img.width, height: img.height, sha: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') });
  };
  img.onerror = () => done(null);
  window.__quorixTest.renderLabelImage({ dpi, background: 'white' }).then((url) => { img.src = url; }, () => done(null));`;

test('a 100 x 150 mm label printed as ZPL at 203, 300 and 600 dpi carries fields within 99,999 bytes and prints its picture', { timeout: 600000 }, async () => {
  await withApp('printed-zpl-large', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelWidth: 100, labelHeight: 150 }); t.label.changed({ width: 100, height: 150 }); return true;`);
    await settle(s);
    // A shipping label: a frame, lines of text, a barcode and a QR code, over the whole height.
    await page(s, `d.loadDesign([
      { id: 'frame', type: 'rectangle', x: 189, y: 283.5, width: 370, height: 559, strokeWidth: 3, fill: 'transparent' },
      { id: 'to', type: 'text', text: 'TO: Alice Smith\\n12 Harbour Road\\nPORTSMOUTH PO1 3AB', x: 150, y: 60, width: 250, height: 80, fontSize: 22 },
      { id: 'bar', type: 'barcode', format: 'CODE128', text: 'SHIP-2026-000123', x: 189, y: 250, width: 320, height: 90 },
      { id: 'qr', type: 'qrcode', text: 'https://quorix.test/track?id=A-20931', x: 189, y: 430, width: 150, height: 150, fill: '#ffffff' },
    ]); d.clearSelection();`);
    await settle(s);
    const results = [];
    for (const dpi of [203, 300, 600]) {
      await setUpPrinting(s, dpi);
      await openPrintDialog(s);
      const width = dots(100, dpi);
      const printed = await printOnce(s, { language: 'zpl', queue: queue(), width });
      assert.equal(printed.refused, undefined);
      const job = readFileSync(printed.file, 'latin1');
      const fields = [...job.matchAll(/\^GFA,(\d+),(\d+),(\d+),/g)].map((m) => m.slice(1).map(Number));
      assert.ok(fields.length > 1, `${dpi} dpi: the picture goes in bands`);
      for (const [bytes, count, perRow] of fields) {
        assert.ok(bytes >= 1 && bytes <= 99999 && count === bytes, `${dpi} dpi: a field of ${bytes} bytes`);
        assert.equal(perRow, Math.ceil(width / 8));
      }
      const sent = await s.executeAsync(PICTURE_DOTS, dpi);
      assert.deepEqual([sent.width, sent.height], [width, dots(150, dpi)], `${dpi} dpi: the picture's size`);
      assert.equal(printed.rows.length, sent.height, `${dpi} dpi: every row of the picture printed`);
      const printedSha = createHash('sha256').update(printed.rows.join('\n')).digest('hex');
      assert.equal(printedSha, sent.sha, `${dpi} dpi: the decoded job is the picture, dot for dot`);
      results.push(`${dpi} dpi: ${width} x ${sent.height} dots in ${fields.length} fields of ${fields.map(([b]) => b).join(', ')} bytes`);
    }
    console.log(results.join('\n'));
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});
