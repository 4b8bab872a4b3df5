import { afterEach, describe, expect, it } from 'vitest';
import { setLabelParameters, PIXELS_PER_MM } from '../labelParameters';
import { getShapeDefaults } from '../shapes/model';
import type { Shape, ShapeType } from '../shapes/types';
import { formatNumber, panelSelection, quickSelection, unitLabel, unitScale } from './selection';

function shape(id: string, type: ShapeType, fields: Partial<Shape> = {}): Shape {
  return { ...(getShapeDefaults(type) as unknown as Shape), id, name: id, ...fields };
}

const rect = shape('r', 'rectangle', { x: 50, y: 50, width: 40, height: 20, rotation: 30, fill: '#ff0000' });
const image = shape('i', 'image', { x: 150, y: 80, width: 20, height: 60, fill: '#00ff00' });
const text = shape('t', 'text', { x: 10, y: 10, width: 20, height: 10 });
const design = [rect, image, text];

describe('panelSelection', () => {
  it('takes the bottom-most record of the design, not the first selected one', () => {
    const view = panelSelection(design, ['t', 'r']);
    expect(view.selectedShapeData.map((s) => s.id)).toEqual(['r', 't']);
    expect(view.generalProps?.fill).toBe('#ff0000');
    expect(view.sameType).toBe(false);
    expect(view.type).toBeNull();
  });

  it('shows one shape as it is', () => {
    const view = panelSelection(design, ['r']);
    expect(view.generalProps).toMatchObject({ x: 50, y: 50, width: 40, height: 20, rotation: 30 });
    expect(view.sameType).toBe(true);
    expect(view.type).toBe('rectangle');
  });

  it('shows several shapes by their group box, unrotated', () => {
    const view = panelSelection(design, ['r', 'i']);
    const g = view.groupBound;
    expect(view.generalProps).toMatchObject({ x: g.left + g.width / 2, y: g.top + g.height / 2, width: g.width, height: g.height, rotation: 0 });
    expect(g.right).toBe(160);
    expect(g.bottom).toBe(110);
  });

  it.each([
    ['every selected shape has a stroke width', ['r', 't'], true],
    ['one of them has none', ['r', 'i'], false],
  ])('offers the stroke width in the side panel only when %s', (_, ids, expected) => {
    expect(panelSelection(design, ids).generalProps?.hasStrokeWidth).toBe(expected);
  });

  it('fills fields a stored record lacks from its type', () => {
    const bare = { id: 'b', name: 'b', type: 'rectangle', x: 1, y: 2, width: 3, height: 4 } as Shape;
    expect(panelSelection([bare], ['b']).generalProps).toMatchObject({ strokeDash: [5, 5], cornerRadius: 0, opacity: 1 });
  });

  it('gives nothing to show for an empty selection', () => {
    expect(panelSelection(design, []).generalProps).toBeNull();
    expect(panelSelection(design, ['gone']).generalProps).toBeNull();
  });
});

describe('quickSelection', () => {
  it('offers a capability when any selected shape has it', () => {
    const { shown } = quickSelection(design, ['i', 'r']);
    expect(shown?.hasStrokeWidth).toBe(true);
    expect(shown?.hasFill).toBe(true);
    expect(shown?.fill).toBe('#ff0000');
    expect(quickSelection([shape('l', 'line')], ['l']).shown?.hasFill).toBe(false);
  });
});

describe('units', () => {
  afterEach(() => setLabelParameters({ pixelsPerMm: PIXELS_PER_MM }));

  it('counts canvas pixels per millimetre and per inch', () => {
    setLabelParameters({ pixelsPerMm: PIXELS_PER_MM });
    expect(unitScale('mm')).toBe(3.779528);
    expect(unitScale('in')).toBeCloseTo(96.0000112, 9);
    expect([unitLabel('mm'), unitLabel('in')]).toEqual(['mm', 'inch']);
  });

  it.each([
    [7.559056 / 3.779528, 2, '2'],
    [1.23456, 2, '1.23'],
    [1.2, 1, '1.2'],
    [1.0999999999, 1, '1.1'],
    [-0.001, 2, '0'],
    [12.5, 0, '13'],
  ])('shows %f with at most %i decimals as %s', (value, decimals, text) => {
    expect(formatNumber(value, decimals)).toBe(text);
  });
});
