// The print picture: made in the page as the printer's dots, a 1-bit PNG, it gives every printer language
// the very job the grey and colour picture of the label gave, and the spooler the same dots, over a table of labels and
// resolutions; the print dialog's preview is that picture, so what will not print does not show; and a
// dialog opened again after a change never shows the picture of the design before it. The spooler's tools
// are stand-ins that keep each job's bytes (tests/fake-spooler).

import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import { withApp } from '../wd.mjs';
import { onPicture, openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { xPointer } from './typing.helpers.mjs';
import { pageStill } from './frame.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
let spool;
let env;

before(() => {
  const root = mkdtempSync(join(tmpdir(), 'quorix-e2e-print-picture-'));
  const bin = join(root, 'bin');
  spool = join(root, 'spool');
  mkdirSync(bin);
  mkdirSync(spool);
  for (const tool of ['lp', 'lpr', 'lpstat']) symlinkSync(join(ROOT, 'tests', 'fake-spooler', 'fake-tool'), join(bin, tool));
  writeFileSync(join(spool, 'lpstat-d.stdout'), 'system default destination: Label\n');
  writeFileSync(join(spool, 'lpstat-e.stdout'), 'Label\n');
  env = { PATH: `${bin}:${process.env.PATH}`, FAKE_SPOOLER_DIR: spool };
});

const calls = (tool) => {
  try {
    return Number(readFileSync(join(spool, `${tool}.count`), 'utf8'));
  } catch {
    return 0;
  }
};
const lastJob = (tool) => readFileSync(join(spool, `${tool}.${calls(tool)}.job`));

/** A small grey ramp across the threshold, as a picture shape's source: its scaled pixels land on both sides. */
const RAMP = `const c = document.createElement('canvas'); c.width = 64; c.height = 16; const g = c.getContext('2d');
  for (let x = 0; x < 64; x++) { const v = 96 + x; g.fillStyle = 'rgb(' + v + ',' + v + ',' + v + ')'; g.fillRect(x, 0, 1, 16); }
  return c.toDataURL('image/png');`;

// Labels of the day: fills on both sides of the threshold (grey 127 prints, grey 128 does not; red prints,
// green does not), hairlines, turned and round shapes, small and large text, barcodes, QR codes, a table, a
// picture with a grey ramp, path text on a round label, and widths that are no whole number of bytes.
const LABELS = [
  {
    name: 'price label 50 x 25 mm',
    label: { labelWidth: 50, labelHeight: 25, labelType: 'rectangle' },
    shapes: (ramp) => [
      ['rectangle', { x: 20, y: 20, width: 24, height: 16, fill: '#7f7f7f', strokeWidth: 0 }],
      ['rectangle', { x: 48, y: 20, width: 24, height: 16, fill: '#808080', strokeWidth: 0 }],
      ['rectangle', { x: 76, y: 20, width: 24, height: 16, fill: '#ff0000', strokeWidth: 0, rotation: 17 }],
      ['rectangle', { x: 104, y: 20, width: 24, height: 16, fill: '#00ff00', stroke: '#000000', strokeWidth: 0.7 }],
      ['line', { x: 150, y: 12, width: 60, height: 1, strokeWidth: 0.3, rotation: 8 }],
      ['circle', { x: 170, y: 30, width: 18, height: 18, strokeWidth: 1.3, fill: '#9a9a9a' }],
      ['text', { x: 60, y: 48, width: 110, height: 12, text: 'Organic Apples 1 kg', fontSize: 9, fontFamily: 'Oswald' }],
      ['text', { x: 40, y: 60, width: 70, height: 6, text: 'best before 2027-01-31', fontSize: 4 }],
      ['barcode', { x: 120, y: 72, width: 110, height: 24, format: 'EAN13', text: '590123412345' }],
      ['qrcode', { x: 22, y: 78, width: 26, height: 26, text: 'https://quorix.test/p/4711', level: 'M' }],
      ['image', { x: 165, y: 52, width: 30, height: 8, src: ramp, originalWidth: 64, originalHeight: 16, cropRight: 64, cropBottom: 16 }],
    ],
  },
  {
    name: 'round label 40 mm',
    label: { labelWidth: 40, labelHeight: 40, labelType: 'circle' },
    shapes: () => [
      ['path-text', { x: 76, y: 76, width: 130, height: 130, text: 'QUORIX COFFEE ROASTERS EST 2026 -', fontSize: 9 }],
      ['qrcode', { x: 76, y: 76, width: 44, height: 44, text: 'lot 42', level: 'H' }],
      ['polygon', { x: 76, y: 120, width: 20, height: 12, sides: 6, strokeWidth: 0.9 }],
      ['text', { x: 76, y: 40, width: 60, height: 8, text: 'Batch 0042', fontSize: 6 }],
    ],
  },
  {
    name: 'shipping label 100 x 150 mm',
    label: { labelWidth: 100, labelHeight: 150, labelType: 'rectangle' },
    shapes: () => [
      ['rectangle', { x: 189, y: 283, width: 366, height: 555, strokeWidth: 2.5 }],
      ['text', { x: 120, y: 40, width: 200, height: 30, text: 'QUORIX LOGISTICS', fontSize: 20, fontStyle: 'bold' }],
      ['text', { x: 120, y: 90, width: 200, height: 60, text: 'Ship to: Jane Example\n42 Harbour Road, Unit 7\n1234 AB Portsville', fontSize: 10 }],
      ['barcode', { x: 189, y: 200, width: 300, height: 70, format: 'CODE128', text: '0098-1123-4455' }],
      ['table', {
        x: 189, y: 330, rows: 3, cols: 3, colWidths: [100, 100, 100], rowHeights: [20, 20, 20], width: 300, height: 60, fontSize: 8,
        cells: [[{ text: 'Item' }, { text: 'Qty' }, { text: 'kg' }], [{ text: 'Tea' }, { text: '2' }, { text: '0.5' }], [{ text: 'Rice' }, { text: '1' }, { text: '2.0' }]],
      }],
      ['qrcode', { x: 300, y: 470, width: 90, height: 90, text: 'https://quorix.test/track/0098-1123-4455', level: 'Q' }],
      ['geometry', { x: 80, y: 470, width: 60, height: 60, points: [14, 0, 17, 10, 28, 10, 19, 17, 22, 28, 14, 21, 6, 28, 9, 17, 0, 10, 11, 10], fill: '#777777' }],
    ],
  },
  {
    name: 'two-inch label 50.8 x 25.4 mm, rows of no whole bytes',
    label: { labelWidth: 50.8, labelHeight: 25.4, labelType: 'rectangle' },
    shapes: () => [
      ['rectangle', { x: 96, y: 48, width: 192, height: 96, strokeWidth: 1 }],
      ['text', { x: 96, y: 48, width: 150, height: 20, text: 'Shelf B-17', fontSize: 14 }],
    ],
  },
];

const RESOLUTIONS = [203, 300, 600];
const PROTOCOLS = ['TSPL', 'ZPL', 'EPL', 'CPCL', 'windows_printing'];

/** Shows a label of the table on the canvas. */
async function showLabel(s, { label, shapes }) {
  const ramp = await s.execute(RAMP);
  await page(s, `t.label.set(arguments[0]); t.label.changed({ width: arguments[0].labelWidth, height: arguments[0].labelHeight, margin: 0 });
    d.loadDesign([]); for (const [type, props] of arguments[1]) d.addShape(type, props); d.clearSelection();`, label, shapes(ramp));
  await settle(s);
}

/** The job each protocol's print of `imageData` hands to the spooler, as bytes. */
async function jobsOf(s, imageData, { width, height, dpi, rotate90 = false }) {
  const jobs = {};
  for (const protocol of PROTOCOLS) {
    const tool = protocol === 'windows_printing' ? 'lpr' : 'lp';
    const before = calls(tool);
    const answer = await s.invoke('print_label_protocol', {
      payload: { printerName: 'Label', imageData, width, height, offsetX: 1, offsetY: 0.5, copies: 1, dpi, protocol, rotate90, printDepth: 12 },
    });
    assert.deepEqual(answer, { ok: true, value: null }, protocol);
    assert.equal(calls(tool), before + 1, `${protocol}: one job`);
    jobs[protocol] = lastJob(tool);
  }
  return jobs;
}

/** A 1-bit PNG's header, resolution and rows (padding bits cleared), as one text. */
function pngContent(bytes) {
  const kept = {};
  const data = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') data.push(bytes.subarray(at + 8, at + 8 + length));
    else if (type !== 'IEND') kept[type] = bytes.subarray(at + 8, at + 8 + length).toString('hex');
    at += 12 + length;
  }
  const width = bytes.readUInt32BE(16);
  const rows = Buffer.from(inflateSync(Buffer.concat(data)));
  const stride = 1 + Math.ceil(width / 8);
  if (width % 8) for (let at = stride - 1; at < rows.length; at += stride) rows[at] &= (0xff << (8 - (width % 8))) & 0xff;
  return JSON.stringify({ ...kept, rows: rows.toString('hex') });
}

