// The sizes new shapes are created with: fractions of the label's shorter side, rounded to a step and held
// at a minimum (`sizeRelativeToLabel`). Only the table ignores the label. (An imported picture is sized by
// the image import itself.)

import { sizeRelativeToLabel } from '../labelParameters';
import type { ShapeProps } from '../shapes/types';

export function textCreationProps(): ShapeProps {
  return {
    width: sizeRelativeToLabel(1.1, 5, 70),
    height: sizeRelativeToLabel(0.15, 2, 10),
    fontSize: sizeRelativeToLabel(0.1, 2, 10),
  };
}

export function pathTextCreationProps(): ShapeProps {
  return {
    width: sizeRelativeToLabel(0.7, 5, 50),
    height: sizeRelativeToLabel(0.7, 5, 50),
    fontSize: sizeRelativeToLabel(0.1, 2, 10),
  };
}

export function barcodeCreationProps(): ShapeProps {
  return {
    width: sizeRelativeToLabel(0.7, 5, 50),
    height: sizeRelativeToLabel(0.35, 5, 20),
    fontSize: sizeRelativeToLabel(0.08, 1, 8),
  };
}

export function qrcodeCreationProps(): ShapeProps {
  return { width: sizeRelativeToLabel(0.5, 5, 35), height: sizeRelativeToLabel(0.5, 5, 35) };
}

/** The fixed table of two rows and three columns, its cells holding only an empty text. */
export function tableCreationProps(): ShapeProps {
  return {
    width: 180,
    height: 40,
    rows: 2,
    cols: 3,
    rowHeights: [20, 20],
    colWidths: [60, 60, 60],
    cells: [0, 1].map(() => [0, 1, 2].map(() => ({ text: '' }))),
  };
}

/** A gallery pick's box. */
export function galleryCreationSize(widthFraction: number, heightFraction: number): { width: number; height: number } {
  return { width: sizeRelativeToLabel(widthFraction, 5, 30), height: sizeRelativeToLabel(heightFraction, 5, 30) };
}
