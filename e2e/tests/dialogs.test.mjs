// The library, print and export dialogs in the real application: a design saved through the name prompt and
// reopened from the library, a design file imported, a label printed through a private CUPS queue in a
// printer language and through the system path, and the label exported as PNG, PDF and JSON through the
// native save dialog, driven with real X key presses.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { APP, ELEMENT, until, withApp } from '../wd.mjs';
import { mouse, moveTo, openCanvas, page, pngSize, settle } from './canvas.helpers.mjs';
import { answerSaveDialog, waitForFile } from './saveDialog.helpers.mjs';
import { pageStill } from './frame.helpers.mjs';

const ROOT = resolve(import.meta.dirname, '..', '..');
const CUPS = join(ROOT, 'scripts', 'cups-test-server.sh');
const JOB_DOTS = join(dirname(APP), 'quorix_job_dots');
const MM = 3.779528;

let cups;
before(() => {
  cups = mkdtempSync(join(tmpdir(), 'quorix-e2e-dialogs-cups-'));
  chmodSync(cups, 0o755);
  execFileSync(CUPS, ['start', cups], { stdio: 'inherit' });
});
after(() => execFileSync(CUPS, ['stop', cups], { stdio: 'inherit' }));
const appEnv = () => ({ env: { CUPS_SERVER: join(cups, 'run', 'cups.sock') } });

/** Clicks the button whose text (or title) is `text`, inside the first element matching `within`. */
async function clickButton(s, within, text) {
  const el = await s.execute(
    `const root = document.querySelector(arguments[0]);
     return root && [...root.querySelectorAll('button, li[role="option"]')].find((b) => b.textContent.trim() === arguments[1] || b.title === arguments[1]) || null;`,
    within,
    text,
  );
  assert.ok(el, `no button "${text}" in ${within}`);
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
}

/** Chooses an option of the n-th drop-down list inside `within`. */
async function choose(s, within, index, label) {
  const el = await s.execute(`return document.querySelectorAll(arguments[0] + ' button[aria-haspopup="listbox"]')[arguments[1]]`, within, index);
  await s.cmd('POST', `/element/${el[ELEMENT]}/click`, {});
  await clickButton(s, 'body', label);
}

const toast = (s) => s.waitFor(`return document.querySelector('.swal2-toast .swal2-title')?.textContent || null`, { timeoutMs: 15000 });

/** Takes the toast on screen away, so that the next one read is the one the next step shows. */
async function noToast(s) {
  await s.execute(`document.querySelectorAll('.swal2-container').forEach((c) => c.remove());`);
}

async function addDesign(s) {
  await page(
    s,
    `d.addShape('rectangle', { x: 60, y: 56, width: 80, height: 60, fill: '#000000', stroke: '#000000' });
     d.addShape('text', { text: 'Shelf label', x: 160, y: 56, width: 110, height: 30, fontSize: 16 });
     d.clearSelection(); return true;`,
  );
  await settle(s);
}