const pngHeader = (dataUrl) => {
  const bytes = Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), depth: bytes[24], colour: bytes[25] };
};

test('the 1-bit print picture gives every language the job of the grey picture byte for byte, and the spooler its dots', { timeout: 900000 }, async () => {
  await withApp('print-picture-jobs', async (s) => {
    await openCanvas(s);
    for (const entry of LABELS) {
      await showLabel(s, entry);
      for (const dpi of RESOLUTIONS) {
        const what = `${entry.name} at ${dpi} dpi`;
        const [grey, dots] = await s.executeAsync(`const [dpi, done] = arguments; const t = window.__quorixTest;
          (async () => [await t.renderLabelImage({ dpi, background: 'white' }), await t.renderPrintPicture(dpi)])().then(done, (e) => done(['failed: ' + e, '']));`, dpi);
        const a = pngHeader(grey);
        assert.deepEqual(pngHeader(dots), { width: a.width, height: a.height, depth: 1, colour: 0 }, `${what}: a 1-bit grey picture of the label's size`);
        const size = { width: entry.label.labelWidth, height: entry.label.labelHeight, dpi, rotate90: dpi === 300 };
        const [before, after] = [await jobsOf(s, grey, size), await jobsOf(s, dots, size)];
        // The spooler gets the dialog's own 1-bit file as it came, which the program encodes differently
        // from a picture of another kind: the same header, resolution and dots, in other compressed bytes.
        for (const protocol of PROTOCOLS) {
          const same = protocol === 'windows_printing' ? pngContent(before[protocol]) === pngContent(after[protocol]) : before[protocol].equals(after[protocol]);
          assert.ok(same, `${what}, ${protocol}: the same job`);
        }
        // Not two blank labels: the ZPL graphic holds dots.
        assert.match(after.ZPL.toString('latin1'), /\^GFA,\d+,\d+,\d+,[0-9A-F]*[1-9A-F]/, `${what}: the label has dots`);
      }
    }
  }, { env });
});

