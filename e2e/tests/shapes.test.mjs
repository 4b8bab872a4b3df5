// Pictures, barcodes, QR codes and tables in the real application: one of each on a label and in its
// 300 dpi picture, the placeholder of an invalid barcode, a table cell edited in place and a column border
// dragged, each undone, and the cell padding stepped down to 0.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, withApp } from '../wd.mjs';
import { keys, mouse, moveTo, onPicture, openCanvas, page, path, pngSize, press, release, settle, toScreen } from './canvas.helpers.mjs';

const ENTER = '\uE007';
const DPI_RATIO = 300 / 96;

/** A black disc on transparent, 120 x 120, as the image import makes them. */
const DISC_SCRIPT = `const c = document.createElement('canvas'); c.width = 120; c.height = 120;
  const g = c.getContext('2d'); g.beginPath(); g.arc(60, 60, 50, 0, Math.PI * 2); g.fill();
  return c.toDataURL('image/png');`;

/**
 * Counts the pixels of regions of a picture (rectangles in canvas pixels, scaled by `ratio`): dark (opaque,
 * all channels below 80), red (red above 200, green and blue below 80), light (all channels above 200 or
 * transparent).
 */
function regionStats(s, dataUrl, regions, ratio) {
  return onPicture(
    s,
    dataUrl,
    `const [regions, ratio] = args;
     return regions.map(([x, y, rw, rh]) => {
       const px = g.getImageData(Math.round(x * ratio), Math.round(y * ratio), Math.round(rw * ratio), Math.round(rh * ratio)).data;
       const n = { dark: 0, red: 0, light: 0, total: px.length / 4 };
       for (let i = 0; i < px.length; i += 4) {
         const [r, gr, b, a] = [px[i], px[i + 1], px[i + 2], px[i + 3]];
         if (a < 20 || (r > 200 && gr > 200 && b > 200)) n.light++;
         else if (r < 80 && gr < 80 && b < 80) n.dark++;
         else if (r > 200 && gr < 80 && b < 80) n.red++;
       }
       return n;
     });`,
    regions,
    ratio,
  );
}

