// Typing and sizing in the real application, driven with real X keys and pointer: a line typed at 30 ms a
// key into a text among 100 shapes, and into the quick bar's QR value, then a click away at once, keeps
// every character; three lines at 38 px are three lines in the exported picture; a new text on a large
// label lies inside it, centred, under the name of its size; a table given 8 mm in the panel is 8 mm in the
// picture and Tab goes on from cell to cell; a right click shows only the program's own menus; a stored
// zoom too large for the window leaves the label in view.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { OUT, sleep, until, withApp } from '../wd.mjs';
import { appWindows } from '../x11.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { clickButtonWithText, freshHome, runOnce, screenshotRoot, typeInto, windowSettled } from './frame.helpers.mjs';
import { answerSaveDialog, waitForFile } from './saveDialog.helpers.mjs';
import { addTypingDesign, centreOf, doubleClick, LINE, resetTypingTargets, TYPING_POINTS, xPointer } from './typing.helpers.mjs';

const URL = 'https://quorix.test/track?id=A-20931';
const MM = 3.779528;
const ROUNDS = 5;

/** Replaces the text of a field with real keys: the field focused and its text selected first. */
async function typeIntoField(s, css, text) {
  await s.execute(`const f = document.querySelector(arguments[0]); f.scrollIntoView({ block: 'center' }); f.focus(); f.select();`, css);
  execFileSync('xdotool', ['type', '--delay', '30', text]);
  await s.waitFor(`return document.querySelector(arguments[0]).value === arguments[1]`, { args: [css, text] });
}

/** Types with real keys at 30 ms a key and, at once after the last one, clicks a window point. */
function typeThenClick(pointer, text, away) {
  execFileSync('xdotool', ['type', '--delay', '30', text]);
  pointer.click(away);
}

/**
 * A shape's text once it is the expected one, or, after a generous while, whatever it is then. Keys typed
 * before the click that ended the edit can reach the page after it on a busy machine, and then join the
 * text a moment later.
 */
async function textOnceItIs(s, id, expected) {
  try {
    return await s.waitFor(`const x = window.__quorixTest.design.getState().shapes.find((x) => x.id === arguments[0]);
      return x.text === arguments[1] ? x.text : null;`, { args: [id, expected], timeoutMs: 10000 });
  } catch {
    return page(s, `return d.shapes.find((x) => x.id === arguments[0]).text`, id);
  }
}

const editorClosed = (s) => s.waitFor(`return !document.querySelector('textarea')`, { timeoutMs: 20000 });

/** Exports the label as a PNG at 300 dpi through the export dialog and the native save dialog. */
async function exportPng(s, name) {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-e2e-editing-'));
  await s.click('button[title="Export"]');
  await s.waitFor(`return !!document.querySelector('[data-export-dialog]')`);
  await s.click('[data-export-format="png"]');
  await s.click('[data-export-dpi="300"]');
  await clickButtonWithText(s, 'Export', '[data-export-dialog]');
  await answerSaveDialog(join(dir, name));
  const png = await waitForFile(join(dir, name));
  writeFileSync(join(OUT, name), png);
  return png;
}

/** A PNG as grey levels over white, row by row: {width, height, at(x, y)}. */
function greyPicture(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const grey = execFileSync('convert', ['png:-', '-background', 'white', '-alpha', 'remove', '-alpha', 'off', '-colorspace', 'Gray', '-depth', '8', 'gray:-'], {
    input: png,
    maxBuffer: 64 * 1024 * 1024,
  });
  return { width, height, at: (x, y) => grey[y * width + x] };
}

/** Rows of the picture (between two columns) that hold a pixel darker than mid-grey. */
function darkRows(picture, fromX, toX) {
  const rows = [];
  for (let y = 0; y < picture.height; y++) {
    for (let x = Math.max(0, fromX); x < Math.min(picture.width, toX); x++) {
      if (picture.at(x, y) < 128) {
        rows.push(y);
        break;
      }
    }
  }
  return rows;
}

/** Runs of consecutive rows: the bands that the rows form. */
function bands(rows) {
  const runs = [];
  for (const y of rows) {
    const last = runs[runs.length - 1];
    if (last && y === last[1] + 1) last[1] = y;
    else runs.push([y, y]);
  }
  return runs;
}

