// Undo and redo give back every state exactly: fifteen mixed edits made with the pointer and the keys, each
// state's picture of the label kept, then fifteen undos and fifteen redos, each compared with the picture
// of the state it must return to.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, sleep, withApp } from '../wd.mjs';
import { ESCAPE, keys, mouse, moveTo, openCanvas, page, path, pngSize, press, release, toScreen } from './canvas.helpers.mjs';

const CONTROL = '\uE009';
const ARROW_RIGHT = '\uE014';
const DELETE = '\uE017';

function chord(s, key) {
  return s.actions([
    {
      type: 'key',
      id: 'keyboard',
      actions: [
        { type: 'keyDown', value: CONTROL },
        { type: 'keyDown', value: key },
        { type: 'keyUp', value: key },
        { type: 'keyUp', value: CONTROL },
      ],
    },
  ]);
}

/**
 * The label as a picture once the screen has caught up: the text fit's timer has run, and every picture and
 * font it shows has arrived (the render waits for them).
 */
async function capture(s) {
  await sleep(60);
  return s.executeAsync(`const done = arguments[0];
    requestAnimationFrame(() => requestAnimationFrame(() =>
      window.__quorixTest.renderLabelImage({ pixelRatio: 2, background: 'white' }).then(done, (e) => done('failed: ' + e))));`);
}

const depth = (s) => page(s, `return d.history.past.length;`);
const shapeCentre = (s, id) => page(s, `const x = d.shapes.find((v) => v.id === arguments[0]); return [x.x, x.y];`, id);
const selectedId = (s) => page(s, `return d.selectedShapes[0];`);

/** Selects all of a field's text and types over it, as a user replacing a value does. */
async function typeOver(s, css, text) {
  await s.execute(`const f = document.querySelector(arguments[0]); f.focus(); f.select();`, css);
  await s.type(css, text);
  await s.execute(`document.activeElement?.blur();`);
}

async function clickElement(s, css) {
  const at = await s.execute(
    `const el = document.querySelector(arguments[0]); if (!el) return null; el.scrollIntoView({ block: 'center' });
     const r = el.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`,
    css,
  );
  assert.ok(at, `an element ${css}`);
  await mouse(s, [moveTo(...at), press, release]);
}

