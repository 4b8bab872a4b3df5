import Konva from 'konva';
import { MIN_SHAPE_SIZE } from '../base';
import { getShapeDefaults } from '../model';
import { roundedUpSide } from '../numbers';
import type { Shape, ShapeOf } from '../types';
import { applyTextTransform, fontStyleOf, textDecorationOf } from './textStyle';

export interface TextSize {
  width: number;
  height: number;
}

/** The lines a text breaks into, as the canvas lays it out. */
export interface TextLines {
  lineCount: number;
  /** Width of the widest line, letter spacing included. */
  widestLine: number;
}

export type TextStyleFields = Pick<
  Shape,
  | 'fontSize'
  | 'fontFamily'
  | 'bold'
  | 'italic'
  | 'underline'
  | 'strikethrough'
  | 'letterSpacing'
  | 'lineHeight'
  | 'horizontalAlign'
  | 'verticalAlign'
  | 'wrap'
>;

/** Lays out a text (already case-transformed); `wrapWidth` null lays it out unconstrained. */
export type TextLayouter = (text: string, style: TextStyleFields, wrapWidth: number | null) => TextLines;

/** The layout of the canvas's own text node, so that a measured box fits what is drawn. */
export const canvasTextLayout: TextLayouter = (text, style, wrapWidth) => {
  const node = new Konva.Text({
    text,
    fontSize: style.fontSize,
    fontFamily: style.fontFamily,
    fontStyle: fontStyleOf(style),
    textDecoration: textDecorationOf(style),
    letterSpacing: style.letterSpacing ?? 0,
    lineHeight: style.lineHeight ?? 1,
    align: style.horizontalAlign,
    verticalAlign: style.verticalAlign,
    wrap: wrapWidth === null ? 'none' : style.wrap,
    ...(wrapWidth === null ? {} : { width: wrapWidth }),
  });
  const lines = { lineCount: node.textArr.length, widestLine: node.getTextWidth() };
  node.destroy();
  return lines;
};

export type MeasuredTextFields = TextStyleFields & Pick<Shape, 'width' | 'strokeWidth' | 'textTransform'>;

/**
 * The height of `count` lines: the line pitch added up line by line, exactly as the scene graph adds it
 * when it decides whether one more line fits in a box (3 × 1.2 × 38 multiplied out is a bit less than
 * 45.6 + 45.6 + 45.6, and a box of the product would show two lines).
 */
export function linesHeight(count: number, lineHeight: number, fontSize: number): number {
  const pitch = lineHeight * fontSize;
  let height = 0;
  for (let i = 0; i < count; i++) height += pitch;
  return height;
}

/**
 * The size a text needs in the shape's style. A wrapped text keeps the box's width (its lines are broken a
 * stroke width inside it, so outlined letters stay in the box); an unwrapped one is as wide as its widest
 * line. The height is the line pitch over all its lines. Sides are rounded up and at least the minimum size.
 */
export function measureText(text: string, shape: MeasuredTextFields, layout: TextLayouter = canvasTextLayout): TextSize {
  const shown = applyTextTransform(text, shape.textTransform);
  const wrapping = shape.wrap !== undefined && shape.wrap !== 'none';
  const wrapWidth = wrapping ? Math.max(MIN_SHAPE_SIZE, shape.width - (shape.strokeWidth || 0)) : null;
  // Reporting the inset layout width would narrow a wrapped, outlined text by its stroke at every edit.
  return sizeOfLines(layout(shown, shape, wrapWidth), shape, wrapping ? shape.width : null);
}

/** The box that holds the lines: the given width (a wrapped text's), or the widest line; every line high. */
function sizeOfLines(lines: TextLines, style: TextStyleFields, boxWidth: number | null): TextSize {
  return {
    width: atLeastMinimum(boxWidth ?? roundedUpSide(lines.widestLine)),
    height: atLeastMinimum(roundedUpSide(linesHeight(lines.lineCount, style.lineHeight ?? 1, style.fontSize ?? 12))),
  };
}

function atLeastMinimum(value: number): number {
  return Number.isFinite(value) ? Math.max(MIN_SHAPE_SIZE, value) : MIN_SHAPE_SIZE;
}

/**
 * The size of a text as the canvas draws it: laid out at the box's width when it wraps, unconstrained
 * otherwise; as wide as the box or as its widest line, as high as its lines.
 */
function drawnTextSize(text: string, style: TextStyleFields, boxWidth: number, layout: TextLayouter): TextSize {
  const wrapWidth = style.wrap !== 'none' ? boxWidth : null;
  return sizeOfLines(layout(text, style, wrapWidth), style, wrapWidth);
}

/**
 * The size of a drawn text node with its own settings: at its width when it wraps, unconstrained otherwise.
 * The canvas keeps a lone selected text fitted to this.
 */
export function measureTextNode(node: Konva.Text, layout: TextLayouter = canvasTextLayout): TextSize {
  const fontStyle = node.fontStyle();
  const decoration = node.textDecoration();
  const style: TextStyleFields = {
    fontSize: node.fontSize(),
    fontFamily: node.fontFamily(),
    bold: fontStyle.includes('bold'),
    italic: fontStyle.includes('italic'),
    underline: decoration.includes('underline'),
    strikethrough: decoration.includes('line-through'),
    letterSpacing: node.letterSpacing(),
    lineHeight: node.lineHeight(),
    horizontalAlign: node.align() as TextStyleFields['horizontalAlign'],
    verticalAlign: node.verticalAlign() as TextStyleFields['verticalAlign'],
    wrap: node.wrap() as TextStyleFields['wrap'],
  };
  return drawnTextSize(node.text(), style, node.width(), layout);
}

/**
 * The size that a text shape's node measures to, computed from the shape's fields (laid over the text
 * defaults, as the canvas draws them), so a text can be fitted without a node.
 */
export function measureDrawnShapeText(shape: Shape, layout: TextLayouter = canvasTextLayout): TextSize {
  const s = { ...getShapeDefaults('text'), ...shape } as ShapeOf<'text'>;
  return drawnTextSize(applyTextTransform(s.text, s.textTransform), s, s.width, layout);
}
