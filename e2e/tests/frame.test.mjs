// The editor frame in the real application: layout, adding shapes from the sidebar and the gallery, the
// context menu, the label setup, zoom and unit, renaming, and the label settings kept across a close.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withApp } from '../wd.mjs';
import { pressKeys } from '../keys.mjs';
import { mouse, moveTo, page, settle, toScreen } from './canvas.helpers.mjs';
import { clickButtonWithText, confirmAlert, freshHome, openEditor, pageStill, runOnce, screenshotRoot, textOf, typeInto, waitForExit, windowSettled } from './frame.helpers.mjs';

const MM = 3.779528;
const TIMES = '\u00d7';

const rect = (s, css) =>
  s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round);`, css);

test('the whole editor, shapes from the sidebar and the gallery, and the context menu on a shape', async () => {
  await withApp('frame-editor', async (s) => {
    await openEditor(s);
    const [w, h] = await s.execute('return [window.innerWidth, window.innerHeight]');

    // Sidebar 64 px, title bar 48 px, side panel 280 px, the canvas in the rest less the title allowance.
    assert.deepEqual(await rect(s, '[data-app-sidebar]'), [0, 0, 64, h]);
    assert.deepEqual(await rect(s, '[data-app-header]'), [64, 0, w - 64, 48]);
    assert.deepEqual(await rect(s, '.canvas-stage-area'), [344, 48, w - 344, h - 56]);
    assert.equal(await textOf(s, '[data-title-text]'), `rectangle_60x30 (60 ${TIMES} 30mm)`);
    assert.equal(await textOf(s, '[data-label-size]'), `60 ${TIMES} 30 mm`);
    assert.equal(await s.execute(`return document.querySelectorAll('[data-window-buttons] button').length`), 3);
    const fonts = await page(s, 'return t.ui.getState().fontFamilies');
    assert.deepEqual(fonts.slice(0, 3), ['Manrope', 'Oswald', 'Product Sans']);
    assert.ok(fonts.length > 13, 'the installed families follow the interface ones');
    assert.equal(new Set(fonts).size, fonts.length);
    await s.screenshot('frame-editor');

    // Sidebar adds.
    await s.click('[data-sidebar-button="Add Text"]');
    await s.click('[data-sidebar-button="Add QR Code"]');
    let shapes = await page(s, 'return d.shapes.map((x) => [x.type, x.name, Math.round(x.x), Math.round(x.y)])');
    const centre = [Math.round(30 * MM), Math.round(15 * MM)];
    assert.deepEqual(shapes.map((x) => x.slice(0, 2)), [['text', 'Text 1'], ['qrcode', 'QR Code 1']]);
    assert.deepEqual(shapes[1].slice(2), centre);

    // The gallery: open, look, pick two entries.
    await s.click('[data-sidebar-button="Add Shape"]');
    await s.waitFor(`return !!document.querySelector('[data-shape-gallery]')`);
    await s.screenshot('frame-gallery');
    await s.click('[data-gallery-tile="Five-pointed star"]');
    assert.equal(await s.execute(`return !!document.querySelector('[data-shape-gallery]')`), false);
    await s.click('[data-sidebar-button="Add Shape"]');
    await s.click('[data-gallery-tile="Rounded rectangle"]');
    shapes = await page(s, 'return d.shapes.map((x) => ({ type: x.type, name: x.name, w: x.width, h: x.height, r: x.cornerRadius ?? null }))');
    assert.deepEqual(shapes.slice(2), [
      { type: 'geometry', name: 'Geometry 1', w: 55, h: 55, r: null },
      { type: 'rectangle', name: 'Rectangle 1', w: 70, h: 45, r: 10 },
    ]);
    // Move the rectangle aside so that the right click below lands on it alone.
    await page(s, `const id = d.shapes[3].id; d.updateShapes([{ id, props: { x: 175, y: 60 } }]); d.clearSelection();`);
    await settle(s);
    await s.screenshot('frame-shapes-added');

    // A right click on the rectangle selects it and opens the menu at the pointer.
    const [px, py] = await toScreen(s, 175, 60);
    await mouse(s, [moveTo(px, py), { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }]);
    await s.waitFor(`return !!document.querySelector('[data-context-menu]')`);
    assert.equal(await textOf(s, '[data-context-menu-header]'), 'Rectangle');
    const [mx, my] = await rect(s, '[data-context-menu]');
    assert.deepEqual([mx, my], [px, py - 8], 'the menu lies at the pointer, 8 px above it');
    await s.screenshot('frame-context-menu');
    await s.click('[data-context-menu] [data-action="sendToBack"]');
    assert.equal(await s.execute(`return !!document.querySelector('[data-context-menu]')`), false);
    assert.equal(await page(s, 'return d.shapes[0].type'), 'rectangle');

    // The context button beside the selection opens the same menu; Lock from it locks the rectangle.
    await s.waitFor(`return !!document.querySelector('[data-context-button]')`);
    await s.click('[data-context-button]');
    await s.waitFor(`return !!document.querySelector('[data-context-menu]')`);
    await s.click('[data-context-menu] [data-action="lock"]');
    assert.equal(await page(s, 'return d.shapes[0].locked'), true);

    // A right click on an empty spot clears the selection and offers Select All alone.
    const [ex, ey] = await toScreen(s, 20, 100);
    await mouse(s, [moveTo(ex, ey), { type: 'pointerDown', button: 2 }, { type: 'pointerUp', button: 2 }]);
    await s.waitFor(`return document.querySelector('[data-context-menu-header]')?.textContent === 'Background'`);
    assert.deepEqual(await s.execute(`return [...document.querySelectorAll('[data-context-menu] [role=menuitem]')].map((b) => b.textContent)`), ['Select All']);
    await s.click('[data-context-menu] [data-action="selectAll"]');
    assert.equal(await page(s, 'return d.selectedShapes.length'), 4);
    await settle(s);
    screenshotRoot('frame-editor-window');

    // Real key presses reach the keyboard map through GTK: Delete removes the selection, Ctrl+Z brings it
    // back, Ctrl+/ opens the user guide.
    pressKeys('Delete');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 0`);
    pressKeys('ctrl+z');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 4`);
    pressKeys('ctrl+slash');
    await s.waitFor(`return window.__quorixTest.ui.getState().openDialogs.includes('shortcutsHelp')`);
  });
});

test('the label setup changes the label; zoom buttons, the zoom menu and the unit switch; rename from the title bar', async () => {
  await withApp('frame-setup', async (s) => {
    await openEditor(s);

    await s.click('[data-label-size]');
    await s.waitFor(`return !!document.querySelector('[data-label-setup]')`);
    await s.click('[data-label-type="circle"]');
    await typeInto(s, 'input[name="width"]', '40');
    await typeInto(s, 'input[name="margin"]', '2');
    await s.waitFor(`return document.querySelector('input[name="width"]').value === '40' && document.querySelector('input[name="margin"]').value === '2'`);
    await pageStill(s);
    await s.screenshot('frame-label-setup');
    assert.equal(await s.execute(`return document.querySelector('input[name="height"]').disabled`), true);
    await clickButtonWithText(s, 'Apply Changes');
    await s.waitFor(`return !document.querySelector('[data-label-setup]')`);
    assert.deepEqual(await page(s, 'return [window.labelWidth, window.labelHeight, window.labelMargin, window.labelType, d.canvasSizePixels.width]'), [
      40,
      40,
      2,
      'circle',
      40 * MM,
    ]);
    assert.equal(await textOf(s, '[data-label-size]'), `40 ${TIMES} 40 mm`);
    // The default name follows the label it names.
    assert.equal(await textOf(s, '[data-title-text]'), `circle_40x40 (40 ${TIMES} 40mm)`);

    // A refused size: the alert names the rule, the dialog stays open.
    await s.click('[data-label-size]');
    await typeInto(s, 'input[name="width"]', '5');
    await clickButtonWithText(s, 'Apply Changes');
    await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Invalid Label Size'`);
    assert.equal(await textOf(s, '.swal2-html-container'), 'Label width cannot be less than 10mm (10mm)');
    await confirmAlert(s);
    await s.waitFor(`return !document.querySelector('.swal2-container')`);
    await clickButtonWithText(s, 'Cancel', '[data-label-setup]');
    await s.waitFor(`return !document.querySelector('[data-label-setup]')`);

    // Zoom: the fit of a 40 mm circle, then a step in, a step out and a preset.
    const fitted = await page(s, 'return d.canvasScale');
    await s.click('button[title="Zoom In"]');
    assert.equal(await page(s, 'return d.canvasScale'), fitted + 0.25);
    await s.click('button[title="Zoom Out"]');
    await s.click('button[title="Zoom Out"]');
    assert.equal(await page(s, 'return d.canvasScale'), fitted - 0.25);
    await s.click('[data-zoom-level]');
    await s.waitFor(`return !!document.querySelector('[data-zoom-menu]')`);
    await s.screenshot('frame-zoom-menu');
    // Only zooms the canvas can take are offered: 50 % is the first.
    assert.equal(await s.execute(`return document.querySelector('[data-zoom-menu] button').textContent`), '50%');
    await clickButtonWithText(s, '50%', '[data-zoom-menu]');
    assert.equal(await page(s, 'return d.canvasScale'), 0.5);
    assert.equal(await textOf(s, '[data-zoom-level]'), '50%');
    assert.deepEqual(await s.execute(`return JSON.parse(localStorage.getItem('gridControlsSettings'))`), { canvasScale: 0.5 });
    await s.click('[data-zoom-level]');
    await clickButtonWithText(s, '300%', '[data-zoom-menu]');
    assert.equal(await textOf(s, '[data-zoom-level]'), '300%');

    // The unit switch: title, status bar and stored settings follow.
    await clickButtonWithText(s, 'inch', '[data-unit-switch]');
    assert.equal(await textOf(s, '[data-label-size]'), `1.57 ${TIMES} 1.57 in`);
    assert.equal(await textOf(s, '[data-title-text]'), `circle_40x40 (1.57 ${TIMES} 1.57in)`);
    assert.equal(await s.execute(`return JSON.parse(localStorage.getItem('quorix.labelSettings')).rulerUnit`), 'in');
    await settle(s);
    await s.screenshot('frame-inches');

    // Rename from the title bar.
    await s.click('[data-title-text]');
    await s.waitFor(`return !!document.querySelector('#nameInput')`);
    assert.equal(await s.execute(`return document.querySelector('#nameInput').value`), 'circle_40x40');
    await typeInto(s, '#nameInput', 'Shelf A');
    await s.screenshot('frame-rename');
    await clickButtonWithText(s, 'Rename');
    await s.waitFor(`return !document.querySelector('#nameInput')`);
    assert.equal(await s.execute('return window.__quorixTest?.label.get().labelName'), 'Shelf A');
    assert.equal(await textOf(s, '[data-title-text]'), `Shelf A (1.57 ${TIMES} 1.57in)`);
    screenshotRoot('frame-renamed');
  });
});

