// Where each shape of a published list of shapes lies, by id. A change of one shape publishes a new list;
// building a map of every shape for it (the store to find the record to change, the canvas to find a
// shape's record) cost milliseconds per edit at 10,000 shapes. A list made from another by replacing
// records with records of the same shapes shares the other's index.

import type { Shape } from './shapes/types';

const indexes = new WeakMap<readonly Shape[], Map<string, number>>();

/** The place of each id in the list; for an id listed twice, its last place. */
function placesOf(shapes: readonly Shape[]): Map<string, number> {
  let index = indexes.get(shapes);
  if (!index) {
    index = new Map();
    for (let i = 0; i < shapes.length; i++) index.set(shapes[i].id, i);
    indexes.set(shapes, index);
  }
  return index;
}

/** A shape of the list by id. */
export function shapeById(shapes: readonly Shape[], id: string): Shape | undefined {
  const place = placesOf(shapes).get(id);
  return place === undefined ? undefined : shapes[place];
}

/** The place of a shape in the list, or -1. */
export function placeOf(shapes: readonly Shape[], id: string): number {
  return placesOf(shapes).get(id) ?? -1;
}

/**
 * `shapes` with the records of `changed` in place of those of the same ids. The new list shares the index
 * of the old one unless a changed record has taken another id.
 */
export function withRecords(shapes: readonly Shape[], changed: ReadonlyMap<string, Shape>): Shape[] {
  const next = shapes.map((shape) => changed.get(shape.id) ?? shape);
  const index = indexes.get(shapes);
  if (index && [...changed].every(([id, shape]) => shape.id === id)) indexes.set(next, index);
  return next;
}

/**
 * The records of the selected ids in drawing order (bottom-most first), each once: what filtering the whole
 * list by the selection answers, found by place.
 */
export function selectedInOrder(shapes: readonly Shape[], selectedIds: readonly string[]): Shape[] {
  const places = new Set<number>();
  for (const id of selectedIds) {
    const place = placeOf(shapes, id);
    if (place >= 0) places.add(place);
  }
  return [...places].sort((a, b) => a - b).map((place) => shapes[place]);
}
