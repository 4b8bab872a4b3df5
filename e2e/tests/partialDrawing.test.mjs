// A change drawn again only where it touched the canvas, beside curved outlines that the edge of the part
// drawn again cuts: the canvas and its hit graph must then hold exactly what drawing the whole layer gives,
// at every place and angle where the part's edge crosses an outline, whatever fonts or offsets move the
// label by a fraction of a pixel.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withApp } from '../wd.mjs';
import { openCanvas, page, settle } from './canvas.helpers.mjs';

/** Curved outlines at fractions of a pixel, of several sizes and strokes. */
const OUTLINES = [
  ['circle', { id: 'round', x: 20.3, y: 15.7, width: 90, height: 90, strokeWidth: 1 }],
  ['circle', { id: 'small', x: 130.45, y: 20.2, width: 44, height: 44, strokeWidth: 2 }],
  ['circle', { id: 'flat', x: 20.1, y: 118.35, width: 110, height: 46, strokeWidth: 1.5 }],
  ['circle', { id: 'tall', x: 150.7, y: 80.15, width: 38, height: 84, strokeWidth: 1 }],
  ['rectangle', { id: 'rounded', x: 200.2, y: 12.6, width: 84, height: 54, cornerRadius: 22, strokeWidth: 1.5 }],
];

/** Where around an outline the small shape sits: at angles the outline crosses the part's edges shallowly and steeply. */
const ANGLES = [0.2, 0.7, 1.3, 1.57, 2.4, 3.3, 4.5, 5.6];

/** A point on the outline at `angle`: on the ellipse, or on the arc of the rounded corner on that side. */
function onOutline([type, p], angle) {
  const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
  if (type === 'rectangle') {
    const r = p.cornerRadius;
    const cx = p.x + p.width / 2 + Math.sign(cos) * (p.width / 2 - r);
    const cy = p.y + p.height / 2 + Math.sign(sin) * (p.height / 2 - r);
    return [cx + r * cos, cy + r * sin];
  }
  return [p.x + p.width / 2 + (cos * p.width) / 2, p.y + p.height / 2 + (sin * p.height) / 2];
}

const MOVER = { id: 'mover', x: 0, y: 0, width: 5, height: 4, fill: '#10b981', strokeWidth: 0 };

test('a part drawn again equals the whole drawing wherever its edge cuts a curved outline', async () => {
  await withApp('canvas-partial-outlines', async (s) => {
    await openCanvas(s);
    await page(s, `for (const [type, props] of arguments[0]) d.addShape(type, props); d.clearSelection();`, [...OUTLINES, ['rectangle', MOVER]]);
    await settle(s);
    const faults = [];
    for (const outline of OUTLINES) {
      for (const [k, angle] of ANGLES.entries()) {
        const [x, y] = onOutline(outline, angle);
        // The small shape across the outline, a fraction of a pixel off it; its change of colour is drawn
        // within its own box, whose edges cut the outline on either side.
        const seen = await s.executeAsync(`const [at, fill, done] = arguments; (async () => {
          const t = window.__quorixTest; const drawing = t.layerDrawing();
          const layer = t.stage().getLayers()[0];
          const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          const read = (c) => c.getContext()._context.getImageData(0, 0, c.width, c.height).data;
          const differing = (a, b) => { let n = 0, worst = 0; for (let i = 0; i < a.length; i++) { const d = Math.abs(a[i] - b[i]); if (d) n++; worst = Math.max(worst, d); } return { n, worst }; };
          t.design.getState().updateShapes([{ id: 'mover', props: at }]);
          await frame();
          // Both the scene and the hit graph drawn whole, and then the change alone.
          layer.draw();
          layer.getIntersection({ x: 1, y: 1 });
          await frame();
          const before = { ...drawing.counts };
          t.design.getState().updateShapes([{ id: 'mover', props: { fill } }]);
          await frame(); await frame();
          const partly = read(layer.getCanvas());
          layer.getIntersection({ x: 1, y: 1 });
          const hitPartly = read(layer.getHitCanvas());
          const drawn = { partial: drawing.counts.partial - before.partial, full: drawing.counts.full - before.full, hitPartial: drawing.counts.hitPartial - before.hitPartial, hitFull: drawing.counts.hitFull - before.hitFull };
          layer.draw();
          const whole = read(layer.getCanvas());
          layer.getIntersection({ x: 1, y: 1 });
          const hitWhole = read(layer.getHitCanvas());
          done({ drawn, scene: differing(whole, partly), hit: differing(hitWhole, hitPartly) });
        })();`, { x: x - MOVER.width / 2 + 0.13, y: y - MOVER.height / 2 + 0.41 }, k % 2 ? '#10b981' : '#ef4444');
        const where = `${outline[1].id} at ${angle}`;
        assert.deepEqual(seen.drawn, { partial: 1, full: 0, hitPartial: 1, hitFull: 0 }, `${where}: the change was not drawn partly`);
        if (seen.scene.n || seen.hit.n) faults.push(`${where}: ${seen.scene.n} channels of the canvas differ (worst ${seen.scene.worst}), ${seen.hit.n} of the hit graph (worst ${seen.hit.worst})`);
      }
    }
    assert.deepEqual(faults, [], 'parts drawn again that differ from the whole drawing');
  });
});
