import Konva from 'konva';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../model';
import { stubTextLayout as stubLayout } from '../../testDesigner';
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
  beforeAll(() => {
    // A measuring surface whose glyphs are half the font size wide, for the scene graph's own layout.
    const context = {
      font: '12px Arial',
      fontKerning: 'auto',
      save() {},
      restore() {},
      clearRect() {},
      fillRect() {},
      // An unaltered picture: the scene graph checks for a browser that adds noise to read-backs.
      getImageData: (_x: number, _y: number, w: number, h: number) => ({
        data: Uint8ClampedArray.from({ length: w * h * 4 }, (_, i) => (i % 4 === 3 ? 255 : 40)),
      }),
      measureText(this: { font: string }, t: string) {
        return { width: t.length * 0.5 * Number.parseFloat(this.font.replace(/^\D*/, '')) };
      },
    };
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(context as unknown as CanvasRenderingContext2D);
  });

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
