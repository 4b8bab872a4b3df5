import { describe, expect, it } from 'vitest';
import { computeCanvasFit, toCanvasPoint, zoomAtPointer } from './fit';

const MM = 3.779528;

describe('fitting the label into the canvas area', () => {
  it.each([
    ['60 x 30 mm in 856 x 744', 856, 744, 60, 30, 2.25],
    ['200 x 200 mm in 656 x 544', 656, 544, 200, 200, 0.5],
    ['10 x 10 mm in 856 x 744', 856, 744, 10, 10, 11.75],
    ['an area so small that the fit rounds to nothing', 40, 40, 60, 30, 1],
    ['an area of no size', 0, 0, 60, 30, 1],
    ['a label of no size in a large area', 2000, 2000, 0, 0, 20],
  ])('%s', (_, aw, ah, wmm, hmm, scale) => {
    const label = { width: wmm * MM, height: hmm * MM };
    const fit = computeCanvasFit({ width: aw, height: ah }, label);
    expect(fit.scale).toBe(scale);
    expect(Number.isFinite(fit.position.x) && Number.isFinite(fit.position.y)).toBe(true);
  });

  it('centres the label: 60 x 30 mm in 856 x 744 lies at (172.88, 244.44)', () => {
    const fit = computeCanvasFit({ width: 856, height: 744 }, { width: 60 * MM, height: 30 * MM });
    expect(fit.position.x).toBeCloseTo(172.88, 2);
    expect(fit.position.y).toBeCloseTo(244.44, 2);
  });

  it('never yields a non-finite position or scale', () => {
    const fit = computeCanvasFit({ width: Number.NaN, height: Infinity }, { width: Number.NaN, height: 10 });
    expect([fit.scale, fit.position.x, fit.position.y].every(Number.isFinite)).toBe(true);
  });
});

describe('zooming with the wheel', () => {
  const view = { scale: 2, position: { x: 100, y: 50 } };

  it('steps a quarter per event whatever the delta, keeping the canvas point under the pointer', () => {
    const pointer = { x: 300, y: 250 };
    const under = toCanvasPoint(view, pointer);
    for (const [delta, scale] of [[120, 1.75], [3, 1.75], [-500, 2.25]] as const) {
      const next = zoomAtPointer(view, pointer, delta);
      expect(next.scale).toBe(scale);
      const after = toCanvasPoint(next, pointer);
      expect(after.x).toBeCloseTo(under.x, 9);
      expect(after.y).toBeCloseTo(under.y, 9);
    }
  });

  it('stays at its limits without moving the stage', () => {
    for (const [scale, delta] of [[20, -1], [0.5, 1]] as const) {
      const start = { scale, position: { x: 7, y: 9 } };
      expect(zoomAtPointer(start, { x: 300, y: 200 }, delta)).toEqual(start);
    }
  });
});
