// Every barcode the editor calls valid scans from the label's own picture at 203, 300 and 600 dpi: each
// symbol is rendered by the application's renderLabelImage over white, as a print job is, and read back
// with zbarimg; for MSI and pharmacode, which zbar does not read, the bar and space runs of the picture are
// compared with the encoder's module pattern.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { withApp, OUT } from '../wd.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';

const DPIS = [203, 300, 600];
const WIDE = 200;

// [format, value, what zbar reports (type and text), or null where zbar has no reader for the format]
const SYMBOLS = [
  ['CODE39', 'ABC-123456', 'CODE-39:ABC-123456'],
  ['CODE93', 'ABC-123456', 'CODE-93:ABC-123456'],
  ['CODE128', 'ABC-123456', 'CODE-128:ABC-123456'],
  ['EAN13', '1234567890128', 'EAN-13:1234567890128'],
  ['EAN8', '12345670', 'EAN-8:12345670'],
  ['EAN5', '01234', 'EAN-5:01234'],
  ['EAN2', '01', 'EAN-2:01'],
  ['UPC', '012345678905', 'UPC-A:012345678905'],
  ['ITF14', '10012345000017', 'I2/5:10012345000017'],
  ['ITF', '123456', 'I2/5:123456'],
  ['MSI', '1234567890', null],
  ['pharmacode', '1234', null],
  ['codabar', '1234567890', 'Codabar:A1234567890A'],
];

const ZBAR_ARGS = ['-q', '-Supca.enable', '-Sean2.enable', '-Sean5.enable', '-Scodabar.enable', '-Scode93.enable'];

/** Renders the label holding `fields` as its only shape, over white at `dpi`; answers the PNG data URL. */
async function renderAlone(s, fields, dpi) {
  await page(s, `d.loadDesign([{ ...d.shapes[0], ...arguments[0], id: d.shapes[0].id }]);`, fields);
  await settle(s);
  return s.executeAsync(
    `const [dpi, done] = arguments;
     window.__quorixTest.renderLabelImage({ dpi, background: 'white' }).then(done, (e) => done('error: ' + e.message));`,
    dpi,
  );
}

/**
 * The picture's runs along one row through the bars, the first run a bar: [[dark, length], ...], and
 * whether every pixel of that row is pure black or white.
 */
function rowRuns(s, url, row) {
  return s.executeAsync(
    `const [url, row, done] = arguments;
     const img = new Image();
     img.onload = () => {
       const c = document.createElement('canvas');
       c.width = img.width; c.height = img.height;
       const g = c.getContext('2d');
       g.drawImage(img, 0, 0);
       const px = g.getImageData(0, row, img.width, 1).data;
       const runs = [];
       let crisp = true;
       for (let x = 0; x < img.width; x++) {
         const v = px[4 * x];
         if (v !== 0 && v !== 255) crisp = false;
         const dark = v < 128;
         if (runs.length === 0 && !dark) continue;
         if (runs.length && runs[runs.length - 1][0] === dark) runs[runs.length - 1][1]++;
         else runs.push([dark, 1]);
       }
       if (runs.length && !runs[runs.length - 1][0]) runs.pop();
       done({ runs, crisp });
     };
     img.src = url;`,
    url,
    row,
  );
}

/** The module pattern as runs, the first run a bar, each run `dots` wide. */
function patternRuns(pattern, dots) {
  const runs = [];
  for (const bit of pattern.replace(/^0+|0+$/g, '')) {
    const dark = bit === '1';
    if (runs.length && runs[runs.length - 1][0] === dark) runs[runs.length - 1][1] += dots;
    else runs.push([dark, dots]);
  }
  return runs;
}

function zbar(file) {
  try {
    return execFileSync('zbarimg', [...ZBAR_ARGS, file], { encoding: 'utf8' }).trim();
  } catch (error) {
    return `(nothing read: ${String(error.stdout ?? '').trim() || error.status})`;
  }
}

test('every valid barcode of the thirteen formats decodes from the label picture at 203, 300 and 600 dpi', async () => {
  const dir = join(OUT, 'barcodes');
  mkdirSync(dir, { recursive: true });
  await withApp('barcodes', async (s) => {
    await openCanvas(s);
    // The default box, as "Add Barcode" makes it on the default 60 x 30 mm label.
    await s.click('[data-sidebar-button="Add Barcode"]');
    const created = await s.waitFor(`const d = window.__quorixTest.design.getState(); const b = d.shapes[0];
      return b && { width: b.width, height: b.height, fontSize: b.fontSize };`);
    assert.deepEqual(created, { width: 80, height: 40, fontSize: 9 });

    const cases = SYMBOLS.map(([format, value, read]) => ({ format, value, read, width: WIDE }));
    for (const [format, value, read] of SYMBOLS.filter(([f]) => ['EAN13', 'UPC', 'EAN8'].includes(f))) {
      for (const width of [created.width, 120, 160]) cases.push({ format, value, read, width, default: width === created.width });
    }

    const failures = [];
    const table = [];
    for (const c of cases) {
      const line = [`${c.format} ${c.width}px`];
      for (const dpi of DPIS) {
        const fields = { format: c.format, text: c.value, width: c.width, height: c.default ? created.height : 60, fontSize: created.fontSize, x: 113, y: 57 };
        const url = await renderAlone(s, fields, dpi);
        assert.match(url, /^data:image\/png;base64,/, `${c.format} at ${dpi} dpi: ${url.slice(0, 80)}`);
        const file = join(dir, `${c.format}-${c.width}-${dpi}.png`);
        writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
        // A row through the bars, above the value line.
        const row = Math.round(((fields.y - fields.height / 2 + 5) * dpi) / 96);
        const { runs, crisp } = await rowRuns(s, url, row);
        if (!crisp) failures.push(`${c.format} ${c.width}px ${dpi} dpi: grey pixels along the bars`);
        let verdict;
        if (c.read) {
          const got = zbar(file);
          verdict = got === c.read ? 'read' : `misread ${got}`;
        } else {
          const pattern = await page(s, `return t.barcodePattern(arguments[0], arguments[1]).join('');`, c.format, c.value);
          const dots = runs[0]?.[1] / patternRuns(pattern, 1)[0][1];
          const ok = Number.isInteger(dots) && dots >= 1 && JSON.stringify(runs) === JSON.stringify(patternRuns(pattern, dots));
          verdict = ok ? `runs=${dots}` : `runs differ`;
        }
        if (!verdict.startsWith('read') && !verdict.startsWith('runs=')) failures.push(`${c.format} ${c.width}px ${dpi} dpi: ${verdict}`);
        line.push(`${dpi}: ${verdict}`);
      }
      table.push(line.join(' | '));
    }
    console.log(table.join('\n'));
    assert.deepEqual(failures, []);
  });
});