/** The preview's own pixels: its size, whether every one is black or white, and the grey at canvas points. */
async function previewPixels(s, points, ratio) {
  const src = await s.execute(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.src ?? null`);
  assert.ok(src, 'a preview is shown');
  return onPicture(s, src, `const [points, ratio] = args;
    const px = g.getImageData(0, 0, w, h).data;
    let twoTone = true;
    for (let i = 0; i < px.length; i += 4) if ((px[i] !== 0 && px[i] !== 255) || px[i] !== px[i + 1] || px[i] !== px[i + 2]) { twoTone = false; break; }
    return { width: w, height: h, twoTone, at: points.map(([x, y]) => px[(Math.round(y * ratio) * w + Math.round(x * ratio)) * 4]) };`, points, ratio);
}

test('the preview shows the dots the job carries: a mid-grey fill that will not print is not in it, at each resolution', async () => {
  await withApp('print-picture-preview', async (s) => {
    await openCanvas(s);
    // Grey 128 (#808080) stays white on the label; grey 127 (#7f7f7f) prints black; black text prints.
    await page(s, `t.label.set({ labelWidth: 60, labelHeight: 30, labelType: 'rectangle' }); t.label.changed({ width: 60, height: 30, margin: 1.5 });
      d.loadDesign([]);
      d.addShape('rectangle', { id: 'mid', x: 50, y: 50, width: 70, height: 50, fill: '#808080', strokeWidth: 0 });
      d.addShape('rectangle', { id: 'dark', x: 140, y: 50, width: 70, height: 50, fill: '#7f7f7f', strokeWidth: 0 });
      d.addShape('text', { id: 'word', x: 113, y: 95, width: 150, height: 16, text: 'GREY 128 WILL NOT PRINT', fontSize: 10 });
      d.clearSelection();`);
    await settle(s);
    const pointer = await xPointer(s);
    const printButton = await s.execute(`const r = document.querySelector('button[title="Print"]').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
    pointer.click(printButton);
    await s.waitFor(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.complete || null`);
    await pageStill(s);
    const at203 = await previewPixels(s, [[50, 50], [140, 50], [5, 5]], 203 / 96);
    assert.deepEqual(at203, { width: 480, height: 240, twoTone: true, at: [255, 0, 255] });
    await s.screenshot('print-preview-grey-fill');

    // At another resolution the preview is drawn again, in its dots.
    const dpiField = await s.execute(`const b = document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[2].getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2];`);
    pointer.click(dpiField);
    const option = await s.waitFor(`const li = [...document.querySelectorAll('li[role="option"]')].find((o) => o.textContent === '300');
      if (!li) return null; const r = li.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
    pointer.click(option);
    await s.waitFor(`const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return i?.complete && i.naturalWidth === 709 || null`);
    const at300 = await previewPixels(s, [[50, 50], [140, 50], [5, 5]], 300 / 96);
    assert.deepEqual(at300, { width: 709, height: 354, twoTone: true, at: [255, 0, 255] });
    await pageStill(s);
    await s.screenshot('print-preview-grey-fill-300dpi');
  }, { env });
});

