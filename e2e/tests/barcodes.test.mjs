// Every barcode the editor calls valid scans from the label's own picture at 203, 300 and 600 dpi: each
// symbol is rendered by the application's renderLabelImage over white, as a print job is, and read back
// with zbarimg; for MSI and pharmacode, which zbar does not read, the bar and space runs of the picture are
// compared with the encoder's module pattern. A barcode that cannot be drawn or scanned is refused by print
// and export, driven through the real dialogs and a private CUPS queue.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { withApp, OUT, ELEMENT, until } from '../wd.mjs';
import { keys, onPicture, openCanvas, page, settle } from './canvas.helpers.mjs';
import { patternRuns, zbar } from './barcode.helpers.mjs';
import { alertOpened, confirmAlert } from './frame.helpers.mjs';

const CUPS = join(resolve(import.meta.dirname, '..', '..'), 'scripts', 'cups-test-server.sh');
let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-barcodes-cups-'));
  chmodSync(cups, 0o755);
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));

const DPIS = [203, 300, 600];
const WIDE = 200;

/**
 * How long a step that is sure to end may take before the test calls it a fault: a picture at 600 dpi, the
 * spooler's answer, a job through the private queue. A busy machine takes many times the usual for each;
 * only a step that never ends should fail, and it fails saying what it waited for.
 */
const FAULT_MS = 300000;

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

/** Renders the label holding `fields` as its only shape, over white at `dpi`; answers the PNG data URL. */
async function renderAlone(s, fields, dpi) {
  await page(s, `d.loadDesign([{ ...d.shapes[0], ...arguments[0], id: d.shapes[0].id }]);`, fields);
  await settle(s);
  // With the driver's limit on a script raised (see the test), and this client waiting as long.
  return s.cmd('POST', '/execute/async', {
    script: `const [dpi, done] = arguments;
     window.__quorixTest.renderLabelImage({ dpi, background: 'white' }).then(done, (e) => done('error: ' + e.message));`,
    args: [dpi],
  }, FAULT_MS + 10000);
}

/**
 * The picture's runs along one row (or, `vertical`, one column) through the bars, the first run a bar:
 * [[dark, length], ...], and whether every pixel of that line is pure black or white.
 */
function lineRuns(s, url, at, vertical) {
  return onPicture(
    s,
    url,
    `const [at, vertical] = args;
     const px = vertical ? g.getImageData(at, 0, 1, h).data : g.getImageData(0, at, w, 1).data;
     const runs = [];
     let crisp = true;
     for (let i = 0; i < px.length; i += 4) {
       const v = px[i];
       if (v !== 0 && v !== 255) crisp = false;
       const dark = v < 128;
       if (runs.length === 0 && !dark) continue;
       if (runs.length && runs[runs.length - 1][0] === dark) runs[runs.length - 1][1]++;
       else runs.push([dark, 1]);
     }
     if (runs.length && !runs[runs.length - 1][0]) runs.pop();
     return { runs, crisp };`,
    at,
    vertical,
  );
}