test('a design saved through the name prompt is listed with its thumbnail and reopens from the library', async () => {
  await withApp('dialogs-library', async (s) => {
    await openCanvas(s);
    await addDesign(s);
    await s.click('button[title="Save"]');
    await s.waitFor(`return !!document.getElementById('nameInput')`);
    assert.equal(await s.execute(`return document.getElementById('nameInput').value`), 'rectangle_60x30');
    await s.screenshot('dialogs-save-name');
    const field = await s.find('#nameInput');
    await s.cmd('POST', `/element/${field}/clear`, {});
    await s.type('#nameInput', '  Shelf <A> & B  ');
    await clickButton(s, '[data-name-input-dialog]', 'Save');
    assert.equal(await toast(s), 'Design "Shelf <A> & B" saved successfully!');
    const saved = await s.execute(`return [window.designId, window.designKey, window.__quorixTest?.label.get().labelName, window.__quorixTest?.label.get().isNewDesign]`);
    assert.equal(saved[0], 1);
    assert.match(saved[1], /^[A-Za-z0-9]{10}$/);
    assert.deepEqual(saved.slice(2), ['Shelf <A> & B', false]);

    const listing = await s.invoke('list_labels', { args: { keyword: null, offset: 0, limit: 16 } });
    const [[row], total] = listing.value;
    assert.equal(total, 1);
    assert.deepEqual(row.slice(0, 6), [1, 'Shelf <A> & B', 'shelf label', saved[1], 60, 30]);
    assert.deepEqual([pngSize(row[6]).width, pngSize(row[6]).height], [200, 100]);

    // Another design takes the canvas; the library brings the saved one back.
    await page(s, `d.loadDesign([]); t.label.set({ designId: 0, designKey: '', labelName: 'Other', labelWidth: 40, labelHeight: 20, isNewDesign: true }); t.label.changed({ width: 40, height: 20 }); return true;`);
    await noToast(s);
    await s.click('[data-sidebar-button="Open"]');
    await s.waitFor(`return !!document.querySelector('[data-design-card]')`);
    const [cx, cy] = await s.execute(`const r = document.querySelector('[data-design-card]').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
    await mouse(s, [moveTo(cx, cy)]);
    await s.waitFor(`return !!document.querySelector('[data-design-card] button[title="Duplicate"]')`);
    await s.waitFor(`const img = document.querySelector('[data-design-card] img'); return !!img && img.complete && img.naturalWidth > 0`);
    await pageStill(s);
    await s.screenshot('dialogs-library');
    assert.equal(await s.execute(`return document.querySelector('[data-design-card] img').naturalWidth`), 200);
    await s.click('[data-design-card]');
    // The other design on the canvas was never saved: the library asks before it replaces it.
    await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]')`);
    await clickButton(s, '[data-unsaved-changes-dialog]', "Don't Save");
    assert.equal(await toast(s), 'Successfully loaded "Shelf <A> & B"');
    await settle(s);
    const opened = await page(s, `return [d.shapes.map((x) => x.type + ':' + (x.text ?? '')), window.designId, window.__quorixTest?.label.get().labelName, window.labelWidth, window.labelHeight, window.__quorixTest?.label.get().isNewDesign, !!document.querySelector('[data-open-dialog]')]`);
    assert.deepEqual(opened, [['rectangle:', 'text:Shelf label'], 1, 'Shelf <A> & B', 60, 30, false, false]);
    await s.screenshot('dialogs-library-opened');

    // Saving it again updates its row in place, without asking.
    await noToast(s);
    await page(s, `d.updateShapes([{ id: d.shapes[1].id, props: { text: 'Shelf label v2' } }]); return true;`);
    await s.click('button[title="Save"]');
    assert.equal(await toast(s), 'Design "Shelf <A> & B" updated successfully!');
    const again = await s.invoke('list_labels', { args: { keyword: 'v2', offset: 0, limit: 16 } });
    assert.deepEqual([again.value[1], again.value[0][0][0]], [1, 1]);

    // Leaving with unsaved changes (a step back in the history) asks first; "Cancel" stays.
    await noToast(s);
    await page(s, `d.updateShapes([{ id: d.shapes[1].id, props: { text: 'Shelf label v3' } }]); return true;`);
    await s.execute(`history.pushState(null, ''); history.back();`);
    await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]')`);
    await pageStill(s);
    await s.screenshot('dialogs-unsaved');
    await clickButton(s, '[data-unsaved-changes-dialog]', 'Cancel');
    assert.equal(await s.execute(`return !!document.querySelector('[data-unsaved-changes-dialog]')`), false);
    assert.equal(await page(s, `return d.shapes[1].text`), 'Shelf label v3');
    // Saved, the design leaves nothing to ask about for the library's steps below.
    await s.click('button[title="Save"]');
    assert.equal(await toast(s), 'Design "Shelf <A> & B" updated successfully!');
    await noToast(s);

    const hoverCard = async () => {
      await s.click('[data-sidebar-button="Open"]');
      await s.waitFor(`return !!document.querySelector('[data-design-card]')`);
      const [x, y] = await s.execute(`const r = document.querySelector('[data-design-card]').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 3];`);
      await mouse(s, [moveTo(x - 5, y), moveTo(x, y)]);
      await s.waitFor(`return !!document.querySelector('[data-design-card] button[title="Duplicate"]')`);
    };

    // A copy is a new design under the source's name with " (Copy)"; nothing is stored.
    await hoverCard();
    await s.click('[data-design-card] button[title="Duplicate"]');
    assert.equal(await toast(s), 'Duplicated "Shelf <A> & B" as new label');
    assert.deepEqual(await s.execute(`return [window.__quorixTest?.label.get().labelName, window.designKey, window.designId ?? null, window.__quorixTest?.label.get().isNewDesign]`), ['Shelf <A> & B (Copy)', '', null, true]);
    assert.equal((await s.invoke('list_labels', { args: { keyword: null, offset: 0, limit: 16 } })).value[1], 1);

    // Deleting asks, then removes the row; the design on the canvas stays.
    await noToast(s);
    await hoverCard();
    await s.click('[data-design-card] button[title="Delete"]');
    await s.waitFor(`return !!document.querySelector('[data-confirm-delete]')`);
    await s.screenshot('dialogs-delete');
    await clickButton(s, '[data-confirm-delete]', 'Delete');
    assert.equal(await toast(s), 'Label deleted successfully');
    await s.waitFor(`return document.querySelector('[data-library-total]')?.textContent === 'Total: 0'`);
    assert.equal(await s.execute(`return document.querySelectorAll('[data-design-card]').length`), 0);
    assert.equal(await page(s, `return d.shapes.length`), 2);
    await pageStill(s);
    await s.screenshot('dialogs-library-empty');
  });
});

