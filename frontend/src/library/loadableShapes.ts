// The first check of the shapes that the library hands to the editor; the document store's own check of
// finite geometry follows when they are loaded.

import { isRecord } from './contentValues';

const present = (value: unknown) => value !== undefined && value !== null && value !== '';

/** Keeps, in order, the objects with a non-empty id and type and x, y, width and height of the number type. */
export function filterLoadableShapes(shapes: readonly unknown[]): Record<string, unknown>[] {
  return shapes.filter(
    (shape): shape is Record<string, unknown> =>
      isRecord(shape) &&
      present(shape.id) &&
      present(shape.type) &&
      typeof shape.x === 'number' &&
      typeof shape.y === 'number' &&
      typeof shape.width === 'number' &&
      typeof shape.height === 'number',
  );
}
