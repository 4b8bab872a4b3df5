import type { Shape } from '../types';

export interface LineGeometry {
  /** Length of the segment: the box width less the stroke, so that square or round caps end at the box. */
  length: number;
  /** The segment in the node's own frame, from (0, 0) to (length, 0). */
  points: [number, number, number, number];
  /** The node's offset that puts the middle of the segment on the shape's centre. */
  offsetX: number;
  /** The arrow head at the segment's end; zero-sized without an arrow. */
  head: { length: number; width: number };
}

type LineFields = Pick<Shape, 'width' | 'strokeWidth' | 'hasArrow' | 'arrowSize'>;

export function lineGeometry(shape: LineFields): LineGeometry {
  const length = Math.max(0, shape.width - shape.strokeWidth) || 0;
  const size = shape.hasArrow ? Math.max(0, Number(shape.arrowSize) || 0) : 0;
  return { length, points: [0, 0, length, 0], offsetX: length / 2, head: { length: size, width: size * 0.8 } };
}
