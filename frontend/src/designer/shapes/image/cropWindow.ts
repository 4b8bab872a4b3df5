import type { Shape } from '../types';

/** The window of the picture shown, in its own pixels; undefined for the whole picture. */
export type CropFields = Pick<Shape, 'hasCrop' | 'cropLeft' | 'cropTop' | 'cropRight' | 'cropBottom'>;

export function cropWindow(shape: CropFields): { x: number; y: number; width: number; height: number } | undefined {
  if (!shape.hasCrop) return undefined;
  const x = Number(shape.cropLeft) || 0;
  const y = Number(shape.cropTop) || 0;
  const width = (Number(shape.cropRight) || 0) - x;
  const height = (Number(shape.cropBottom) || 0) - y;
  return width > 0 && height > 0 ? { x, y, width, height } : undefined;
}
