import { findShapeSchema } from '../shapes/registry';
import type { Shape } from '../shapes/types';

export interface GroupBounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

type BoxFields = Pick<Shape, 'type' | 'x' | 'y' | 'width' | 'height' | 'rotation' | 'strokeWidth'>;

function finite(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/**
 * The height a shape occupies before rotation. A type without a height of its own (a line) is a stroke
 * along its width, so its stroke width stands in for the height.
 */
function ownHeight(shape: BoxFields): number {
  if (findShapeSchema(shape.type)?.capabilities.fixedHeight) return finite(shape.strokeWidth, 1);
  return finite(shape.height, 0);
}

/**
 * The upright box around one or more shapes, each taken as its box turned by its rotation about its
 * centre. An empty list gives an empty box at the origin.
 */
export function getGroupBounds(shapes: readonly BoxFields[]): GroupBounds {
  if (shapes.length === 0) return { left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0 };
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const shape of shapes) {
    const angle = (finite(shape.rotation, 0) * Math.PI) / 180;
    const cos = Math.abs(Math.cos(angle));
    const sin = Math.abs(Math.sin(angle));
    const w = finite(shape.width, 0);
    const h = ownHeight(shape);
    const halfWidth = (w * cos + h * sin) / 2;
    const halfHeight = (w * sin + h * cos) / 2;
    const x = finite(shape.x, 0);
    const y = finite(shape.y, 0);
    left = Math.min(left, x - halfWidth);
    right = Math.max(right, x + halfWidth);
    top = Math.min(top, y - halfHeight);
    bottom = Math.max(bottom, y + halfHeight);
  }
  return { left, top, right, bottom, width: right - left, height: bottom - top };
}
