// Number fields with real X keys and pointer: a number typed into a field and ended by a click at once
// lands whole, every key of it, in the side panel (Width, after the steps that once replaced the field's
// element mid-typing), in the quick bar (Font Size) and in a dialog (Label Setup's Width); 20 runs each at
// 30 ms and at 10 ms a key. And the print dialog's Copies shows, once left, the number that will print.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { withApp } from '../wd.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { centreOf, xPointer } from './typing.helpers.mjs';
import { confirmAlert, pageStill } from './frame.helpers.mjs';

const RUNS = 20;
const DELAYS = [30, 10];
const PIXELS_PER_MM = 3.779528;

const key = (...keys) => execFileSync('xdotool', ['key', '--clearmodifiers', ...keys]);
const typeAt = (delay, text) => execFileSync('xdotool', ['type', '--delay', String(delay), text]);

/**
 * Watches what becomes of the keys typed into a field: every key press the page is handed, with the tag of
 * its target, whether that is the element that had the focus when typing began, and whether it went on
 * past the window to the page's elements. The engine may hand a key typed before a click to what the click
 * focused; the page then takes it at the window, before any element sees it, for the field it was typed into.
 */
async function watchTyping(s) {
  await s.execute(`window.__typed = [];
    const records = new WeakMap();
    window.addEventListener('keydown', (e) => {
      const t = e.target;
      const record = { key: e.key, on: t.tagName + (t.getAttribute?.('aria-label') ? ' ' + t.getAttribute('aria-label') : ''), same: t === window.__field, passed: false };
      records.set(e, record);
      window.__typed.push(record);
    }, true);
    document.addEventListener('keydown', (e) => { const record = records.get(e); if (record) record.passed = true; }, true);`);
}

/** Clicks a field with the real pointer and notes it as the element typed into. */
async function clickField(s, pointer, css) {
  pointer.click(await centreOf(s, css));
  await s.waitFor(`return document.activeElement?.matches(arguments[0]) ?? false`, { args: [css] });
  await s.execute(`window.__field = document.activeElement; window.__typed = [];`);
}

/** The keys of `text` that reached another element than the field they were typed into. */
const strayKeys = (s, text) =>
  s.execute(`return window.__typed.filter((k) => arguments[0].includes(k.key) && !k.same && k.passed)`, [...text]);

/** How many keys of `text` the engine handed elsewhere and the page took back for the field. */
const keysTakenBack = (s, text) =>
  s.execute(`return window.__typed.filter((k) => arguments[0].includes(k.key) && !k.same && !k.passed).length`, [...text]);

const emptyCanvas = async (s) => toScreen(s, 20, 100);

/** An empty design, then a text added by a real click on Add Text, selected, with the quick bar showing its font. */
async function aloneNewText(s, pointer) {
  await page(s, `d.loadDesign([]);`);
  await settle(s);
  pointer.click(await centreOf(s, '[data-sidebar-button="Add Text"]'));
  await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1 && !!document.querySelector('[data-quick="font"]')`);
}

/**
 * What `read` (a script body over the design's state `d`) gives once `lands` (over its value `v`) holds:
 * a panel field writes what was typed once the typing pauses, at the next frame, so the value lands a
 * moment after the click that ended it. One that never lands is read as it stands after 10 s.
 */
async function whenLanded(s, read, lands) {
  await s
    .waitFor(`const d = window.__quorixTest.design.getState(); const v = (() => { ${read} })(); return ${lands};`, { timeoutMs: 10000 })
    .catch(() => undefined);
  return page(s, read);
}

/** Waits for the selection to be gone, and for every key typed before the click to have been handled. */
async function clickedAway(s, text) {
  await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 0`, { timeoutMs: 20000 });
  await s.waitFor(`return window.__typed.filter((k) => arguments[0].includes(k.key)).length >= arguments[0].length`, {
    args: [[...text]],
    timeoutMs: 20000,
  });
  await settle(s);
}

