import { defineShape } from '../schema';
import type { Shape } from '../types';

/** Bound for a picture's own size in pixels as read from a stored design. */
export const MAX_PICTURE_SIDE = 100_000;

const pictureSide = { min: 1, max: MAX_PICTURE_SIDE };
const cropEdge = { min: 0, max: MAX_PICTURE_SIDE };

function numberOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

/**
 * Keeps a loaded crop window inside the picture and at least one picture pixel wide and high, as the crop
 * sliders do. Only fields the record carries are written.
 */
function repairCropWindow(shape: Shape): Shape {
  const fields = ['cropLeft', 'cropRight', 'cropTop', 'cropBottom'] as const;
  if (!fields.some((f) => f in shape)) return shape;
  const ow = numberOr(shape.originalWidth, 100);
  const oh = numberOr(shape.originalHeight, 100);
  const left = Math.min(Math.max(numberOr(shape.cropLeft, 0), 0), ow - 1);
  const right = Math.min(Math.max(numberOr(shape.cropRight, ow), left + 1), ow);
  const top = Math.min(Math.max(numberOr(shape.cropTop, 0), 0), oh - 1);
  const bottom = Math.min(Math.max(numberOr(shape.cropBottom, oh), top + 1), oh);
  const repaired: Shape = { ...shape };
  if ('cropLeft' in shape) repaired.cropLeft = left;
  if ('cropRight' in shape) repaired.cropRight = right;
  if ('cropTop' in shape) repaired.cropTop = top;
  if ('cropBottom' in shape) repaired.cropBottom = bottom;
  return repaired;
}

export const imageSchema = defineShape<'image'>({
  type: 'image',
  displayName: { singular: 'Image', plural: 'Images' },
  capabilities: { hasFill: true, hasStrokeWidth: false, hasFont: false, fixedHeight: false },
  ownDefaults: () => ({
    src: '',
    horizontalFlip: false,
    verticalFlip: false,
    hasCrop: false,
    originalWidth: 100,
    originalHeight: 100,
    cropLeft: 0,
    cropTop: 0,
    cropRight: 100,
    cropBottom: 100,
    strokeWidth: 0,
  }),
  ranges: {
    originalWidth: pictureSide,
    originalHeight: pictureSide,
    cropLeft: cropEdge,
    cropTop: cropEdge,
    cropRight: cropEdge,
    cropBottom: cropEdge,
  },
  repairLoaded: repairCropWindow,
});
