// Pictures through the image processing dialog in the real application: a logo with a soft shadow comes
// out without the shadow, the crop box is moved and resized with the pointer, a very tall picture on a large
// label is processed at a bounded size, and the result becomes an image shape.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { ELEMENT, OUT, withApp } from '../wd.mjs';
import { mouse, moveTo, openCanvas, page, path, pngSize, press, release, settle } from './canvas.helpers.mjs';

/** A 400 x 400 logo on transparent: a black disc of radius 80 inside a soft shadow of alpha 20 (radius 150). */
const LOGO_SCRIPT = `const c = document.createElement('canvas'); c.width = 400; c.height = 400; const g = c.getContext('2d');
  g.fillStyle = 'rgba(0, 0, 0, ${20 / 255})'; g.beginPath(); g.arc(200, 200, 150, 0, Math.PI * 2); g.fill();
  g.fillStyle = '#000'; g.beginPath(); g.arc(200, 200, 80, 0, Math.PI * 2); g.fill();
  return c.toDataURL('image/png');`;

/** A black picture 50 px wide and 1000 px high. */
const TALL_SCRIPT = `const c = document.createElement('canvas'); c.width = 50; c.height = 1000; const g = c.getContext('2d');
  g.fillStyle = '#000'; g.fillRect(0, 0, 50, 1000); return c.toDataURL('image/png');`;

/** Hands a file to the sidebar's file chooser, as the user's choice reaches it. */
async function choose(s, file) {
  const input = await s.cmd('POST', '/element', { using: 'css selector', value: 'input[data-image-input]' });
  await s.cmd('POST', `/element/${input[ELEMENT]}/value`, { text: file });
}

const raster = (s) =>
  s.execute(`const img = document.querySelector('[data-processed-image]');
    return img ? [Number(img.dataset.rasterWidth), Number(img.dataset.rasterHeight), img.src] : null;`);

/** The crop box on the screen, in window pixels, or null while there is none. */
const cropBox = (s) =>
  s.execute(`const el = document.querySelector('.ReactCrop__crop-selection'); if (!el) return null;
    const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height };`);

/** Waits until the processed picture differs from `before` (its source text) and answers it. */
async function processedAfter(s, before) {
  await s.waitFor(`const img = document.querySelector('[data-processed-image]'); return !!img && img.src !== arguments[0];`, {
    args: [before],
    timeoutMs: 20000,
  });
  return raster(s);
}

/** Clicks the button with the text `label` with the pointer, where it is on the screen. */
async function clickButton(s, label) {
  const at = await s.execute(
    `const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === arguments[0]);
     if (!b) return null; const r = b.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`,
    label,
  );
  assert.ok(at, `a button "${label}"`);
  await mouse(s, [moveTo(...at), press, release]);
}

/** Clicks the check box label with the text `label`. */
async function clickLabel(s, label) {
  const at = await s.execute(
    `const l = [...document.querySelectorAll('label')].find((x) => x.textContent.trim() === arguments[0]);
     if (!l) return null; const r = l.getBoundingClientRect(); return [r.left + 10, r.top + r.height / 2];`,
    label,
  );
  assert.ok(at, `a label "${label}"`);
  await mouse(s, [moveTo(...at), press, release]);
}

const near = (a, b, tolerance) => Math.abs(a - b) <= tolerance;