test('every valid barcode of the thirteen formats decodes from the label picture at 203, 300 and 600 dpi', async () => {
  const dir = join(OUT, 'barcodes');
  mkdirSync(dir, { recursive: true });
  await withApp('barcodes', async (s) => {
    await openCanvas(s);
    await s.cmd('POST', '/timeouts', { script: FAULT_MS });
    // The default box, as "Add Barcode" makes it on the default 60 x 30 mm label.
    await s.click('[data-sidebar-button="Add Barcode"]');
    const created = await s.waitFor(`const d = window.__quorixTest.design.getState(); const b = d.shapes[0];
      return b && { width: b.width, height: b.height, fontSize: b.fontSize };`);
    assert.deepEqual(created, { width: 80, height: 40, fontSize: 9 });

    const cases = SYMBOLS.map(([format, value, read]) => ({ format, value, read, width: WIDE }));
    for (const [format, value, read] of SYMBOLS.filter(([f]) => ['EAN13', 'UPC', 'EAN8'].includes(f))) {
      for (const width of [created.width, 120, 160]) cases.push({ format, value, read, width, default: width === created.width });
    }
    // Labels often carry their barcode turned a quarter.
    cases.push({ format: 'EAN13', value: '1234567890128', read: 'EAN-13:1234567890128', width: 100, rotation: 90 });

    const failures = [];
    const table = [];
    for (const c of cases) {
      const line = [`${c.format} ${c.width}px${c.rotation ? ` turned ${c.rotation}°` : ''}`];
      for (const dpi of DPIS) {
        const fields = {
          format: c.format, text: c.value, width: c.width, height: c.default ? created.height : 60, fontSize: created.fontSize,
          x: 113, y: 57, rotation: c.rotation ?? 0,
        };
        const url = await renderAlone(s, fields, dpi);
        assert.match(url, /^data:image\/png;base64,/, `${c.format} at ${dpi} dpi: ${url.slice(0, 80)}`);
        const file = join(dir, `${c.format}-${c.width}-${dpi}.png`);
        writeFileSync(file, Buffer.from(url.split(',')[1], 'base64'));
        // A line through the bars, above the value line; turned clockwise, the bars' top is on the right.
        const turned = c.rotation === 90;
        const at = turned ? fields.x + fields.height / 2 - 5 : fields.y - fields.height / 2 + 5;
        const { runs, crisp } = await lineRuns(s, url, Math.round((at * dpi) / 96), turned);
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

    await refusals(s);
  }, { env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });
});

/** Clicks the element whose text or title is `text` among those matching `css`. */
async function clickText(s, css, text) {
  const el = await s.waitFor(
    `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.trim() === arguments[1] || e.title === arguments[1]) || null;`,
    { args: [css, text] },
  );
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

/** The alert on screen as [title, text], once it shows; it is then closed with its OK button. */
async function alertShown(s, shot) {
  // The export's and the print's checks come first, and may draw the label.
  const shown = await s.waitFor(`const p = document.querySelector('.swal2-popup:not(.swal2-toast)');
    return p && [p.querySelector('.swal2-title')?.textContent, p.querySelector('.swal2-html-container')?.textContent];`, { timeoutMs: FAULT_MS });
  if (shot) {
    await alertOpened(s);
    await settle(s);
    execFileSync('import', ['-window', 'root', join(OUT, `${shot}.png`)]);
  }
  await confirmAlert(s);
  return shown;
}

const jobs = () => readdirSync(join(cups, 'out', 'quorix_default')).filter((f) => f.endsWith('.prn'));
// The jobs the spooler still holds for the queue, waiting or printing; with the files written, every job it was given.
const held = () =>
  execFileSync('lpstat', ['-o', 'quorix_default'], {
    encoding: 'utf8',
    env: { ...process.env, CUPS_SERVER: join(cups, 'run', 'cups.sock'), HOME: join(cups, 'client'), CUPS_SERVERROOT: join(cups, 'client') },
  }).trim();

async function refusals(s) {
  // The barcode as a user leaves it: EAN-13 with a value typed on the quick bar that it refuses.
  await page(s, `d.loadDesign([{ ...d.shapes[0], format: 'EAN13', text: '590123412345', width: 80, height: 40, x: 113, y: 57, rotation: 0 }]);
    d.selectShape(d.shapes[0].id);`);
  const value = await s.waitFor(`return document.querySelector('input[aria-label="Value"]')`);
  await s.cmd('POST', `/element/${value[ELEMENT]}/click`, {});
  await keys(s, 'ABC');
  await s.waitFor(`return document.querySelector('[data-testid="barcode-invalid"]')?.textContent.includes('Invalid EAN13')`);
  await settle(s);
  execFileSync('import', ['-window', 'root', join(OUT, 'barcodes-invalid-canvas.png')]);
  const refused = 'The barcode "Barcode 1" has a value that EAN13 does not accept.';

  await s.click('button[title="Export"]');
  await s.click('[data-export-format="png"]');
  await clickText(s, '[data-export-dialog] button', 'Export');
  assert.deepEqual(await alertShown(s, 'barcodes-export-refused'), ['Export Failed', refused]);
  assert.equal(await s.execute(`return !!document.querySelector('[data-export-dialog]')`), true);
  await clickText(s, '[data-export-dialog] button', 'Cancel');

  await s.click('button[title="Print"]');
  // Print is offered once the spooler has named its printers.
  await s.waitFor(`return [...document.querySelectorAll('[data-print-dialog] button')].some((b) => b.textContent.trim() === 'Print' && !b.disabled)`, { timeoutMs: FAULT_MS });
  const before = jobs().length;
  await clickText(s, '[data-print-dialog] button', 'Print');
  assert.deepEqual(await alertShown(s, 'barcodes-print-refused'), ['Print Failed', refused]);
  // The canvas still shows the shape, as the solid box of an invalid value.
  assert.equal(await page(s, `return !!t.stage().findOne('#' + d.shapes[0].id)?.isVisible();`), true);

  // Valid but too narrow for one dot per module at 203 dpi (189 modules in 169 dots); at 300 dpi it fits on
  // one dot per module, which asks first, and prints.
  await page(s, `d.updateShapes([{ id: d.shapes[0].id, props: { format: 'CODE128', text: 'SHIP-2026-000123' } }]);`);
  await clickText(s, '[data-print-dialog] button', 'Print');
  assert.deepEqual(await alertShown(s), ['Print Failed', 'The barcode "Barcode 1" is too narrow for 203 dpi: it needs a width of at least 23.65 mm.']);
  // A job handed to the spooler before the answer came would be held by it still, or written.
  assert.equal(held(), '', 'nothing reached the queue');
  assert.equal(jobs().length, before, 'nothing reached the queue');
  const dpi = await s.execute(`return document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')[2]`);
  await s.cmd('POST', `/element/${dpi[ELEMENT]}/click`, {});
  await clickText(s, 'li[role="option"]', '300');
  await clickText(s, '[data-print-dialog] button', 'Print');
  const asked = await s.waitFor(`const p = document.querySelector('.swal2-popup:not(.swal2-toast)'); return p && p.querySelector('.swal2-title')?.textContent;`, { timeoutMs: FAULT_MS });
  assert.equal(asked, 'Barcode May Not Scan');
  // A click while the question still grows in can miss its button on a slow machine.
  await alertOpened(s);
  await clickText(s, '.swal2-popup button', 'Print Anyway');
  // What shows next, the toast or an alert, so that a failure says which.
  const outcome = await s.waitFor(`const toast = document.querySelector('.swal2-toast .swal2-title');
    if (toast) return toast.textContent;
    const p = document.querySelector('.swal2-popup:not(.swal2-toast)');
    const title = p?.querySelector('.swal2-title')?.textContent;
    return title && title !== 'Barcode May Not Scan' && [title, p.querySelector('.swal2-html-container')?.textContent].join(': ');`, { timeoutMs: FAULT_MS });
  assert.equal(outcome, 'Print job sent successfully');
  await until(() => jobs().length > before && held() === '', 'the job to reach the queue', { timeoutMs: FAULT_MS });
  assert.equal(jobs().length, before + 1);
}