test('a design file is imported from the library dialog', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-import-'));
  const file = join(dir, 'Crate-203dpi-2025-03-05.json');
  const node = (attrs) => ({ className: 'Rect', attrs });
  writeFileSync(
    file,
    JSON.stringify({
      className: 'Stage',
      attrs: { width: 80 * MM, height: 40 * MM },
      children: [{ className: 'Layer', attrs: {}, children: [
        node({ id: 'r1', type: 'rectangle', x: 100, y: 60, width: 120, height: 70, fill: '#1d4ed8' }),
        node({ id: 't1', type: 'text', x: 200, y: 100, width: 100, height: 30, text: 'Imported crate' }),
      ] }],
      designSize: { width: 80 * MM, height: 40 * MM },
      labelProperties: { designKey: 'IMPORTKEY1', name: 'Crate', templateId: 0, labelWidth: 80, labelHeight: 40, labelType: 'rectangle' },
      exportInfo: { format: 'Quorix Design File', version: '1.1', exportedAt: '2025-03-05T10:00:00.000Z' },
    }, null, 2),
  );
  await withApp('dialogs-import', async (s) => {
    await openCanvas(s);
    await addDesign(s);
    // "New Design" opens the label setup above the library; applying it starts an empty design.
    await s.click('[data-sidebar-button="Open"]');
    await s.waitFor(`return !!document.querySelector('[data-new-design]')`);
    await s.click('[data-new-design]');
    await s.waitFor(`return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Apply Changes')`);
    await pageStill(s);
    await s.screenshot('dialogs-new-design');
    await clickButton(s, 'body', 'Apply Changes');
    // The shapes on the canvas are unsaved: the library asks before it replaces them.
    await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]')`);
    await clickButton(s, '[data-unsaved-changes-dialog]', "Don't Save");
    await s.waitFor(`return !document.querySelector('[data-open-dialog]')`);
    assert.deepEqual(await page(s, `return [d.shapes.length, window.__quorixTest?.label.get().labelName, window.__quorixTest?.label.get().isNewDesign, window.designKey]`), [0, '', true, '']);

    await s.click('[data-sidebar-button="Open"]');
    await s.waitFor(`return !!document.querySelector('[data-new-design]')`);
    // The file chooser is the page's own file input; WebDriver hands it the file as a user would choose it.
    await s.type('[data-import-input]', file);
    await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]')`);
    await clickButton(s, '[data-unsaved-changes-dialog]', "Don't Save");
    assert.equal(await toast(s), 'Successfully loaded design from Crate-203dpi-2025-03-05.json');
    await settle(s);
    const state = await page(s, `return [d.shapes.map((x) => x.id + ':' + x.type), window.__quorixTest?.label.get().labelName, window.designKey, window.labelWidth, window.labelHeight, window.labelMargin, window.__quorixTest?.label.get().isNewDesign, window.designId ?? null, !!document.querySelector('[data-open-dialog]')]`);
    // An import is new to the library: its first save draws a key of its own.
    assert.deepEqual(state, [['r1:rectangle', 't1:text'], 'Crate', '', 80, 40, 0, true, null, false]);
    await s.screenshot('dialogs-imported');
  }, appEnv());
});

const jobsIn = (queue) => readdirSync(join(cups, 'out', queue)).filter((f) => f.endsWith('.prn')).sort((a, b) => parseInt(a) - parseInt(b));
async function nextJob(queue, before) {
  const jobs = await until(() => jobsIn(queue).length > before && jobsIn(queue), `a job to reach ${queue}`);
  return join(cups, 'out', queue, jobs.at(-1));
}