test('closing the main window stores the label settings, and the next start restores them', async () => {
  const home = freshHome('frame-close');

  // First run: a round 40 mm label with a 2 mm margin in inches, then the title bar's close button.
  await runOnce(home, 'frame-close-1', async (s, driver) => {
    await openEditor(s);
    await s.click('[data-label-size]');
    await s.click('[data-label-type="circle"]');
    await typeInto(s, 'input[name="width"]', '40');
    await typeInto(s, 'input[name="margin"]', '2');
    await clickButtonWithText(s, 'Apply Changes');
    await s.waitFor(`return !document.querySelector('[data-label-setup]')`);
    await clickButtonWithText(s, 'inch', '[data-unit-switch]');
    // A zoom that shows the whole label in the window; one too large for it is not restored.
    await s.click('[data-zoom-level]');
    await clickButtonWithText(s, '150%', '[data-zoom-menu]');
    // Changed without being stored: only the close request can store this.
    await page(s, `t.label.set({ labelWidth: 45, labelHeight: 45 }); localStorage.removeItem('quorix.labelSettings');`);
    await s.click('button[aria-label="Close window"]');
    await waitForExit(driver);
  });

  // Second run: the label as it was at the close; then the native close request, as the window manager sends it.
  await runOnce(home, 'frame-close-2', async (s, driver) => {
    await openEditor(s);
    assert.deepEqual(await page(s, 'return [window.labelWidth, window.labelHeight, window.labelMargin, window.labelType, t.ui.getState().rulerUnit]'), [
      45,
      45,
      2,
      'circle',
      'in',
    ]);
    assert.equal(await textOf(s, '[data-title-text]'), `circle_45x45 (1.77 ${TIMES} 1.77in)`);
    assert.equal(await textOf(s, '[data-label-size]'), `1.77 ${TIMES} 1.77 in`);
    // The zoom of the last run, although the window settled into its size after the first fit.
    await windowSettled(s);
    assert.equal(await textOf(s, '[data-zoom-level]'), '150%');
    assert.deepEqual(await s.execute(`return JSON.parse(localStorage.getItem('gridControlsSettings'))`), { canvasScale: 1.5 });
    await settle(s);
    await s.screenshot('frame-restored');
    await page(s, `t.label.set({ labelWidth: 80, labelHeight: 50, labelType: 'rectangle', labelMargin: 0 }); t.ui.getState().setRulerUnit('mm');`);
    await page(s, `localStorage.removeItem('quorix.labelSettings')`);
    // The window may be gone before the command's answer gets back to the driver, so the answer is not awaited.
    await s.execute(`window.webkit.messageHandlers.ipc.postMessage({ cmd: 'close_window' }).catch(() => {}); return true;`);
    await waitForExit(driver);
  });

  await runOnce(home, 'frame-close-3', async (s) => {
    await openEditor(s);
    assert.equal(await textOf(s, '[data-title-text]'), `rectangle_80x50 (80 ${TIMES} 50mm)`);
  });
});