test('a width typed into the side panel after a font change, an undo and a deletion lands whole, clicked away at once', { timeout: 900000 }, async () => {
  await withApp('number-fields-width', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    await watchTyping(s);
    const results = [];
    let takenBack = 0;
    for (const delay of DELAYS) {
      for (let run = 1; run <= RUNS; run++) {
        // A text, its font family and size set in the quick bar.
        await aloneNewText(s, pointer);
        await clickField(s, pointer, '[data-quick="font"] input[aria-label="Font Family"]');
        key('ctrl+a');
        typeAt(delay, 'DejaVu Serif');
        await clickField(s, pointer, '[data-quick="font"] input[aria-label="Font Size"]');
        key('ctrl+a');
        typeAt(delay, '27');
        await s.waitFor(`const [t] = window.__quorixTest.design.getState().shapes; return t.fontSize === 27 && t.fontFamily === 'DejaVu Serif'`);
        // The canvas clicked, the last step undone, the text deleted.
        pointer.click(await emptyCanvas(s));
        await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 0`);
        key('ctrl+z');
        await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].fontSize !== 27`);
        const text = await page(s, `return d.shapes[0]`);
        pointer.click(await toScreen(s, text.x, text.y));
        await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1`);
        key('Delete');
        await s.waitFor(`return window.__quorixTest.design.getState().shapes.length === 0`);
        // A rectangle from the gallery.
        pointer.click(await centreOf(s, '[data-sidebar-button="Add Shape"]'));
        await s.waitFor(`return !!document.querySelector('[data-gallery-tile="Rectangle"]')`);
        pointer.click(await centreOf(s, '[data-gallery-tile="Rectangle"]'));
        await s.waitFor(`const d = window.__quorixTest.design.getState(); return d.shapes.length === 1 && d.selectedShapes.length === 1 && !document.querySelector('[data-shape-gallery]')`);
        await settle(s);
        // Width clicked, all of it selected, 42.5 typed and the canvas clicked at once.
        await clickField(s, pointer, 'input[aria-label="Width (mm)"]');
        key('ctrl+a');
        typeAt(delay, '42.5');
        pointer.click(await emptyCanvas(s));
        await clickedAway(s, '42.5');
        const width = await whenLanded(s, `return d.shapes[0].width / ${PIXELS_PER_MM}`, 'Math.abs(v - 42.5) < 1e-6');
        assert.deepEqual(await strayKeys(s, '42.5'), [], `${delay} ms a key, run ${run}: every key reached the field`);
        takenBack += await keysTakenBack(s, '42.5');
        assert.ok(Math.abs(width - 42.5) < 1e-6, `${delay} ms a key, run ${run}: the width is ${width} mm, not 42.5 mm`);
        results.push(width);
      }
    }
    console.log(`widths: ${results.map((w) => w.toFixed(3)).join(' ')}; keys taken back for the field: ${takenBack}`);
  });
});

test('a font size typed into the quick bar lands whole, clicked away at once', { timeout: 600000 }, async () => {
  await withApp('number-fields-font-size', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    await watchTyping(s);
    let takenBack = 0;
    for (const delay of DELAYS) {
      for (let run = 1; run <= RUNS; run++) {
        await aloneNewText(s, pointer);
        await settle(s);
        await clickField(s, pointer, '[data-quick="font"] input[aria-label="Font Size"]');
        key('ctrl+a');
        typeAt(delay, '42.5');
        pointer.click(await emptyCanvas(s));
        await clickedAway(s, '42.5');
        assert.deepEqual(await strayKeys(s, '42.5'), [], `${delay} ms a key, run ${run}: every key reached the field`);
        takenBack += await keysTakenBack(s, '42.5');
        assert.equal(await whenLanded(s, 'return d.shapes[0].fontSize', 'v === 42.5'), 42.5, `${delay} ms a key, run ${run}: the font size`);
      }
    }
    console.log(`keys taken back for the field: ${takenBack}`);
  });
});

test("a width typed into Label Setup lands whole, applied at once; Copies shows what will print once left", { timeout: 600000 }, async () => {
  await withApp('number-fields-dialogs', async (s) => {
    await openCanvas(s);
    const pointer = await xPointer(s);
    await watchTyping(s);
    let takenBack = 0;
    for (const delay of DELAYS) {
      for (let run = 1; run <= RUNS; run++) {
        pointer.click(await centreOf(s, '[data-label-size]'));
        await s.waitFor(`return !!document.querySelector('[data-label-setup] input[name="width"]')`);
        await clickField(s, pointer, '[data-label-setup] input[name="width"]');
        key('ctrl+a');
        const width = `${40 + run}.5`;
        typeAt(delay, width);
        const apply = await s.execute(`const b = [...document.querySelectorAll('[data-label-setup] button')].find((el) => el.textContent === 'Apply Changes');
          const r = b.getBoundingClientRect(); return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`);
        pointer.click(apply);
        await s.waitFor(`return !document.querySelector('[data-label-setup]')`, { timeoutMs: 20000 });
        assert.deepEqual(await strayKeys(s, width), [], `${delay} ms a key, run ${run}: every key reached the field`);
        takenBack += await keysTakenBack(s, width);
        assert.equal(await s.execute('return window.labelWidth'), Number(width), `${delay} ms a key, run ${run}: the label's width`);
      }
    }
    console.log(`keys taken back for the field: ${takenBack}`);

    // Copies emptied and left with Tab shows 1, the number that prints; 0 the same; 3 stays 3.
    // No print service here: the alert that says so comes first.
    pointer.click(await centreOf(s, 'button[title="Print"]'));
    await s.waitFor(`return document.querySelector('.swal2-title')?.textContent === 'Failed to Load Printers'`);
    await confirmAlert(s);
    await s.waitFor(`return !!document.querySelector('#print-copies') && !document.querySelector('.swal2-container')`);
    await pageStill(s);
    for (const [typed, shown] of [['BackSpace', '1'], ['0', '1'], ['3', '3']]) {
      await clickField(s, pointer, '#print-copies');
      key('ctrl+a');
      if (typed === 'BackSpace') key('BackSpace');
      else typeAt(30, typed);
      key('Tab');
      await s.waitFor(`return document.activeElement?.id !== 'print-copies'`);
      await settle(s);
      const [value, stored] = await s.execute(`return [document.querySelector('#print-copies').value, JSON.parse(localStorage.getItem('printSettings')).copies]`);
      assert.deepEqual([value, String(stored)], [shown, shown], `Copies typed as ${typed} and left`);
    }
    await s.screenshot('number-fields-copies-left');
  });
});
