import { describe, expect, it } from 'vitest';
import { opaqueBounds, stillShapesChanged } from './dragSnapshot';

describe('when the still pictures of a drag are out of date', () => {
  const a = { id: 'a' };
  const b = { id: 'b' };
  const c = { id: 'c' };
  const moving = new Set(['b']);
  it.each([
    ['the same list', [a, b, c], null, false],
    ['only a moving shape changed', [a, b, c], [a, { id: 'b' }, c], false],
    ['a still shape changed', [a, b, c], [{ id: 'a' }, b, c], true],
    ['a shape was added', [a, b, c], [a, b, c, { id: 'd' }], true],
    ['two shapes changed places', [a, b, c], [a, c, b], true],
  ])('%s: %s', (_, before, after, changed) => {
    expect(stillShapesChanged(before, after ?? before, moving)).toBe(changed);
  });
});

describe('the part of a still picture that is pasted on every frame', () => {
  /** A 5 x 4 picture whose alpha is set at the given pixels. */
  const picture = (...pixels: Array<[number, number]>) => {
    const rgba = new Uint8ClampedArray(5 * 4 * 4);
    for (const [x, y] of pixels) rgba[(y * 5 + x) * 4 + 3] = 1;
    return rgba;
  };
  it.each([
    ['nothing drawn', picture(), null],
    ['one pixel', picture([2, 1]), { x: 2, y: 1, width: 1, height: 1 }],
    ['pixels far apart', picture([4, 0], [0, 3]), { x: 0, y: 0, width: 5, height: 4 }],
    ['a row with a gap', picture([1, 2], [3, 2]), { x: 1, y: 2, width: 3, height: 1 }],
  ])('%s', (_, rgba, expected) => {
    expect(opaqueBounds(rgba, 5, 4)).toEqual(expected);
  });
});
