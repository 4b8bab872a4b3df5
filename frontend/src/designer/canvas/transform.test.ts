import { describe, expect, it } from 'vitest';
import { TestDesigner } from '../testDesigner';
import { resizeFoldFor } from './renderers';
import { anchorsFor, foldTransforms, isBoxAllowed, type NodeTransform } from './transform';

const node = (id: string, t: Partial<NodeTransform>): NodeTransform => ({
  id,
  x: 0,
  y: 0,
  scaleX: 1,
  scaleY: 1,
  rotation: 0,
  ...t,
});

describe('folding the transformer into the shapes', () => {
  it('turns a node scale into the shape size, keeps the centre and stores the rotation within one turn', () => {
    const d = new TestDesigner();
    const r = d.add('rectangle', { x: 50, y: 40, width: 100, height: 50 });
    const updates = foldTransforms([node(r, { x: 75, y: 52.5, scaleX: 1.5, scaleY: 1.5, rotation: -30 })], d.shapes, resizeFoldFor);
    expect(updates).toEqual([{ id: r, props: { x: 75, y: 52.5, width: 150, height: 75, rotation: 330 } }]);
  });

  it('scales a table by its columns and rows, and its box is their sum', () => {
    const d = new TestDesigner();
    const t = d.add('table');
    d.state.updateShapes(foldTransforms([node(t, { scaleX: 1.5, scaleY: 2 })], d.shapes, resizeFoldFor));
    expect(d.shape(t)).toMatchObject({ colWidths: [90, 90, 90], rowHeights: [40, 40, 40], width: 270, height: 120 });
  });

  it('leaves out nodes whose shape is gone, and the store keeps a line no shorter than the minimum', () => {
    const d = new TestDesigner();
    const line = d.add('line', { width: 100 });
    const updates = foldTransforms([node('gone', {}), node(line, { scaleX: 0.001, scaleY: 3 })], d.shapes, resizeFoldFor);
    expect(updates.map((u) => u.id)).toEqual([line]);
    d.state.updateShapes(updates);
    expect(d.shape(line)).toMatchObject({ width: 2.01, height: 50 });
  });
});

describe('the bound box', () => {
  it.each([
    ['a box of 4.02 screen px at zoom 2', 4.02, 80, 2, false, true],
    ['a smaller one at zoom 2', 4.0, 80, 2, false, false],
    ['a box turned inside out', -30, 80, 1, false, false],
    ['any line box, even inside out', -30, 0.5, 1, true, true],
  ])('%s', (_, width, height, scale, allLines, allowed) => {
    expect(isBoxAllowed({ width, height }, scale, allLines)).toBe(allowed);
  });

  it('offers a line only its two ends as handles', () => {
    expect(anchorsFor(true)).toEqual(['middle-left', 'middle-right']);
    expect(anchorsFor(false)).toHaveLength(8);
  });
});
