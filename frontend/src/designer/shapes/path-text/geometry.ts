import type { Shape } from '../types';

type PathTextFields = Pick<
  Shape,
  'width' | 'height' | 'strokeWidth' | 'fontSize' | 'pathStyle' | 'pathStyleWaveCycles' | 'pathOffset' | 'horizontalAlign'
>;

export interface PathTextBoxes {
  /** The group's box, centred on the shape's position. */
  group: { width: number; height: number };
  /** The box the path is laid in, inside the group box, half a font size in from its top-left corner. */
  path: { x: number; y: number; width: number; height: number };
}

const finite = (value: unknown, fallback = 0): number => {
  const n = Number(value);
  return Number.isFinite(n) ? n : fallback;
};

export function pathTextBoxes(shape: PathTextFields): PathTextBoxes {
  const sw = finite(shape.strokeWidth);
  const fs = finite(shape.fontSize);
  return {
    group: { width: Math.max(0, shape.width - sw), height: Math.max(0, shape.height - sw) },
    path: {
      x: fs / 2,
      y: fs / 2,
      width: Math.max(0, shape.width - sw - fs),
      height: Math.max(0, shape.height - sw - fs),
    },
  };
}

/**
 * Whether the letters are drawn: the box holds the font size on both sides, and the path box is not so
 * degenerate that the curve collapses (an ellipse needs both sides, a wave its width). A collapsed curve
 * would put every letter on one point, or run the text back over itself.
 */
export function isPathTextDrawable(shape: PathTextFields): boolean {
  if (!(Math.min(shape.width, shape.height) >= finite(shape.fontSize))) return false;
  const { path } = pathTextBoxes(shape);
  return shape.pathStyle === 'wave' ? path.width >= 1 : path.width > 0 && path.height > 0;
}

/** Alignment of the letters along the path. */
export function pathTextAlign(shape: Pick<Shape, 'pathStyle' | 'horizontalAlign'>): 'left' | 'center' | 'right' {
  if (shape.pathStyle === 'circle' || shape.horizontalAlign === 'bottom-center') return 'center';
  return shape.horizontalAlign === 'right' ? 'right' : shape.horizontalAlign === 'left' ? 'left' : 'center';
}

/** A coordinate rounded to two decimals, without trailing zeros or a trailing point. */
function coordinate(value: number): string {
  const rounded = Math.round(value * 100) / 100;
  return String(Object.is(rounded, -0) ? 0 : rounded);
}

function pathData(points: Array<[number, number]>): string {
  return points.map(([x, y], i) => `${i === 0 ? 'M' : ' L'}${coordinate(x)},${coordinate(y)}`).join('');
}

function circleStartAngle(align: Shape['horizontalAlign']): number {
  if (align === 'left') return 0;
  if (align === 'center') return Math.PI / 2;
  if (align === 'right') return Math.PI;
  return -Math.PI / 2;
}

/**
 * The curve of a path text for a path box of w × h, as SVG path data: an ellipse of 361 points (the text is
 * centred half a turn from the start, so "center" reads along the top and "bottom-center" along the bottom),
 * or a sine wave with one point per whole x. A positive offset moves the text clockwise on the ellipse and
 * shifts the wave to the left. Never yields a non-finite coordinate.
 */
export function buildTextPath(shape: PathTextFields, w: number, h: number): string {
  const width = finite(w);
  const height = finite(h);
  const offset = finite(shape.pathOffset);
  if (shape.pathStyle === 'wave') {
    if (width <= 0) return '';
    const cycles = finite(shape.pathStyleWaveCycles, 1);
    const points: Array<[number, number]> = [];
    for (let x = 0; x < width; x++) {
      points.push([x, height / 2 + (height / 2) * Math.sin(((x + offset) / width) * 2 * Math.PI * cycles)]);
    }
    return pathData(points);
  }
  const a0 = circleStartAngle(shape.horizontalAlign);
  const half = width / 2 + height / 2;
  // Arc length of the offset on a round path; a path box without extent has no arc to move along.
  const offsetAngle = half > 0 ? (offset / half) * 2 : 0;
  const direction = shape.horizontalAlign === 'bottom-center' ? -1 : 1;
  const points: Array<[number, number]> = [];
  for (let i = 0; i <= 360; i++) {
    const theta = a0 + offsetAngle + (direction * i * Math.PI) / 180;
    points.push([width / 2 + (width / 2) * Math.cos(theta), height / 2 + (height / 2) * Math.sin(theta)]);
  }
  return pathData(points);
}