test('the print dialog opened again after a change never shows the picture of the design before it', async () => {
  await withApp('print-picture-reopen', async (s) => {
    await openCanvas(s);
    await page(s, `d.loadDesign([]); d.addShape('rectangle', { id: 'box', x: 60, y: 56, width: 60, height: 40, fill: '#000000' }); d.clearSelection();`);
    await settle(s);
    const pointer = await xPointer(s);
    const centreOf = (css) => s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, css);
    const printButton = await centreOf('button[title="Print"]');
    // Every picture the preview holds from the moment it is put on the page, and at every frame.
    const WATCH = `window.__previews = [];
      const seen = () => { const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); if (i && window.__previews.at(-1) !== i.src) window.__previews.push(i.src); };
      new MutationObserver(seen).observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['src'] });
      const frame = () => { seen(); if (window.__previews) requestAnimationFrame(frame); }; frame();`;
    await s.execute(WATCH);
    let shown = null;
    for (let round = 0; round < 4; round++) {
      pointer.click(printButton);
      await s.waitFor(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.complete || null`);
      await pageStill(s);
      const previews = await s.execute(`return window.__previews`);
      if (shown) assert.ok(!previews.includes(shown), `opening ${round + 1}: the picture of the earlier design was never shown (${previews.length} pictures seen)`);
      assert.equal(previews.length, 1, `opening ${round + 1}: one picture, the design's own`);
      shown = previews[0];
      pointer.click(await s.execute(`const b = [...document.querySelectorAll('[data-print-dialog] button')].find((el) => el.textContent.trim() === 'Cancel');
        const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`));
      await s.waitFor(`return !document.querySelector('[data-print-dialog]')`);
      await s.execute(`window.__previews = []`);
      // A change with real keys: the box selected with the pointer, moved by an arrow key.
      pointer.click(await toScreen(s, 60, 56));
      await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1`);
      const x = await page(s, `return d.shapes[0].x`);
      execFileSync('xdotool', ['key', '--clearmodifiers', 'Right']);
      await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].x !== arguments[0]`, { args: [x] });
      await page(s, `d.clearSelection();`);
      await settle(s);
    }
  }, { env });
});
