import { describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../shapes/model';
import type { Shape, ShapeType } from '../shapes/types';
import { getGroupBounds } from './groupBounds';

function shape(type: ShapeType, fields: Partial<Shape>): Shape {
  return { ...(getShapeDefaults(type) as unknown as Shape), id: 'x', name: 'x', ...fields };
}

describe('getGroupBounds', () => {
  it.each([
    ['a rectangle turned by 90°', [shape('rectangle', { x: 100, y: 100, width: 100, height: 50, rotation: 90 })], { left: 75, top: 50, right: 125, bottom: 150, width: 50, height: 100 }],
    ['a line by its stroke, not its height', [shape('line', { x: 0, y: 0, width: 100, height: 50, strokeWidth: 4 })], { left: -50, top: -2, right: 50, bottom: 2, width: 100, height: 4 }],
    [
      'a square turned by 45° by its rotated corners',
      [shape('rectangle', { x: 0, y: 0, width: 10, height: 10, rotation: 45 })],
      { left: -5 * Math.SQRT2, top: -5 * Math.SQRT2, right: 5 * Math.SQRT2, bottom: 5 * Math.SQRT2, width: 10 * Math.SQRT2, height: 10 * Math.SQRT2 },
    ],
    [
      'a rectangle turned by 270° as by 90°',
      [shape('rectangle', { x: 0, y: 0, width: 40, height: 20, rotation: 270 })],
      { left: -10, top: -20, right: 10, bottom: 20, width: 20, height: 40 },
    ],
    [
      'several shapes as the union of their boxes',
      [
        shape('rectangle', { x: 10, y: 10, width: 20, height: 20 }),
        shape('circle', { x: 100, y: 50, width: 10, height: 40 }),
        shape('line', { x: 50, y: -5, width: 60, strokeWidth: 2, rotation: 90 }),
      ],
      { left: 0, top: -35, right: 105, bottom: 70, width: 105, height: 105 },
    ],
  ])('%s', (_, shapes, expected) => {
    const bounds = getGroupBounds(shapes);
    for (const [key, value] of Object.entries(expected)) expect(bounds[key as keyof typeof bounds]).toBeCloseTo(value, 9);
  });

  it('gives an empty box at the origin for no shapes', () => {
    expect(getGroupBounds([])).toEqual({ left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0 });
  });
});