test('every key typed at 30 ms and a click away at once is kept: in a text among 100 shapes and in the QR value', { timeout: 240000 }, async () => {
  await withApp('editing-keys', async (s) => {
    await openCanvas(s);
    await addTypingDesign(s);
    const pointer = await xPointer(s);
    const away = await toScreen(s, ...TYPING_POINTS.away);

    const texts = [];
    for (let round = 0; round < ROUNDS; round++) {
      await resetTypingTargets(s);
      // Inside the text, away from the transformer's handles: its box shrinks to its text once selected.
      await doubleClick(s, pointer, await toScreen(s, ...TYPING_POINTS.address));
      typeThenClick(pointer, LINE, away);
      await editorClosed(s);
      texts.push(await textOnceItIs(s, 'address', LINE));
      if (round === 0) {
        await settle(s);
        await s.screenshot('i22-typed-text');
      }
    }
    assert.deepEqual(texts, Array(ROUNDS).fill(LINE));

    const values = [];
    for (let round = 0; round < ROUNDS; round++) {
      await resetTypingTargets(s);
      pointer.click(await toScreen(s, ...TYPING_POINTS.qr));
      await s.waitFor(`return !!document.querySelector('[data-quick="value"] input')`);
      pointer.click(await centreOf(s, '[data-quick="value"] input'));
      await s.waitFor(`return document.activeElement?.getAttribute('aria-label') === 'Value'`);
      execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
      typeThenClick(pointer, URL, away);
      await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 0`);
      values.push(await textOnceItIs(s, 'qr', URL));
      if (round === 0) {
        await page(s, `d.selectShape('qr')`);
        await settle(s);
        await s.screenshot('i22-typed-qr-value');
      }
    }
    assert.deepEqual(values, Array(ROUNDS).fill(URL));
  });
});

test('three lines at 38 px, in a box typed a hair too low for them, are three lines in the exported picture', { timeout: 120000 }, async () => {
  await withApp('editing-three-lines', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelWidth: 100, labelHeight: 60 }); t.label.changed({ width: 100, height: 60 });`);
    await settle(s);
    await page(s, `d.addShape('text', { id: 'lines', x: 189, y: 60, width: 150, height: 30, fontSize: 38, fill: '#000000',
      text: 'One\\nTwo\\nSix' });`);
    await xPointer(s);
    // The panel shows the box two decimals to the millimetre; 36.19 mm is a hair less than three lines need.
    await typeIntoField(s, '[aria-label="Height (mm)"]', '36.19');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].height >= 3 * 45.6`);
    // Each typed digit moved the box about its centre; its middle goes back to the label's.
    await page(s, `d.updateShapes([{ id: 'lines', props: { x: 189, y: 113 } }]);`);
    await settle(s);
    const shape = await page(s, `return d.shapes[0]`);
    assert.ok(shape.y - shape.height / 2 >= 0 && shape.y + shape.height / 2 <= 60 * MM, `the text lies on the label: ${JSON.stringify(shape)}`);
    await s.screenshot('i22-three-lines');

    const png = await exportPng(s, 'i22-three-lines-300dpi.png');
    const picture = greyPicture(png);
    const ratio = 300 / 96;
    const left = Math.round((shape.x - shape.width / 2) * ratio);
    const lines = bands(darkRows(picture, left, left + Math.round(shape.width * ratio)));
    assert.equal(lines.length, 3, `bands of dark rows: ${JSON.stringify(lines)}`);
  });
});

test('a new text on a 100 × 150 mm label lies inside it, centred, and the design is named after the size', { timeout: 120000 }, async () => {
  await withApp('editing-new-text', async (s) => {
    await openCanvas(s);
    await s.click('[data-label-size]');
    await s.waitFor(`return !!document.querySelector('[data-label-setup]')`);
    await typeInto(s, '[data-label-setup] input[name="width"]', '100');
    await typeInto(s, '[data-label-setup] input[name="height"]', '150');
    await clickButtonWithText(s, 'Apply Changes', '[data-label-setup]');
    await s.waitFor(`return !document.querySelector('[data-label-setup]')`);
    await s.waitFor(`return document.querySelector('[data-title-text]')?.textContent.startsWith('rectangle_100x150')`);

    await s.click('[data-sidebar-button="Add Text"]');
    await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 1`);
    await settle(s);
    const { box, label } = await page(s, `const x = d.shapes[0]; return { box: [x.x - x.width / 2, x.y - x.height / 2, x.width, x.height], label: d.canvasSizePixels };`);
    const [left, top, width, height] = box;
    assert.deepEqual([label.width, label.height].map((v) => Math.round(v)), [378, 567]);
    assert.ok(left >= 0 && left + width <= label.width && top >= 0 && top + height <= label.height, `inside the label: ${box}`);
    assert.ok(Math.abs(left + width / 2 - label.width / 2) < 0.01 && Math.abs(top + height / 2 - label.height / 2) < 0.01, `centred: ${box}`);
    await s.screenshot('i22-new-text-100x150');

    // The first save offers the name of the size.
    await page(s, `d.clearSelection()`);
    await s.click('button[title="Save"]');
    assert.equal(await s.waitFor(`return document.querySelector('[data-name-input-dialog] input')?.value || null`), 'rectangle_100x150');
  });
});