test('one picture, barcode, QR code and table on a label, an invalid barcode as a black box, all in the 300 dpi picture', async () => {
  await withApp('shapes-every-type', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelMargin: 1 }); t.label.changed({ width: 60, height: 30, margin: 1 });`);
    await settle(s);
    const disc = await s.execute(DISC_SCRIPT);
    const shapes = [
      ['image', { id: 'logo', x: 28, y: 30, width: 40, height: 40, src: disc, stroke: '#ff0000', originalWidth: 120, originalHeight: 120, cropRight: 120, cropBottom: 120 }],
      ['image', { id: 'broken', x: 216, y: 102, width: 12, height: 12, src: 'data:image/png;base64,AAAA', stroke: '#0000ff' }],
      ['barcode', { id: 'code', x: 100, y: 30, width: 80, height: 40, text: 'Q-2024', fill: '#ffffff' }],
      ['barcode', { id: 'bad', x: 190, y: 30, width: 50, height: 30, format: 'EAN13', text: 'ABC' }],
      ['qrcode', { id: 'qr', x: 28, y: 84, width: 40, height: 40, text: 'https://quorix.test/größe', fill: '#ffffff', level: 'Q' }],
      ['table', {
        id: 'grid', x: 150, y: 86, rows: 2, cols: 3, colWidths: [40, 40, 40], rowHeights: [16, 16], width: 120, height: 32, fontSize: 9,
        cells: [[{ text: 'Item' }, { text: 'Qty' }, { text: 'Price' }], [{ text: 'Tea' }, { text: '2' }, { text: '3.50' }]],
      }],
    ];
    // The picture is asked for in the same step as the shapes are added: it must wait for every picture.
    const picture = await s.executeAsync(
      `const [shapes, done] = arguments; const t = window.__quorixTest; const d = t.design.getState();
       for (const [type, props] of shapes) d.addShape(type, props);
       t.design.getState().clearSelection();
       t.renderLabelImage({ dpi: 300, background: 'white' }).then(done, (e) => done('failed: ' + e));`,
      shapes,
    );
    assert.ok(picture.startsWith('data:image/png;base64,'), picture.slice(0, 80));
    const png = pngSize(picture);
    assert.deepEqual([png.width, png.height], [709, 354]);
    writeFileSync(join(OUT, 'shapes-label-300dpi.png'), png.bytes);

    const box = (x, y, w, h) => [x - w / 2 + 1, y - h / 2 + 1, w - 2, h - 2];
    const [logo, broken, code, bad, qr, grid] = await regionStats(
      s,
      picture,
      [box(28, 30, 40, 40), box(216, 102, 12, 12), box(100, 30, 80, 40), box(190, 30, 50, 30), box(28, 84, 40, 40), box(150, 86, 120, 32)],
      DPI_RATIO,
    );
    assert.ok(broken.light === broken.total, `a damaged picture draws nothing, never a box: ${JSON.stringify(broken)}`);
    assert.ok(logo.red > logo.total * 0.4 && logo.dark === 0, `the disc is tinted red: ${JSON.stringify(logo)}`);
    assert.ok(code.dark > code.total * 0.2 && code.light > code.total * 0.2, `bars and spaces: ${JSON.stringify(code)}`);
    assert.ok(bad.dark > bad.total * 0.98, `the invalid barcode is a black box: ${JSON.stringify(bad)}`);
    assert.ok(qr.dark > qr.total * 0.25 && qr.light > qr.total * 0.25, `QR modules: ${JSON.stringify(qr)}`);
    assert.ok(grid.dark > grid.total * 0.03 && grid.light > grid.total * 0.6, `grid lines and words: ${JSON.stringify(grid)}`);

    const nodes = await page(s, `const layer = t.stage().getLayers()[0];
      return d.shapes.map((shape) => { const n = layer.getChildren().find((c) => c.id() === shape.id);
        const pic = n.getClassName() === 'Image' ? n : n.findOne && n.findOne('Image');
        return [shape.id, n.getClassName(), pic?.image() ? pic.image().naturalWidth : null]; });`);
    assert.deepEqual(nodes.map(([id, kind]) => [id, kind]), [['logo', 'Group'], ['broken', 'Group'], ['code', 'Image'], ['bad', 'Image'], ['qr', 'Image'], ['grid', 'Group']]);
    assert.equal(nodes[0][2], 120, 'the picture node holds the loaded picture');
    await settle(s);
    await s.screenshot('shapes-every-type');

    // Fixing the value draws the symbol; a black stroke shows the picture untinted again.
    await page(s, `d.updateShapes([{ id: 'bad', props: { text: '590123412345' } }, { id: 'logo', props: { stroke: '#000000' } }]);`);
    await settle(s);
    const fixed = await s.executeAsync(`const done = arguments[0];
      window.__quorixTest.renderLabelImage({ dpi: 300, background: 'white' }).then(done, (e) => done('failed: ' + e));`);
    const [valid, black] = await regionStats(s, fixed, [box(190, 30, 50, 30), box(28, 30, 40, 40)], DPI_RATIO);
    assert.ok(valid.light > valid.total * 0.2, `a valid EAN-13 shows its spaces: ${JSON.stringify(valid)}`);
    assert.ok(black.dark > black.total * 0.4 && black.red === 0, `the disc is black again: ${JSON.stringify(black)}`);
    await s.screenshot('shapes-barcode-fixed');
  });
});

test('a table cell edited in place is one undo step; a dragged column border is another; padding 0 is drawn as 0', async () => {
  await withApp('shapes-table', async (s) => {
    await openCanvas(s);
    await page(s, `d.addShape('table', { id: 'grid', x: 113, y: 56, fontSize: 10 }); d.clearSelection();`);
    await settle(s);
    const before = await page(s, `return d.history.past.length;`);

    // The editor ends when it loses the focus: the window must have it before editing starts.
    await s.waitFor(`return document.hasFocus()`, { timeoutMs: 10000 });
    // Cell (1, 1) of the 180 x 60 table centred at (113, 56): its centre is at (113, 56).
    const cell = await toScreen(s, 113, 56);
    // Selected first: the canvas counts a double click by when it gets to each click, and on a busy machine
    // the first click of an unselected table (selection, transformer, panels) can outlast the double-click
    // window by itself.
    await mouse(s, [moveTo(...cell), press, release]);
    await settle(s);
    await mouse(s, [press, release, press, release]);
    await s.waitFor(`return document.activeElement && document.activeElement.tagName === 'TEXTAREA'`);
    const editing = await page(s, `return { ui: t.ui.getState().editingTableCell, selected: d.selectedShapes };`);
    assert.deepEqual(editing.ui, { tableId: 'grid', row: 1, col: 1 });
    assert.deepEqual(editing.selected, ['grid']);
    await keys(s, 'Price 3.50');
    await s.screenshot('shapes-table-cell-editing');
    await keys(s, ENTER);
    await settle(s);
    const edited = await page(s, `return { cell: d.shapes[0].cells[1][1], past: d.history.past.length,
      editor: !!document.querySelector('textarea'), ui: t.ui.getState() };`);
    assert.equal(edited.cell.text, 'Price 3.50');
    assert.equal(edited.editor, false);
    assert.equal(edited.past, before + 1, 'one undo step');
    assert.equal(edited.ui.editingTableCell, null);
    assert.deepEqual(edited.ui.selectedTableCell, { tableId: 'grid', row: 1, col: 1 });
    await s.screenshot('shapes-table-cell-edited');

    await page(s, `d.history.undo();`);
    await settle(s);
    assert.equal(await page(s, `return d.shapes[0].cells[1][1].text;`), '');
    await s.screenshot('shapes-table-cell-undone');
    await page(s, `d.history.redo();`);
    await settle(s);
    assert.equal(await page(s, `return d.shapes[0].cells[1][1].text;`), 'Price 3.50');

    // The first column border at canvas x 113 - 90 + 60 = 83; 30 screen pixels to the right move it 30
    // screen pixels, 30 / zoom canvas pixels: it stays under the pointer.
    const border = await toScreen(s, 83, 56);
    const zoom = await page(s, `return t.stage().scaleX();`);
    const view = await page(s, `return t.stage().position();`);
    await mouse(s, [moveTo(border[0], border[1])]);
    assert.equal(await page(s, `return t.stage().container().style.cursor;`), 'col-resize');
    await mouse(s, [press, ...path(border, [border[0] + 30, border[1] + 4], 6), release]);
    await settle(s);
    const resized = await page(s, `return { ...d.shapes[0], past: d.history.past.length };`);
    assert.ok(Math.abs(resized.colWidths[0] - (60 + 30 / zoom)) < 1e-9 && Math.abs(resized.colWidths[1] - (60 - 30 / zoom)) < 1e-9, JSON.stringify(resized.colWidths));
    assert.equal(resized.colWidths[2], 60);
    assert.equal(resized.width, 180);
    assert.equal(resized.x, 113, 'the table itself did not move');
    assert.deepEqual(await page(s, `return t.stage().position();`), view, 'nor did the canvas pan');
    assert.equal(resized.past, before + 2);
    await s.screenshot('shapes-table-column-resized');
    await page(s, `d.history.undo();`);
    await settle(s);
    assert.deepEqual(await page(s, `return d.shapes[0].colWidths;`), [60, 60, 60]);

    // The panel's Cell Padding stepped down to 0: the cell texts are drawn at the cells' edges, not 2 px in.
    await s.click('[title="Decrease Cell Padding"]');
    await s.click('[title="Decrease Cell Padding"]');
    await settle(s);
    const texts = await page(s, `return t.stage().findOne('#grid').find('Text').map((n) => [n.x(), n.y(), n.width()]);`);
    assert.equal(await page(s, `return d.shapes[0].cellPadding;`), 0);
    assert.deepEqual(texts[0], [0, 0, 60], 'cell (0, 0) text at its corner, the whole cell wide');
    await s.screenshot('shapes-table-padding-0');
  });
});
