// Whether a path text's letters all find room on its path. The canvas places them one after another and
// drops every letter that would run past the path's end, without a sign: the user is told instead, in
// the path text's panel.

import Konva from 'konva';
import type { ShapeOf } from '../types';
import { applyTextTransform, fontStyleOf } from '../text/textStyle';
import { buildTextPath, isPathTextDrawable, pathTextAlign, pathTextBoxes } from './geometry';

export interface PathTextFit {
  /** The letters laid on the path, in order. */
  drawn: string;
  /** What follows them and is not drawn; empty when the whole text is drawn. */
  dropped: string;
}

/**
 * The letters a path text draws, laid out by the scene graph's own text-on-path node, as the canvas does;
 * null where nothing can lay text out (no canvas to measure on).
 */
export function pathTextFit(shape: ShapeOf<'path-text'>): PathTextFit | null {
  const text = applyTextTransform(shape.text ?? '', shape.textTransform);
  if (!isPathTextDrawable(shape)) return { drawn: '', dropped: text };
  const { path } = pathTextBoxes(shape);
  let node: Konva.TextPath;
  try {
    node = new Konva.TextPath({
      data: buildTextPath(shape, path.width, path.height),
      text,
      fontFamily: shape.fontFamily,
      fontSize: shape.fontSize,
      fontStyle: fontStyleOf(shape),
      letterSpacing: shape.letterSpacing,
      align: pathTextAlign(shape),
    });
  } catch {
    return null;
  }
  const drawn = (node as unknown as { glyphInfo: Array<{ text: string }> }).glyphInfo.map((glyph) => glyph.text).join('');
  node.destroy();
  return { drawn, dropped: text.slice(drawn.length) };
}

/** The most of a dropped tail that the note quotes: its beginning, where the text is cut. */
const QUOTED_TAIL = 24;

/** What the panel says of a path text that does not show all of its text; null when it does. */
export function pathTextFitNote(shape: ShapeOf<'path-text'>): string | null {
  const fit = pathTextFit(shape);
  if (!fit || fit.dropped === '') return null;
  const { drawn, dropped } = fit;
  if (drawn === '') {
    return `The box is smaller than the font size, so none of the text is drawn: make the box larger or the font smaller.`;
  }
  const count = [...dropped].length;
  const quoted = count > QUOTED_TAIL ? `${[...dropped].slice(0, QUOTED_TAIL).join('')}…` : dropped;
  const what = count === 1 ? 'The last character' : `The last ${count} characters`;
  return (
    `${what} ("${quoted}") ${count === 1 ? 'does' : 'do'} not fit on the path and ${count === 1 ? 'is' : 'are'} not drawn: ` +
    'shorten the text, or make the font or the letter spacing smaller, or the box larger.'
  );
}
