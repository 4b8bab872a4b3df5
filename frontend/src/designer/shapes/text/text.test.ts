import Konva from 'konva';
import { beforeAll, describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../model';
import { installMeasuringCanvas, stubTextLayout as stubLayout } from '../../testDesigner';
import { canvasTextLayout, measureText, type TextLayouter } from './measureText';
import { applyTextTransform } from './textStyle';

describe('case transform', () => {
  it.each([
    ['hello world', 'capitalize', 'Hello World'],
    ['hELLO', 'capitalize', 'Hello'],
    ['first line\nsecond LINE', 'capitalize', 'First Line\nsecond Line'],
    ['Mixed Case', 'uppercase', 'MIXED CASE'],
    ['Mixed Case', 'lowercase', 'mixed case'],
    ['Mixed Case', 'none', 'Mixed Case'],
    ['Mixed Case', 'small-caps', 'Mixed Case'],
  ])('%j with %s shows %j', (text, transform, shown) => {
    expect(applyTextTransform(text, transform)).toBe(shown);
  });
});

const text = (fields: Record<string, unknown> = {}) => ({ ...getShapeDefaults('text'), ...fields });

describe('measuring a text', () => {
  it('a second line at line height 1.2 and font size 12 doubles the height from 14.4 to 28.8', () => {
    expect(measureText('abcd', text(), stubLayout)).toEqual({ width: 24, height: expect.closeTo(14.4, 9) });
    expect(measureText('abcd\nef', text(), stubLayout)).toEqual({ width: 24, height: expect.closeTo(28.8, 9) });
  });

  it('measures the text as shown, with its case transform', () => {
    const seen: string[] = [];
    measureText('ab cd', text({ textTransform: 'uppercase' }), (t, s, w) => (seen.push(t), stubLayout(t, s, w)));
    expect(seen).toEqual(['AB CD']);
  });

  it('a wrapped text keeps its box width and breaks a stroke width inside it', () => {
    const widths: Array<number | null> = [];
    const layout: TextLayouter = (t, s, w) => (widths.push(w), stubLayout(t, s, w));
    const size = measureText('abcdefghij', text({ wrap: 'word', width: 40, strokeWidth: 4 }), layout);
    expect(widths).toEqual([36]);
    expect(size).toEqual({ width: 40, height: expect.closeTo(2 * 14.4, 9) });
  });

  it('never answers less than the minimum size', () => {
    expect(measureText('', text({ fontSize: 1, lineHeight: 0.5 }), () => ({ lineCount: 1, widestLine: 0 }))).toEqual({
      width: 2.01,
      height: 2.01,
    });
  });
});

describe('a measured box on the canvas', () => {
  beforeAll(installMeasuringCanvas);

  it.each([
    [38, 1.2, 3],
    [12, 1.2, 2],
    [10, 1.15, 7],
    [9, 1.1, 5],
    [17, 1.3, 4],
  ])('at %s px and line height %s shows all of its %s lines, each whole', (fontSize, lineHeight, count) => {
    const lines = Array.from({ length: count }, (_, i) => `line number ${i + 1}`);
    const shape = text({ fontSize, lineHeight, fontFamily: 'Arial', wrap: 'none' });
    const size = measureText(lines.join('\n'), shape, canvasTextLayout);
    const node = new Konva.Text({ text: lines.join('\n'), fontSize, lineHeight, fontFamily: 'Arial', wrap: 'none', ...size });
    expect(node.textArr.map((line) => line.text)).toEqual(lines);
    node.destroy();
  });
});