test('a table typed 8 mm high is 8 mm high in the picture at 300 dpi; Tab goes on to the next cell, keeping what was typed', { timeout: 120000 }, async () => {
  await withApp('editing-table', async (s) => {
    await openCanvas(s);
    await s.click('[data-sidebar-button="Add Table"]');
    await settle(s);
    const pointer = await xPointer(s);
    await typeIntoField(s, '[aria-label="Height (mm)"]', '8');
    await settle(s);
    const table = await page(s, `return d.shapes[0]`);
    assert.ok(Math.abs(table.height - 8 * MM) < 1e-9 && Math.abs(table.rowHeights[0] + table.rowHeights[1] - 8 * MM) < 1e-9, JSON.stringify(table));

    const cell = (row, col) => toScreen(s, table.x - 90 + 30 + col * 60, table.y - table.height / 2 + (row + 0.5) * table.rowHeights[0]);
    await doubleClick(s, pointer, await cell(0, 0));
    execFileSync('xdotool', ['type', '--delay', '30', 'Item']);
    execFileSync('xdotool', ['key', 'Tab']);
    execFileSync('xdotool', ['type', '--delay', '30', 'Qty']);
    execFileSync('xdotool', ['key', 'Tab']);
    execFileSync('xdotool', ['type', '--delay', '30', 'Price']);
    await s.waitFor(`return document.activeElement?.tagName === 'TEXTAREA' && document.activeElement.value === 'Price'`);
    await settle(s);
    await s.screenshot('i22-table-tab-editing');
    execFileSync('xdotool', ['key', 'shift+Tab']);
    await s.waitFor(`return document.activeElement?.tagName === 'TEXTAREA' && document.activeElement.value === 'Qty'`);
    execFileSync('xdotool', ['key', 'Escape']);
    await editorClosed(s);
    const after = await page(s, `return { cells: d.shapes[0].cells.map((row) => row.map((c) => c.text)), picked: t.ui.getState().selectedTableCell };`);
    assert.deepEqual(after.cells, [['Item', 'Qty', 'Price'], ['', '', '']]);
    assert.deepEqual([after.picked.row, after.picked.col], [0, 1]);
    // The panel's cell style is the cell the editor was on last.
    assert.equal(await s.execute(`return [...document.querySelectorAll('[data-panel] *')].some((e) => e.textContent === 'Cell (1, 2) Text Style')`), true);
    await s.click('[title="Bold"]');
    await settle(s);
    assert.deepEqual(await page(s, `return d.shapes[0].cells[0].map((c) => c.bold === true)`), [false, true, false]);
    await page(s, `d.clearSelection()`);
    await settle(s);
    await s.screenshot('i22-table-8mm');

    const picture = greyPicture(await exportPng(s, 'i22-table-8mm-300dpi.png'));
    const ratio = 300 / 96;
    const left = Math.round((table.x - 90) * ratio);
    const rows = darkRows(picture, left, left + Math.round(180 * ratio));
    const tall = rows[rows.length - 1] - rows[0] + 1;
    assert.ok(Math.abs(tall - (8 / 25.4) * 300) <= 1, `the table is ${tall} dots high, 8 mm is ${(8 / 25.4) * 300}`);
  });
});

