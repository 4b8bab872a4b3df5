// Design files that try to hurt the editor: one of far too many shapes, one at the bound, and one whose
// pictures point outside the application. One start of the application serves all three.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { withApp } from '../wd.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';
import { clickButtonWithText, confirmAlert } from './frame.helpers.mjs';

const MM = 3.779528;
// One blue pixel, drawn as a blue square; a dropped picture draws nothing.
const PNG = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGOQ9bsBAAHPAURf8l/aAAAAAElFTkSuQmCC';

function designFile(nodes) {
  return {
    className: 'Stage',
    attrs: { width: 60 * MM, height: 30 * MM },
    children: [{ className: 'Layer', attrs: {}, children: nodes }],
    labelProperties: { name: 'Imported', labelWidth: 60, labelHeight: 30, labelType: 'rectangle' },
  };
}
const rectangles = (n) =>
  Array.from({ length: n }, (_, i) => ({ className: 'Rect', attrs: { id: `r${i}`, type: 'rectangle', x: 5 + (i % 200), y: 5 + (i % 100), width: 6, height: 6 } }));

test('a design file of too many shapes is refused, one at the bound loads, and only data pictures are loaded', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-design-files-'));
  const file = (name, content) => {
    const path = join(dir, name);
    writeFileSync(path, JSON.stringify(content));
    return path;
  };
  const huge = file('huge.json', designFile(rectangles(100_000)));
  const bound = file('bound.json', designFile(rectangles(10_000)));
  const picture = (id, src, x) => ({ className: 'Image', attrs: { id, name: id, type: 'image', src, x, y: 55, width: 32, height: 32 } });
  const pictures = file('pictures.json', designFile([
    picture('data', PNG, 30),
    picture('remote', 'http://127.0.0.1:9/logo.png', 70),
    picture('local', 'file:///etc/hosts', 110),
    picture('script', 'javascript:alert(1)', 150),
    picture('svg', 'data:image/svg+xml;base64,PHN2ZyB4bWxucz0naHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmcnLz4=', 190),
  ]));

  await withApp('design-files', async (s) => {
    await openCanvas(s);
    await page(s, `d.addShape('text', { id: 'mine', text: 'Before the import', x: 110, y: 56, width: 150, height: 30, fontSize: 16 }); d.clearSelection(); return true;`);
    await settle(s);
    const screen = () => page(s, `return [d.shapes.map((x) => x.id), window.__quorixTest?.label.get().labelName, window.labelWidth, t.stage().getLayers()[0].getChildren().filter((n) => n.id() === 'mine').length]`);
    const before = await screen();
    // A refused file leaves the library open, as a person would find it after the alert.
    const importFile = async (path) => {
      await s.waitFor(`return !document.querySelector('.swal2-container')`);
      if (!(await s.execute(`return !!document.querySelector('[data-import-input]')`))) await s.click('[data-sidebar-button="Open"]');
      await s.waitFor(`return !!document.querySelector('[data-import-input]')`);
      await s.type('[data-import-input]', path);
    };

    await importFile(huge);
    const alert = await s.waitFor(`return document.querySelector('.swal2-popup:not(.swal2-toast) .swal2-html-container')?.textContent || null`, { timeoutMs: 30000 });
    assert.equal(alert, 'This design has 100,000 shapes; the editor opens designs of at most 10,000 shapes. Nothing was loaded.');
    assert.deepEqual(await screen(), before);
    await s.screenshot('design-files-refused');
    await confirmAlert(s);

    // The text added above, and then the imported design, are unsaved work: each import asks first.
    const dropUnsaved = async () => {
      await s.waitFor(`return !!document.querySelector('[data-unsaved-changes-dialog]')`, { timeoutMs: 30000 });
      await clickButtonWithText(s, "Don't Save", '[data-unsaved-changes-dialog]');
    };
    await importFile(bound);
    await dropUnsaved();
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 10000`, { timeoutMs: 120000, intervalMs: 200 });
    await settle(s);
    // Every shape is a node of the canvas.
    assert.equal(await page(s, `const ids = new Set(d.shapes.map((x) => x.id)); return t.stage().getLayers()[0].getChildren().filter((n) => ids.has(n.id())).length`), 10000);
    await s.screenshot('design-files-bound');

    await importFile(pictures);
    await dropUnsaved();
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 5`, { timeoutMs: 60000 });
    await settle(s);
    assert.deepEqual(await page(s, `return d.shapes.map((x) => [x.id, x.src.slice(0, 22)])`), [
      ['data', 'data:image/png;base64,'], ['remote', ''], ['local', ''], ['script', ''], ['svg', ''],
    ]);
    // The canvas shows the data picture itself; a dropped one draws nothing, not even a box.
    const drawn = await page(s, `return t.stage().getLayers()[0].find('Image').map((n) => (n.image()?.src ?? '').slice(0, 22))`);
    assert.deepEqual(drawn, ['data:image/png;base64,']);
    await s.screenshot('design-files-pictures');
  });
});