test('fifteen mixed edits, undone and redone, give back each state as it was drawn', async () => {
  await withApp('history-exact', async (s) => {
    await openCanvas(s);
    await s.waitFor(`return document.hasFocus()`, { timeoutMs: 10000 });
    const pictures = [await capture(s)];
    const names = ['empty'];

    const edits = [
      ['text added', () => s.click('[data-sidebar-button="Add Text"]')],
      [
        'text edited in place',
        async () => {
          const id = await selectedId(s);
          const at = await toScreen(s, ...(await shapeCentre(s, id)));
          await mouse(s, [moveTo(...at), press, release, press, release]);
          await s.waitFor(`return document.activeElement && document.activeElement.tagName === 'TEXTAREA'`);
          await keys(s, 'Hello short');
          await keys(s, ESCAPE);
          await s.waitFor(`return !document.querySelector('textarea')`);
        },
      ],
      ['bold', () => clickElement(s, '[data-panel="Font Style"] [title="Bold"]')],
      [
        'text dragged',
        async () => {
          const at = await toScreen(s, ...(await shapeCentre(s, await selectedId(s))));
          await mouse(s, [moveTo(...at), press, ...path(at, [at[0] - 110, at[1] + 60], 8), release]);
        },
      ],
      ['font size', () => typeOver(s, '[aria-label="Font Size"]', '16')],
      [
        'rectangle added',
        async () => {
          await s.click('[data-sidebar-button="Add Shape"]');
          await s.click('[data-gallery-tile="Rectangle"]');
        },
      ],
      ['rectangle nudged', () => keys(s, ARROW_RIGHT)],
      ['rectangle width', () => typeOver(s, '[aria-label="Width (mm)"]', '20')],
      ['barcode added', () => s.click('[data-sidebar-button="Add Barcode"]')],
      ['barcode value', () => typeOver(s, '[aria-label="Value"]', 'QX42')],
      [
        'barcode format',
        async () => {
          await clickElement(s, '[data-panel="Barcode Style"] [aria-haspopup="listbox"]');
          await s.waitFor(`return [...document.querySelectorAll('[role="option"]')].some((o) => o.textContent.trim() === 'CODE39')`);
          const at = await s.execute(`const o = [...document.querySelectorAll('[role="option"]')].find((x) => x.textContent.trim() === 'CODE39');
            o.scrollIntoView({ block: 'center' }); const r = o.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`);
          await mouse(s, [moveTo(...at), press, release]);
        },
      ],
      ['barcode deleted', () => keys(s, DELETE)],
      ['QR code added', () => s.click('[data-sidebar-button="Add QR Code"]')],
      ['QR level', () => clickElement(s, '[data-panel="QR Code Style"] [title="High"]')],
      [
        'QR code copied and pasted',
        async () => {
          await s.execute(`document.activeElement?.blur();`);
          await chord(s, 'c');
          await chord(s, 'v');
        },
      ],
    ];

    for (const [name, edit] of edits) {
      const before = await depth(s);
      await edit();
      await s.waitFor(`return window.__quorixTest.design.getState().history.past.length === arguments[0]`, { args: [before + 1] });
      pictures.push(await capture(s));
      names.push(name);
      assert.notEqual(pictures.at(-1), pictures.at(-2), `${name} changes the label`);
    }
    const shapes = await page(s, `return d.shapes.map((x) => [x.type, x.text, x.bold, x.fontSize, x.format, x.level]);`);
    assert.deepEqual(
      shapes.map(([type]) => type),
      ['text', 'rectangle', 'qrcode', 'qrcode'],
    );
    assert.deepEqual(shapes[0].slice(1, 4), ['Hello short', true, 16]);
    assert.equal(shapes[3][5], 'H');
    await s.screenshot('history-after-edits');

    // Each undo and redo is compared with the picture of the state it returns to; every mismatch is kept.
    const mismatches = [];
    const check = async (k, step) => {
      const got = await capture(s);
      if (got === pictures[k]) return;
      mismatches.push(`${step} should show "${names[k]}"`);
      writeFileSync(join(OUT, `history-${step.replace(/\W+/g, '-')}.png`), pngSize(got).bytes);
    };
    for (let k = edits.length - 1; k >= 0; k--) {
      await chord(s, 'z');
      await s.waitFor(`return window.__quorixTest.design.getState().history.past.length === arguments[0]`, { args: [k] });
      await check(k, `undo ${edits.length - k}`);
    }
    await s.screenshot('history-all-undone');
    // A press on the empty canvas leaves nothing selected: no text is kept fitted because it is selected.
    const clickAside = async () => {
      await mouse(s, [moveTo(...(await toScreen(s, 270, 135))), press, release]);
      assert.deepEqual(await page(s, `return d.selectedShapes;`), []);
    };
    await clickAside();
    for (let k = 1; k <= edits.length; k++) {
      await chord(s, 'y');
      await s.waitFor(`return window.__quorixTest.design.getState().history.past.length === arguments[0]`, { args: [k] });
      await check(k, `redo ${k}`);
      // The text that the first redo brings back and selects is let go of too.
      if (k === 1) await clickAside();
    }
    await s.screenshot('history-all-redone');
    assert.deepEqual(mismatches, []);

    // The pasted QR code is selected: its stroke colour's hexadecimal field shows "#000000" whole.
    await s.click('[title="Stroke Color"]');
    const hex = await s.execute(`const f = document.querySelector('input[aria-label="Hex color"]'); return [f.value, f.scrollWidth, f.clientWidth];`);
    assert.equal(hex[0], '#000000');
    assert.ok(hex[1] <= hex[2], `the text fits the field: ${hex}`);
    await s.screenshot('history-colour-picker');
  });
});
