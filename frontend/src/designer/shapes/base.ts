import type { FontFields, ShapeBase } from './types';
import type { NumericRange } from './schema';

/** No update sets a width or height below this (the transformer refuses smaller boxes too). */
export const MIN_SHAPE_SIZE = 2.01;

/**
 * Upper bound for sizes read from a stored design. The largest label is 200 mm (about 756 px); the bound
 * leaves room for shapes far larger than any label while keeping hostile files from asking the canvas for
 * pictures it cannot allocate.
 */
export const MAX_SHAPE_SIZE = 10_000;

/**
 * The longest text a loaded shape (or table cell) keeps. Far beyond what a label can show or a QR code can
 * hold (7,089 digits); a megabyte of text in a stored design would cost the page seconds at every layout.
 */
export const MAX_SHAPE_TEXT = 50_000;

export type BaseShapeDefaults = Omit<ShapeBase, 'hasFill' | 'hasStrokeWidth'>;

/** The common defaults; `hasFill` and `hasStrokeWidth` come from each type's capabilities. */
export function baseShapeDefaults(): BaseShapeDefaults {
  return {
    x: 0,
    y: 0,
    width: 50,
    height: 50,
    rotation: 0,
    opacity: 1,
    fill: 'transparent',
    stroke: '#000000',
    strokeWidth: 1,
    hasStrokeDash: false,
    strokeDash: [5, 5],
    visible: true,
    locked: false,
  };
}

export function fontFieldDefaults(): FontFields {
  return {
    fontSize: 12,
    fontFamily: 'Arial',
    bold: false,
    italic: false,
    underline: false,
    strikethrough: false,
    textTransform: 'none',
  };
}

/** The longest label side, 200 mm, in canvas pixels (3.779528 per millimetre), rounded up. */
const LONGEST_LABEL_SIDE = 756;

/**
 * Where a stored design may place a shape's centre: the label and a band as wide as the largest shape
 * around it, for the largest label. Every real design lies inside; a hostile one cannot ask the canvas to
 * work at 1e308.
 */
export const POSITION_RANGE: NumericRange = { min: -MAX_SHAPE_SIZE, max: LONGEST_LABEL_SIDE + MAX_SHAPE_SIZE };

/** Ranges of the common numeric fields (rotation is wrapped into 0..360 instead). */
export const commonRanges: Readonly<Record<string, NumericRange>> = {
  width: { min: MIN_SHAPE_SIZE, max: MAX_SHAPE_SIZE },
  height: { min: MIN_SHAPE_SIZE, max: MAX_SHAPE_SIZE },
  opacity: { min: 0, max: 1 },
  strokeWidth: { min: 0, max: 30 },
};

/**
 * Font size: the pickers list 6 to 48, but the number field and the creation sizes (a tenth of the label's
 * shorter side) go beyond, so the bound is wide.
 */
export const fontRanges: Readonly<Record<string, NumericRange>> = {
  fontSize: { min: 1, max: 1000 },
};

/** The dash panel sets dash and gap to one value in 1..25. */
export const STROKE_DASH_RANGE: NumericRange = { min: 1, max: 25 };

export const letterSpacingRange: NumericRange = { min: -5, max: 20 };
