// The sizes new shapes are created with: fractions of the label's shorter side, rounded to a step and held
// at a minimum (`sizeRelativeToLabel`). Only the table ignores the label. (An imported picture is sized by
// the image import itself.) And where a new text goes once its box is fitted to its text.

import { measureDrawnText, type TextMeasurer } from '../shapes/text/textFit';
import { getLabelMargin, getLabelSize, sizeRelativeToLabel } from '../labelParameters';
import { getShapeDefaults } from '../shapes/model';
import type { Shape, ShapeProps } from '../shapes/types';

export function textCreationProps(): ShapeProps {
  return {
    width: sizeRelativeToLabel(1.1, 5, 70),
    height: sizeRelativeToLabel(0.15, 2, 10),
    fontSize: sizeRelativeToLabel(0.1, 2, 10),
  };
}

/**
 * "Add Text": the creation sizes with the box already fitted to the default text, as the canvas would fit
 * it (keeping its top-left corner) right after the add, and placed from that final size: centred on the
 * label, or, wider than the label, starting at its left margin. Placed before the fit, the text would end up
 * a good way left of the centre, and on a large label past the label's left edge. Where the text cannot be
 * measured yet, the creation size is placed the same way.
 */
export function placedTextCreationProps(measure: TextMeasurer = measureDrawnText): ShapeProps {
  const props = textCreationProps();
  const measured = measure({ ...getShapeDefaults('text'), ...props } as Shape);
  const width = measured?.width ?? Number(props.width);
  const height = measured?.height ?? Number(props.height);
  const label = getLabelSize('px');
  const x = width > label.width ? getLabelMargin('px') + width / 2 : label.width / 2;
  return { ...props, width, height, x, y: label.height / 2 };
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