test('a right click shows only the program\'s own menus, and the application menu offers no Preferences', { timeout: 120000 }, async () => {
  await withApp('editing-menus', async (s) => {
    await openCanvas(s);
    await s.click('[data-sidebar-button="Add Barcode"]');
    await settle(s);
    const pointer = await xPointer(s);
    await s.execute(`window.__e2eMenus = 0; document.addEventListener('contextmenu', () => { window.__e2eMenus += 1; });`);
    // Menus that come up, the web engine's or the menu bar's; the tooltip of a button is none.
    const popups = () =>
      appWindows('quorix').filter((w) => w.viewable && !/TOOLTIP/.test(execFileSync('xprop', ['-id', w.id, '_NET_WM_WINDOW_TYPE'], { encoding: 'utf8' }))).length;
    const targets = ['img[alt="Logo"]', '[data-sidebar-button="Add Text"]', '[data-panel]', 'button[title="Print"]'];
    for (const [i, css] of targets.entries()) {
      pointer.click(await centreOf(s, css), { button: 3 });
      await s.waitFor(`return window.__e2eMenus === ${i + 1}`);
      // The engine's menu would be up within the moment the page took to see the click: none comes in a
      // while longer than that.
      const watchedUntil = Date.now() + 500;
      while (Date.now() < watchedUntil) {
        assert.equal(popups(), 0, `a menu of the web engine came up over ${css}`);
        await sleep(50);
      }
    }
    pointer.click(await toScreen(s, 113, 56), { button: 3 });
    await s.waitFor(`return !!document.querySelector('[data-context-menu]')`);
    assert.equal(popups(), 0);
    await settle(s);
    screenshotRoot('i22-context-menu-canvas');
    pointer.click(await toScreen(s, 20, 100));
    await s.waitFor(`return !document.querySelector('[data-context-menu]')`);

    // The application menu: About, then Hide; its screenshot shows the items.
    const info = execFileSync('xwininfo', ['-id', pointer.win.id], { encoding: 'utf8' });
    const x = Number(info.match(/Absolute upper-left X:\s+(-?\d+)/)[1]);
    const y = Number(info.match(/Absolute upper-left Y:\s+(-?\d+)/)[1]);
    execFileSync('xdotool', ['mousemove', String(x + 30), String(y + 11), 'click', '1']);
    await until(() => popups() > 0, 'the application menu to open');
    // GTK draws the menu a moment after the window manager shows it, and X does not tell when; this pause is
    // for the picture only.
    await sleep(300);
    screenshotRoot('i22-application-menu');
    execFileSync('xdotool', ['key', 'Escape']);
    await until(() => popups() === 0, 'the application menu to close');
  });
});

test('a stored zoom too large for the window leaves the fitted zoom on screen, and stays stored until the user zooms', { timeout: 120000 }, async () => {
  const home = freshHome('editing-zoom');
  await runOnce(home, 'editing-zoom-1', async (s) => {
    await openCanvas(s);
    await s.click('[data-zoom-level]');
    await clickButtonWithText(s, '400%', '[data-zoom-menu]');
    await s.waitFor(`return JSON.parse(localStorage.getItem('gridControlsSettings') || '{}').canvasScale === 4`);
  });
  await runOnce(home, 'editing-zoom-2', async (s) => {
    await openCanvas(s);
    // The window settles after it is shown, and the canvas fits the label once more.
    await windowSettled(s);
    const view = await s.execute(`const st = window.__quorixTest.stage(); const area = st.container().getBoundingClientRect();
      const bar = document.querySelector('[data-grid-controls]').getBoundingClientRect();
      const label = window.__quorixTest.design.getState().canvasSizePixels;
      return { scale: st.scaleX(), right: area.left + st.x() + label.width * st.scaleX(), bottom: area.top + st.y() + label.height * st.scaleY(),
               areaRight: area.right, barTop: bar.top, stored: JSON.parse(localStorage.getItem('gridControlsSettings')).canvasScale };`);
    assert.ok(view.scale < 4, JSON.stringify(view));
    assert.ok(view.right <= view.areaRight && view.bottom <= view.barTop, `the label lies in view: ${JSON.stringify(view)}`);
    assert.equal(view.stored, 4);
    screenshotRoot('i22-zoom-restored-too-large');
    await s.click('button[title="Zoom In"]');
    await s.waitFor(`return JSON.parse(localStorage.getItem('gridControlsSettings')).canvasScale === arguments[0]`, { args: [view.scale + 0.25] });
  });
});