test('the print dialog prints the label through the CUPS queue in ZPL and through the system path', async () => {
  await withApp('dialogs-print', async (s) => {
    await openCanvas(s);
    await addDesign(s);
    await s.click('button[title="Print"]');
    await s.waitFor(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.complete || null`);
    // The spooler's answer can come after the preview on a busy machine.
    await s.waitFor(`return document.querySelector('[data-print-dialog] button[aria-haspopup="listbox"]')?.textContent !== 'Loading printers…'`);
    const shown = await s.execute(`return [...document.querySelectorAll('[data-print-dialog] button[aria-haspopup="listbox"]')].map((b) => b.textContent)`);
    assert.deepEqual(shown, ['quorix_default', 'Linux Printing (CUPS)', '203', 'Medium']);
    // One picture pixel per printer dot: 60 x 30 mm at 203 dpi.
    assert.deepEqual(await s.execute(`const i = document.querySelector('[data-print-dialog] img[alt="preview"]'); return [i.naturalWidth, i.naturalHeight]`), [480, 240]);
    await s.screenshot('dialogs-print');

    await choose(s, '[data-print-dialog]', 1, 'ZPL Protocol');
    let before = jobsIn('quorix_default').length;
    await clickButton(s, '[data-print-dialog]', 'Print');
    assert.equal(await toast(s), 'Print job sent successfully');
    assert.equal(await s.execute(`return !!document.querySelector('[data-print-dialog]')`), false);
    const zpl = await nextJob('quorix_default', before);
    const pbm = execFileSync(JOB_DOTS, ['zpl', zpl, '480'], { encoding: 'utf8' }).trim().split('\n');
    assert.equal(pbm[2], '480 240');
    const rows = pbm.slice(3);
    // The black rectangle (canvas 20..100 x 26..86) is black in dots (x 2.1146); the label corner is not.
    assert.equal(rows[120][120], '1');
    assert.equal(rows[5][5], '0');
    assert.equal(rows[120][470], '0');
    assert.deepEqual(JSON.parse(await s.execute(`return localStorage.getItem('printSettings')`)), {
      printerName: 'quorix_default', protocol: 'ZPL', dpi: 203, copies: 1, offsetX: 0, offsetY: 0, rotate90: false, printDepth: 12,
    });

    // The system path hands the picture itself to the spooler: the PNG at 480 x 240, opaque white where no
    // shape is drawn.
    await noToast(s);
    await s.click('button[title="Print"]');
    await s.waitFor(`return document.querySelector('[data-print-dialog] img[alt="preview"]')?.complete || null`);
    await choose(s, '[data-print-dialog]', 1, 'Linux Printing (CUPS)');
    before = jobsIn('quorix_default').length;
    await clickButton(s, '[data-print-dialog]', 'Print');
    assert.equal(await toast(s), 'Print job sent successfully');
    const picture = readFileSync(await nextJob('quorix_default', before));
    assert.equal(picture.toString('latin1', 1, 4), 'PNG');
    assert.deepEqual([picture.readUInt32BE(16), picture.readUInt32BE(20)], [480, 240]);
    const pixel = (x, y) => execFileSync('convert', ['png:-', '-format', `%[pixel:p{${x},${y}}]`, 'info:'], { input: picture, encoding: 'utf8' });
    // The spooler gets the raw job's dots, black and white, as grey samples.
    assert.match(pixel(5, 5), /white|gray\(255\)|rgba?\(255,255,255(,1)?\)|srgb\(255,255,255\)/i);
    assert.match(pixel(120, 120), /black|gray\(0\)|\(0,0,0/i);
  }, appEnv());
});

test('the export dialog writes PNG, PDF and JSON through the native save dialog; a cancelled one writes nothing', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-export-'));
  await withApp('dialogs-export', async (s) => {
    await openCanvas(s);
    await addDesign(s);
    await page(s, `t.label.set({ labelName: 'Shelf A' }); return true;`);
    await s.click('button[title="Export"]');
    await s.waitFor(`return !!document.querySelector('[data-export-dialog]')`);
    await s.screenshot('dialogs-export');

    // Cancelled: nothing written, nothing stored, the dialog stays.
    await s.click('[data-export-format="png"]');
    await clickButton(s, '[data-export-dialog]', 'Export');
    await answerSaveDialog(null, 'dialogs-export-save-dialog');
    // The dialog's button says "Exporting..." until the page has the save dialog's answer.
    await s.waitFor(`return [...document.querySelectorAll('[data-export-dialog] button')].some((b) => b.textContent.trim() === 'Export' && !b.disabled)`);
    assert.deepEqual(await s.execute(`return [!!document.querySelector('[data-export-dialog]'), localStorage.getItem('exportSettings')]`), [true, null]);
    assert.deepEqual(readdirSync(dir), []);

    const exportAs = async (format, dpi, name) => {
      await noToast(s);
      if (!(await s.execute(`return !!document.querySelector('[data-export-dialog]')`))) await s.click('button[title="Export"]');
      await s.click(`[data-export-format="${format}"]`);
      await s.click(`[data-export-dpi="${dpi}"]`);
      await clickButton(s, '[data-export-dialog]', 'Export');
      await answerSaveDialog(join(dir, name));
      return waitForFile(join(dir, name));
    };

    const png = await exportAs('png', 300, 'label.png');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [709, 354]);
    // The file carries its resolution, so other programs show it at the label's size.
    // Pixels per metre rounded up: a reader that drops the fraction of the dpi (CUPS's image filter) gets 300.
    const perInch = execFileSync('convert', ['png:-', '-units', 'PixelsPerInch', '-format', '%x %y', 'info:'], { input: png, encoding: 'utf8' });
    assert.deepEqual(perInch.split(' ').map((v) => Math.floor(Number(v))), [300, 300], perInch);
    assert.equal(await toast(s), 'Design successfully exported as PNG (300 DPI)!');
    // Without the background the label is transparent where no shape is drawn.
    assert.match(execFileSync('convert', ['png:-', '-format', '%[pixel:p{5,5}]', 'info:'], { input: png, encoding: 'utf8' }), /none|rgba\(0,0,0,0\)|srgba\(0,0,0,0\)/i);

    // With its background the picture is opaque to its very edges, and it states 203 dpi as the spooled
    // picture does: 7993 pixels per metre, which reads back as 203, not 202.
    await noToast(s);
    await s.click('button[title="Export"]');
    await s.click('[role="switch"][aria-label="Include Background"]');
    const backed = await exportAs('png', 203, 'backed.png');
    assert.equal(await toast(s), 'Design successfully exported as PNG (203 DPI)!');
    await noToast(s);
    await s.click('button[title="Export"]');
    await s.click('[role="switch"][aria-label="Include Background"]');
    assert.deepEqual([backed.readUInt32BE(16), backed.readUInt32BE(20)], [480, 240]);
    const phys = backed.indexOf('pHYs');
    assert.deepEqual([backed.readUInt32BE(phys + 4), backed.readUInt32BE(phys + 8), backed[phys + 12]], [7993, 7993, 1]);
    const edgeAlpha = (crop) =>
      execFileSync('convert', ['png:-', '-crop', crop, '+repage', '-alpha', 'extract', '-format', '%[fx:minima]', 'info:'], { input: backed, encoding: 'utf8' });
    for (const crop of ['480x1+0+0', '480x1+0+239', '1x240+0+0', '1x240+479+0']) assert.equal(edgeAlpha(crop), '1', `alpha along ${crop}`);

    const pdf = (await exportAs('pdf', 203, 'label.pdf')).toString('latin1');
    assert.ok(pdf.startsWith('%PDF-'));
    // The picture is compressed and, the label having no colour, grey with its transparency beside it.
    const image = pdf.match(/\/Subtype \/Image[^]*?stream/)[0];
    assert.match(image, /\/Filter \/FlateDecode/);
    assert.match(image, /\/ColorSpace \/DeviceGray/);
    assert.ok(pdf.length < 40000, `the PDF is ${pdf.length} bytes`);
    const box = pdf.match(/\/MediaBox \[([^\]]+)\]/)[1].trim().split(/\s+/).map(Number);
    assert.ok(Math.abs(box[2] - 170.08) < 0.01 && Math.abs(box[3] - 85.04) < 0.01, `page ${box}`);
    assert.equal(await toast(s), 'Design successfully exported as PDF (203 DPI)!');

    const json = JSON.parse((await exportAs('json', 600, 'label.json')).toString('utf8'));
    assert.deepEqual(json.labelProperties, { designKey: '', name: 'Shelf A', templateId: 0, labelWidth: 60, labelHeight: 30, labelType: 'rectangle', margin: 0 });
    assert.deepEqual(json.children[0].children.map((n) => n.attrs.type), ['rectangle', 'text']);
    assert.equal(await toast(s), 'Design successfully exported as JSON!');
    assert.deepEqual(JSON.parse(await s.execute(`return localStorage.getItem('exportSettings')`)), { format: 'json', dpi: 600, includeBackground: false });
  }, appEnv());
});