test('the import dialog keeps a soft shadow white, crops with a box moved and resized by the pointer, and bounds a tall picture', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quorix-import-'));
  try {
    await withApp('image-import', async (s) => {
      await openCanvas(s);
      const write = async (name, script) => {
        const url = await s.execute(script);
        const file = join(dir, name);
        writeFileSync(file, Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
        return file;
      };
      const logo = await write('logo.png', LOGO_SCRIPT);
      const tall = await write('tall.png', TALL_SCRIPT);

      // The logo: the crop box starts at 80 % of the shown picture; the shadow inside it stays white, so
      // only the disc is left after trimming (160 of the 320 px kept, half the 566 px working raster).
      await choose(s, logo);
      await s.waitFor(`return !!document.querySelector('.ReactCrop__crop-selection') && !!document.querySelector('[data-processed-image]')`, {
        timeoutMs: 20000,
      });
      await s.waitFor(`return document.querySelector('[data-processed-image]').dataset.rasterWidth !== undefined`);
      let [width, height, shownSrc] = await raster(s);
      assert.ok(near(width, 283, 3) && near(height, 283, 3), `the disc alone, without its shadow: ${width} x ${height}`);
      const shownPicture = await s.execute(`const r = document.querySelector('img[data-crop-source]').getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };`);
      const start = await cropBox(s);
      assert.ok(near(start.width, shownPicture.width * 0.8, 2) && near(start.left - shownPicture.left, shownPicture.width * 0.1, 2), JSON.stringify({ start, shownPicture }));
      await s.screenshot('image-import-crop-box');

      // Moved: pressed inside the box and dragged 20 px to the right (it has 10 % of the picture to go), the
      // box moves over the picture.
      const centre = [start.left + start.width / 2, start.top + start.height / 2];
      await mouse(s, [moveTo(...centre), press, ...path(centre, [centre[0] + 20, centre[1]], 8), release]);
      const moved = await cropBox(s);
      assert.ok(near(moved.left, start.left + 20, 2) && near(moved.width, start.width, 1), `moved: ${JSON.stringify(moved)}`);
      const afterMove = await processedAfter(s, shownSrc);
      assert.ok(near(afterMove[0], 283, 3), `the disc still whole inside the moved box: ${afterMove.slice(0, 2)}`);
      shownSrc = afterMove[2];
      await s.screenshot('image-import-crop-moved');

      // Resized: its bottom-right handle dragged up and to the left makes the box smaller, now cutting through
      // the disc.
      const corner = [moved.left + moved.width - 1, moved.top + moved.height - 1];
      await mouse(s, [moveTo(...corner), press, ...path(corner, [corner[0] - 130, corner[1] - 130], 10), release]);
      const resized = await cropBox(s);
      assert.ok(near(resized.width, moved.width - 130, 4) && near(resized.height, moved.height - 130, 4), `resized: ${JSON.stringify(resized)}`);
      assert.ok(near(resized.left, moved.left, 1) && near(resized.top, moved.top, 1), 'the opposite corner stays');
      const afterResize = await processedAfter(s, shownSrc);
      await s.screenshot('image-import-crop-resized');
      assert.ok(Math.abs(afterResize[0] - afterResize[1]) > 20, `a part of the disc, no longer round: ${afterResize.slice(0, 2)}`);

      // Reset Crop takes the whole picture: the disc is 160 of 400 px, of the 566 px raster.
      await clickButton(s, 'Reset Crop');
      [width, height] = await processedAfter(s, afterResize[2]);
      assert.ok(near(width, 226, 3) && near(height, 226, 3), `whole picture, trimmed to the disc: ${width} x ${height}`);
      assert.equal(await cropBox(s), null);

      // Without a transparent white the new shape, 0.9 of the label's side, gets a white background.
      assert.equal(await s.execute(`return document.querySelector('[data-threshold-value]').textContent;`), '75%');
      await clickLabel(s, 'Make White Transparent');
      await clickButton(s, 'Confirm');
      await settle(s);
      const added = await page(s, `const x = d.shapes.at(-1); return { shape: x, selected: d.selectedShapes, size: d.canvasSizePixels,
        stored: JSON.parse(localStorage.getItem('imageProcessorSettings')), dialog: !!document.querySelector('[data-image-processing-dialog]') };`);
      assert.equal(added.dialog, false, 'the dialog closed');
      assert.deepEqual([added.shape.type, added.shape.width, added.shape.height, added.shape.fill], ['image', 100, 100, '#ffffff']);
      assert.ok(near(added.shape.originalWidth, 226, 3));
      assert.deepEqual([added.shape.x, added.shape.y].map((v) => v.toFixed(3)), [added.size.width / 2, added.size.height / 2].map((v) => v.toFixed(3)));
      assert.deepEqual(added.selected, [added.shape.id]);
      assert.equal(added.stored.makeWhiteTransparent, false);
      const picture = await s.executeAsync(`const done = arguments[0];
        window.__quorixTest.renderLabelImage({ dpi: 300 }).then(done, (e) => done('failed: ' + e));`);
      writeFileSync(join(OUT, 'image-import-label-300dpi.png'), pngSize(picture).bytes);
      await s.screenshot('image-import-added');

      // A 50 x 1000 picture on a 200 x 200 mm label: the working raster keeps its longer side at the label's
      // 600 dpi (4724 px) instead of 75580 px, and the dialog answers.
      await page(s, `t.label.set({ labelWidth: 200, labelHeight: 200 }); t.label.changed({ width: 200, height: 200 });`);
      await settle(s);
      await choose(s, tall);
      await s.waitFor(
        `const img = document.querySelector('[data-processed-image]'); return !!img && img.dataset.rasterHeight > 10 * img.dataset.rasterWidth;`,
        { timeoutMs: 20000 },
      );
      const [tallWidth, tallHeight, tallSrc] = await raster(s);
      // (The crop in whole shown pixels gives the region a slightly different shape than 40 x 800.)
      assert.equal(tallHeight, 4724);
      assert.ok(near(tallWidth, 236, 6), `width ${tallWidth}`);
      assert.ok(pngSize(tallSrc).height === 4724, 'the processed picture is a real PNG');
      await s.screenshot('image-import-tall');
      writeFileSync(join(OUT, 'image-import-tall-processed.png'), pngSize(tallSrc).bytes);
      await clickButton(s, 'Cancel');
      assert.equal(await s.execute(`return !!document.querySelector('[data-image-processing-dialog]')`), false);
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
