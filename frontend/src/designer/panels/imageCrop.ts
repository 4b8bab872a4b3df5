// The crop window of a picture and its box on the label. The picture keeps its scale on the label: the box
// grows and shrinks with the window, about its centre.

import { MIN_SHAPE_SIZE } from '../shapes/base';
import type { ImageFields, Shape, ShapeBase, ShapeChanges } from '../shapes/types';

/** The box and the crop window of an image, every field present. */
export type CropFields = Pick<ShapeBase, 'width' | 'height'> &
  Pick<ImageFields, 'originalWidth' | 'originalHeight' | 'cropLeft' | 'cropTop' | 'cropRight' | 'cropBottom'>;

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/** The crop fields of an image record, absent ones at the image defaults. */
export function cropFieldsOf(shape: Shape): CropFields {
  const originalWidth = numberOr(shape.originalWidth, 100);
  const originalHeight = numberOr(shape.originalHeight, 100);
  return {
    width: numberOr(shape.width, 50),
    height: numberOr(shape.height, 50),
    originalWidth,
    originalHeight,
    cropLeft: numberOr(shape.cropLeft, 0),
    cropTop: numberOr(shape.cropTop, 0),
    cropRight: numberOr(shape.cropRight, originalWidth),
    cropBottom: numberOr(shape.cropBottom, originalHeight),
  };
}

/** Cropping on shrinks the box to the window, off grows it back to the whole picture. */
export function cropSwitch(c: CropFields, on: boolean): ShapeChanges {
  const fx = (c.cropRight - c.cropLeft) / c.originalWidth;
  const fy = (c.cropBottom - c.cropTop) / c.originalHeight;
  // A window without extent (a design from elsewhere) would make the box infinite.
  if (!(fx > 0) || !(fy > 0)) return { hasCrop: on };
  return on
    ? { hasCrop: true, width: c.width * fx, height: c.height * fy }
    : { hasCrop: false, width: c.width / fx, height: c.height / fy };
}

export type CropEdge = 'left' | 'right' | 'top' | 'bottom';

type WindowSide = 'cropLeft' | 'cropTop' | 'cropRight' | 'cropBottom';

/** Each edge's field, the field of the edge it faces, and whether it is the low (left or top) one. */
const EDGES: Record<CropEdge, { field: WindowSide; opposite: WindowSide; low: boolean }> = {
  left: { field: 'cropLeft', opposite: 'cropRight', low: true },
  right: { field: 'cropRight', opposite: 'cropLeft', low: false },
  top: { field: 'cropTop', opposite: 'cropBottom', low: true },
  bottom: { field: 'cropBottom', opposite: 'cropTop', low: false },
};

/**
 * Moving one edge of the window to v, never closer than one picture pixel to the opposite edge; the box
 * follows in proportion. Null when the box would get smaller than a shape may be.
 */
export function cropEdgeMove(c: CropFields, edge: CropEdge, v: number): ShapeChanges | null {
  const horizontal = edge === 'left' || edge === 'right';
  const span = horizontal ? c.cropRight - c.cropLeft : c.cropBottom - c.cropTop;
  const size = horizontal ? c.width : c.height;
  if (!(span > 0)) return null;
  const { field, opposite, low } = EDGES[edge];
  const facing = c[opposite];
  const moved = low ? Math.min(v, facing - 1) : Math.max(v, facing + 1);
  const newSpan = low ? facing - moved : moved - facing;
  const newSize = (newSpan / span) * size;
  if (newSize < MIN_SHAPE_SIZE) return null;
  return { [field]: moved, [horizontal ? 'width' : 'height']: newSize };
}
