// What will not print is marked, in the real application: a text running past the label's edge shows its
// outside part faint under the canvas area's grey (the rulers as clear as ever), a round label shades the
// corners of its box, and the path text panel says which letters of a text too long for its circle are not
// drawn, until the text fits.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { withApp } from '../wd.mjs';
import { openCanvas, page, settle, toScreen } from './canvas.helpers.mjs';
import { screenshotRoot } from './frame.helpers.mjs';
import { centreOf, xPointer } from './typing.helpers.mjs';

/** The darkest grey of the canvas's drawing in a rectangle of canvas pixels (its corner and size). */
const DARKEST = `
  const [x, y, w, h] = arguments;
  const st = window.__quorixTest.stage();
  const canvas = st.getLayers()[0].getCanvas();
  const ratio = canvas.getPixelRatio();
  const px = canvas.getContext()._context.getImageData(
    Math.round((st.x() + x * st.scaleX()) * ratio), Math.round((st.y() + y * st.scaleY()) * ratio),
    Math.max(1, Math.round(w * st.scaleX() * ratio)), Math.max(1, Math.round(h * st.scaleY() * ratio))).data;
  let darkest = 255;
  for (let i = 0; i < px.length; i += 4) {
    // Over the canvas area's grey where the layer is clear.
    const a = px[i + 3] / 255;
    const grey = (0.2126 * px[i] + 0.7152 * px[i + 1] + 0.0722 * px[i + 2]) * a + 231 * (1 - a);
    darkest = Math.min(darkest, grey);
  }
  return Math.round(darkest);`;
const darkest = (s, ...rect) => s.execute(DARKEST, ...rect);

test('a text past the label\'s edge shows faint outside it; a round label shades its corners; the rulers stay clear', { timeout: 120000 }, async () => {
  await withApp('unprintable-outside', async (s) => {
    await openCanvas(s);
    // The 60 x 30 mm label is 226.8 canvas pixels wide: the text's last words lie past its right edge.
    await page(s, `d.loadDesign([{ id: 'long', type: 'text', text: 'Best before 12 March 2027', x: 160, y: 40, width: 200, height: 24, fontSize: 20, fill: '#000000' }]); d.clearSelection();`);
    await settle(s);
    const shape = await page(s, `return d.shapes[0]`);
    const right = shape.x + shape.width / 2;
    const top = shape.y - shape.height / 2;
    const inside = await darkest(s, 120, top, 100, shape.height);
    const outside = await darkest(s, 232, top, right - 232, shape.height);
    assert.ok(inside < 60, `the letters on the label are black (${inside})`);
    assert.ok(outside > 150, `the letters past the edge are faint (${outside})`);
    // The rulers along the top edge, above the label, read as before.
    assert.ok((await darkest(s, 0, -20, 226, 18)) < 120, 'the ruler is not shaded');
    await s.screenshot('i29-text-past-edge');

    // The picture of the label holds what lies on it alone.
    const url = await s.executeAsync(`const done = arguments[0]; window.__quorixTest.renderLabelImage({ dpi: 203, background: 'white' }).then(done, (e) => done('error: ' + e.message));`);
    assert.match(url, /^data:image\/png;base64,/);

    // A round label: a square that fills the label's box shows faint in the box's corners only.
    await page(s, `t.label.set({ labelWidth: 40, labelHeight: 40, labelType: 'circle' }); t.label.changed({ width: 40, height: 40 });
      d.loadDesign([{ id: 'sq', type: 'rectangle', x: 75.6, y: 75.6, width: 151, height: 151, fill: '#000000' }]); d.clearSelection();`);
    await settle(s);
    assert.ok((await darkest(s, 3, 3, 8, 8)) > 150, 'a corner of the round label\'s box is shaded');
    assert.ok((await darkest(s, 70, 70, 10, 10)) < 40, 'the middle of the round label is not');
    await s.screenshot('i29-round-label-corners');
  });
});

test('the path text panel says which letters do not fit on the circle, until the text fits', { timeout: 120000 }, async () => {
  await withApp('unprintable-path-text', async (s) => {
    await openCanvas(s);
    await page(s, `t.label.set({ labelWidth: 40, labelHeight: 40, labelType: 'circle' }); t.label.changed({ width: 40, height: 40 });
      d.loadDesign([{ id: 'seal', type: 'path-text', name: 'Seal', text: 'QUALITY GOODS SINCE 1921 · EST 2026 -', x: 75.6, y: 75.6, width: 140, height: 140, fontSize: 20, fontFamily: 'Arial', bold: true }]);
      d.clearSelection();`);
    await settle(s);
    const pointer = await xPointer(s);
    // A click on the letters at the top of the circle selects the path text.
    pointer.click(await toScreen(s, 75.6, 75.6 - 70 + 8));
    await s.waitFor(`return window.__quorixTest.design.getState().selectedShapes.length === 1`);
    const note = await s.waitFor(`return document.querySelector('[data-testid="path-text-fit-note"]')?.textContent || null`);
    const drawn = await page(s, `return t.stage().findOne('#seal').findOne('TextPath').glyphInfo.map((g) => g.text).join('')`);
    const text = 'QUALITY GOODS SINCE 1921 · EST 2026 -';
    assert.ok(drawn.length < text.length, `the circle holds ${drawn.length} of ${text.length} letters`);
    const dropped = text.slice(drawn.length);
    assert.ok(note.includes(`("${dropped}")`), `the note names what is not drawn: ${note}`);
    await s.execute(`document.querySelector('[data-testid="path-text-fit-note"]').scrollIntoView({ block: 'center' })`);
    await settle(s);
    screenshotRoot('i29-path-text-note');

    // A smaller font, typed on the quick bar: the text fits and the note goes.
    pointer.click(await centreOf(s, '[data-quick="font"] input[aria-label="Font Size"]'));
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    execFileSync('xdotool', ['type', '--delay', '30', '11']);
    execFileSync('xdotool', ['key', 'Return']);
    await s.waitFor(`return window.__quorixTest.design.getState().shapes[0].fontSize === 11 && !document.querySelector('[data-testid="path-text-fit-note"]')`);
    const all = await page(s, `return t.stage().findOne('#seal').findOne('TextPath').glyphInfo.length`);
    assert.equal(all, [...text].length, 'every letter is drawn now');
  });
});
