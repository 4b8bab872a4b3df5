import { MAX_SHAPE_SIZE, MIN_SHAPE_SIZE } from '../base';
import { fontStyleOf } from './textStyle';
import { measureDrawnShapeText, type TextSize } from './measureText';
import { getShapeDefaults } from '../model';
import type { Shape, ShapeChanges, ShapeOf } from '../types';
import { canvasFont } from '../../drawing/canvasFonts';

/**
 * A text box up to this much larger than its text is left as it is; one smaller than its text is always
 * refitted, since the canvas drops the line or the letter that does not fit.
 */
export const TEXT_FIT_TOLERANCE = 0.5;
/** The fit runs this long after a change of the design or the selection. */
export const TEXT_FIT_DELAY_MS = 10;

const boxSide = (measured: number) => Math.min(MAX_SHAPE_SIZE, Math.max(MIN_SHAPE_SIZE, measured));

/**
 * The change that fits a text's box to the measured size of its text, keeping the box's top-left corner;
 * null when the box already fits: it holds the text and is at most a little larger. The box stays within
 * the sizes a shape may have, so a text too large for them is not refitted again and again.
 */
export function fitTextBox(shape: Pick<Shape, 'x' | 'y' | 'width' | 'height'>, measured: TextSize): ShapeChanges | null {
  const width = boxSide(measured.width);
  const height = boxSide(measured.height);
  const fits = (side: number, box: number) => box >= side && box - side <= TEXT_FIT_TOLERANCE;
  if (fits(width, shape.width) && fits(height, shape.height)) return null;
  const left = shape.x - shape.width / 2;
  const top = shape.y - shape.height / 2;
  return { width, height, x: left + width / 2, y: top + height / 2 };
}

/** Measures what a text shape draws; null when that cannot be told now. */
export type TextMeasurer = (shape: Shape) => TextSize | null;

/**
 * The page's measurer: a text shape's size as its node lays it out. A face of the page's own fonts that has
 * not arrived yet would be measured in a fallback font, so such a text is not measured (null) and keeps
 * the box it has. Without a font list (no engine to draw with) nothing is measured.
 */
export const measureDrawnText: TextMeasurer = (shape) => {
  const fonts = typeof document === 'undefined' ? undefined : document.fonts;
  if (!fonts) return null;
  const s = { ...getShapeDefaults('text'), ...shape } as ShapeOf<'text'>;
  try {
    if (!fonts.check(canvasFont(fontStyleOf(s), s.fontSize, s.fontFamily))) return null;
    return measureDrawnShapeText(s);
  } catch {
    return null;
  }
};

/**
 * The text shapes among `shapes` (those listed in `ids`, or all) whose boxes do not fit their text, each
 * with the change that fits it. Undo, redo and loading derive the fit again this way: the fit is never
 * recorded, so a restored state would otherwise keep the box of the state it came from.
 */
export function textFits(
  shapes: readonly Shape[],
  measure: TextMeasurer,
  ids?: ReadonlySet<string>,
): Array<{ shape: Shape; change: ShapeChanges }> {
  const fits: Array<{ shape: Shape; change: ShapeChanges }> = [];
  for (const shape of shapes) {
    if (shape.type !== 'text' || (ids && !ids.has(shape.id))) continue;
    const measured = measure(shape);
    const change = measured && fitTextBox(shape, measured);
    if (change) fits.push({ shape, change });
  }
  return fits;
}

interface AutoSizeStore {
  getState(): {
    shapes: readonly Shape[];
    selectedShapes: readonly string[];
    applyTextFits(updates: readonly { id: string; props: ShapeChanges }[]): void;
  };
}

/**
 * `autoSizeSelectedText`: while exactly one text is selected, fits its box to its drawn text. The fit is no
 * edit of the user's and is applied as a fit, without an undo record, so it never pushes real steps out of
 * the history, undoing the text's addition is not answered by a fresh record, and a design nobody changed
 * stays unchanged. `measureNode` measures the
 * shape's node; it answers null (or throws) when there is no node, and then nothing changes.
 */
export function autoSizeSelectedText(store: AutoSizeStore, measureNode: (id: string) => TextSize | null): void {
  const { shapes, selectedShapes, applyTextFits } = store.getState();
  if (selectedShapes.length !== 1) return;
  const shape = shapes.find((s) => s.id === selectedShapes[0]);
  if (!shape || shape.type !== 'text') return;
  let measured: TextSize | null;
  try {
    measured = measureNode(shape.id);
  } catch {
    return;
  }
  if (!measured) return;
  const change = fitTextBox(shape, measured);
  if (change) applyTextFits([{ id: shape.id, props: change }]);
}

/**
 * Fits a text's box once its font has arrived: a text written while its font was still on the way could
 * not be measured then, and would keep a box measured in no font or in a fallback one.
 */
export function fitTextWhoseFontArrived(store: AutoSizeStore, id: string, measure: TextMeasurer = measureDrawnText): void {
  const state = store.getState();
  const fits = textFits(state.shapes, measure, new Set([id]));
  if (fits.length > 0) state.applyTextFits(fits.map(({ shape, change }) => ({ id: shape.id, props: change })));
}
