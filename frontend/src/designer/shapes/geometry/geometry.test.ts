import { describe, expect, it } from 'vitest';
import { lineGeometry } from '../line/geometry';
import { regularPolygonPoints } from '../polygon/geometry';
import { fitPointsToBox, getPointsBounds } from './geometry';

const rounded = (points: number[]) => points.map((v) => Math.round(v * 1e9) / 1e9);

describe('outline points', () => {
  it('a regular square starts at the top centre and runs clockwise', () => {
    expect(rounded(regularPolygonPoints(4, 100, 100))).toEqual([100, 0, 200, 100, 100, 200, 0, 100]);
    expect(regularPolygonPoints(2, 100, 100)).toEqual([]);
  });

  it('bounds are one more than the extent, and fitting maps the lowest point one step in', () => {
    const square = [0, 0, 40, 0, 40, 40, 0, 40];
    expect(getPointsBounds(square)).toEqual({ left: 0, top: 0, right: 40, bottom: 40, width: 41, height: 41 });
    expect(fitPointsToBox(square, 82, 82)).toEqual([2, 2, 82, 2, 82, 82, 2, 82]);
  });

  it('a pentagon is stretched by its own bounds to fill the box from side to side', () => {
    const fitted = fitPointsToBox(regularPolygonPoints(5, 100, 100), 100, 80);
    const b = getPointsBounds(fitted);
    expect(b.right).toBeCloseTo(100, 9);
    expect(b.bottom).toBeCloseTo(80, 9);
  });

  it('degenerate outlines give no non-finite coordinate', () => {
    expect(fitPointsToBox([], 10, 10)).toEqual([]);
    expect(getPointsBounds([])).toMatchObject({ width: 1, height: 1 });
    expect(fitPointsToBox([5, 5, 5, 5], 0, 0).every(Number.isFinite)).toBe(true);
  });
});

describe('line geometry', () => {
  it('a line of width 100 and stroke 4 is a 96 long segment centred on its position', () => {
    expect(lineGeometry({ width: 100, strokeWidth: 4, hasArrow: false, arrowSize: 10 })).toEqual({
      length: 96,
      points: [0, 0, 96, 0],
      offsetX: 48,
      head: { length: 0, width: 0 },
    });
  });

  it('an arrow of size 10 has a head 10 long and 8 wide; a stroke wider than the box gives length 0', () => {
    expect(lineGeometry({ width: 100, strokeWidth: 1, hasArrow: true, arrowSize: 10 }).head).toEqual({ length: 10, width: 8 });
    expect(lineGeometry({ width: 3, strokeWidth: 30, hasArrow: false, arrowSize: 5 }).length).toBe(0);
  });
});
