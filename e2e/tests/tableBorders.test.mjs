// A table's inner borders follow the real pointer at every zoom: dragged with the X pointer at 100 %, 250 %
// and 400 % (chosen in the status bar's zoom menu), a column border and a row border end under the pointer,
// the column and row before them grown by the pointer's travel in canvas pixels, and one Ctrl+Z gives the
// sizes from before the press back.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { sleep, withApp } from '../wd.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { clickButtonWithText } from './frame.helpers.mjs';
import { xPointer } from './typing.helpers.mjs';

/** Presses the real pointer at a window point, moves it by (dx, dy) in small steps, and lets go. */
async function dragBy(pointer, [x, y], [dx, dy]) {
  execFileSync('xdotool', ['mousemove', ...pointer.screen([x, y]), 'mousedown', '1']);
  const steps = 6;
  for (let i = 1; i <= steps; i++) {
    await sleep(30);
    execFileSync('xdotool', ['mousemove', ...pointer.screen([x + (dx * i) / steps, y + (dy * i) / steps])]);
  }
  await sleep(50);
  execFileSync('xdotool', ['mouseup', '1']);
}

const table = (s) => page(s, `return d.shapes.find((x) => x.id === 'grid')`);

test('a table\'s column and row borders follow the pointer at 100 %, 250 % and 400 %', { timeout: 240000 }, async () => {
  await withApp('table-borders', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    const results = [];
    for (const percent of [100, 250, 400]) {
      const zoom = percent / 100;
      // A new 3 x 3 table of 60 x 20 cells in the middle of the 60 x 30 mm label, selected.
      await page(s, `d.loadDesign([{ id: 'grid', type: 'table', x: 113, y: 56, rows: 3, cols: 3, colWidths: [60, 60, 60], rowHeights: [20, 20, 20], width: 180, height: 60 }]);
        d.selectShape('grid');`);
      await s.click('[data-zoom-level]');
      await clickButtonWithText(s, `${percent}%`, '[data-zoom-menu]');
      await s.waitFor(`return window.__quorixTest.stage().scaleX() === arguments[0]`, { args: [zoom] });
      await settle(s);
      const start = await table(s);
      const left = start.x - start.width / 2;
      const top = start.y - start.height / 2;

      // The first column border, pressed in the middle of the first row and dragged 30 screen pixels right.
      const colBorder = await toScreen(s, left + 60, top + 10);
      await dragBy(pointer, colBorder, [30, 0]);
      await s.waitFor(`return window.__quorixTest.design.getState().history.canUndo()`);
      const afterCol = await table(s);
      const colUnder = await toScreen(s, left + afterCol.colWidths[0], top + 10);

      // The first row border, pressed in the first column (in view at every zoom) and dragged 4 screen pixels up.
      const rowBorder = await toScreen(s, left + 20, top + 20);
      await dragBy(pointer, rowBorder, [0, -4]);
      await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].rowHeights[0] !== 20`);
      const afterRow = await table(s);
      const rowUnder = await toScreen(s, left + 20, top + afterRow.rowHeights[0]);
      results.push(`${percent} %: columns ${afterCol.colWidths.map((v) => v.toFixed(2))}, rows ${afterRow.rowHeights.map((v) => v.toFixed(2))}`);

      // The pointer's travel in canvas pixels is the travel on screen divided by the zoom.
      assert.ok(Math.abs(afterCol.colWidths[0] - (60 + 30 / zoom)) <= 1 / zoom, `${percent} %: first column ${afterCol.colWidths[0]}`);
      assert.ok(Math.abs(afterCol.colWidths[0] + afterCol.colWidths[1] - 120) < 1e-9 && afterCol.width === 180, `${percent} %: the table keeps its width`);
      assert.ok(Math.abs(afterRow.rowHeights[0] - (20 - 4 / zoom)) <= 1 / zoom, `${percent} %: first row ${afterRow.rowHeights[0]}`);
      // Each border ends under the pointer, to the screen pixel.
      assert.ok(Math.abs(colUnder[0] - (colBorder[0] + 30)) <= 1, `${percent} %: the column border is at ${colUnder[0]}, the pointer at ${colBorder[0] + 30}`);
      assert.ok(Math.abs(rowUnder[1] - (rowBorder[1] - 4)) <= 1, `${percent} %: the row border is at ${rowUnder[1]}, the pointer at ${rowBorder[1] - 4}`);
      if (percent === 250) await s.screenshot('i29-table-border-250');

      // Each drag is one step: two Ctrl+Z give the sizes from before the presses.
      execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+z']);
      await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].rowHeights[0] === 20`);
      execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+z']);
      await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].colWidths[0] === 60`);
      assert.deepEqual((await table(s)).colWidths, [60, 60, 60]);
    }
    console.log(results.join('\n'));
  });
});
