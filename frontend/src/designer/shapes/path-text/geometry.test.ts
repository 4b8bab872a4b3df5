import { describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../model';
import { buildTextPath, isPathTextDrawable, pathTextAlign, pathTextBoxes } from './geometry';

const pathText = (fields: Record<string, unknown> = {}) => ({ ...getShapeDefaults('path-text'), ...fields });
const points = (data: string) => data.split(' L').map((p) => p.replace(/^M/, ''));

describe('the curve of a path text', () => {
  it('a circle for a 100 x 50 box, "center": 361 points from the bottom, clockwise', () => {
    const p = points(buildTextPath(pathText(), 100, 50));
    expect(p.slice(0, 3)).toEqual(['50,50', '49.13,50', '48.26,49.98']);
    expect(p).toHaveLength(361);
    expect(p[360]).toBe('50,50');
    expect(buildTextPath(pathText(), 100, 50).startsWith('M50,50 L49.13,50 L48.26,49.98')).toBe(true);
  });

  it('"bottom-center" starts at the top and runs counter-clockwise', () => {
    const p = points(buildTextPath(pathText({ horizontalAlign: 'bottom-center' }), 100, 50));
    expect(p.slice(0, 3)).toEqual(['50,0', '49.13,0', '48.26,0.02']);
    expect(p[90]).toBe('0,25');
    expect(p[180]).toBe('50,50');
  });

  it('a wave for a 100 x 40 box with 3 cycles has one point per whole x', () => {
    const data = buildTextPath(pathText({ pathStyle: 'wave' }), 100, 40);
    expect(data.startsWith('M0,20 L1,23.75 L2,27.36 L3,30.72')).toBe(true);
    expect(points(data)).toHaveLength(100);
    expect(buildTextPath(pathText({ pathStyle: 'wave' }), 0, 40)).toBe('');
  });

  it('moves the text clockwise with a positive offset', () => {
    const [start] = points(buildTextPath(pathText({ pathOffset: 10 }), 100, 100));
    const [x, y] = start.split(',').map(Number);
    expect(x).toBeLessThan(50);
    expect(y).toBeLessThan(100);
  });

  it('never writes a non-finite coordinate, even for a path box without extent', () => {
    for (const style of ['circle', 'wave']) {
      for (const [w, h] of [[0, 0], [0, 10], [10, 0], [Number.NaN, 5]]) {
        expect(buildTextPath(pathText({ pathStyle: style, pathOffset: 30 }), w, h)).not.toMatch(/NaN|Infinity/);
      }
    }
  });
});

describe('the boxes of a path text', () => {
  it('a 60 x 60 path text at font size 12 has a 48 x 48 path box 6 px inside the group box', () => {
    expect(pathTextBoxes(pathText({ width: 60, height: 60, fontSize: 12, strokeWidth: 0 }))).toEqual({
      group: { width: 60, height: 60 },
      path: { x: 6, y: 6, width: 48, height: 48 },
    });
  });

  it.each([
    ['a box 10 px high at font size 12', { width: 60, height: 10, fontSize: 12 }, false],
    ['a 12 x 12 circle at font size 12 (no curve left)', { width: 12, height: 12, fontSize: 12 }, false],
    ['a 12 x 12 wave at font size 12', { width: 12, height: 12, fontSize: 12, pathStyle: 'wave' }, false],
    ['a 13 x 12 wave at font size 12 (a flat line)', { width: 13, height: 12, fontSize: 12, pathStyle: 'wave' }, true],
    ['a 60 x 60 circle', { width: 60, height: 60, fontSize: 12 }, true],
  ])('%s is drawn: %s', (_, fields, drawable) => {
    expect(isPathTextDrawable(pathText({ strokeWidth: 0, ...fields }))).toBe(drawable);
  });

  it('aligns along a circle at the centre, and along a wave as the shape says', () => {
    expect(pathTextAlign({ pathStyle: 'circle', horizontalAlign: 'left' })).toBe('center');
    expect(pathTextAlign({ pathStyle: 'wave', horizontalAlign: 'left' })).toBe('left');
    expect(pathTextAlign({ pathStyle: 'wave', horizontalAlign: 'bottom-center' })).toBe('center');
  });
});
