// Where each shape of a published list of shapes lies, by id. A change of one shape publishes a new list;
// building a map of every shape for it (the store to find the record to change, the canvas to find a
// shape's record) cost milliseconds per edit at 10,000 shapes. A list made from another by replacing
// records with records of the same shapes shares the other's index.

import type { Shape } from './shapes/types';

/** What the index needs of a record. */
interface Identified {
  id: string;
}

const indexes = new WeakMap<readonly Identified[], Map<string, number>>();

/** For a list made from another by `withRecords` with every id kept: that list, and the ids whose records it replaced. */
const derivations = new WeakMap<readonly Identified[], { from: readonly Identified[]; ids: readonly string[] }>();

/** The place of each id in the list; for an id listed twice, its last place. */
function placesOf(shapes: readonly Identified[]): Map<string, number> {
  let index = indexes.get(shapes);
  if (!index) {
    index = new Map();
    for (let i = 0; i < shapes.length; i++) index.set(shapes[i].id, i);
    indexes.set(shapes, index);
  }
  return index;
}

/**
 * Whether two lists are known to hold the same ids in the same order without going through them: one was
 * made from the other by replacing records with records of the same shapes, so they share an index.
 */
export function knownSameIds(a: readonly Shape[], b: readonly Shape[]): boolean {
  if (a === b) return true;
  const index = indexes.get(a);
  return index !== undefined && index === indexes.get(b) && a.length === b.length;
}

/**
 * The records `changedSince` names, each as `before` and `after` hold it, found by their places; null when
 * that is not known without going through the lists.
 */
export function replacedRecords<T extends Identified>(before: readonly T[], after: readonly T[]): Array<[T, T]> | null {
  const ids = changedSince(before, after);
  const index = indexes.get(after);
  if (!ids || !index || indexes.get(before) !== index) return null;
  return ids.flatMap((id): Array<[T, T]> => {
    const place = index.get(id);
    return place === undefined ? [] : [[before[place], after[place]]];
  });
}

/** A shape of the list by id. */
export function shapeById<T extends Identified = Shape>(shapes: readonly T[], id: string): T | undefined {
  const place = placesOf(shapes).get(id);
  return place === undefined ? undefined : shapes[place];
}

/** The place of a shape in the list, or -1. */
export function placeOf(shapes: readonly Identified[], id: string): number {
  return placesOf(shapes).get(id) ?? -1;
}

/**
 * `shapes` with the records of `changed` in place of those of the same ids. The new list shares the index
 * of the old one unless a changed record has taken another id.
 */
export function withRecords<T extends Identified>(shapes: readonly T[], changed: ReadonlyMap<string, T>): T[] {
  const index = indexes.get(shapes);
  let next: T[];
  // With an index of a list whose ids are all different the changed records go straight to their places:
  // going over every record for them cost a drag among 10,000 shapes milliseconds of each frame.
  if (index && index.size === shapes.length) {
    next = shapes.slice();
    for (const [id, shape] of changed) {
      const place = index.get(id);
      if (place !== undefined) next[place] = shape;
    }
  } else {
    next = shapes.map((shape) => changed.get(shape.id) ?? shape);
  }
  if ([...changed].every(([id, shape]) => shape.id === id)) {
    if (index) indexes.set(next, index);
    derivations.set(next, { from: shapes, ids: [...changed.keys()] });
  }
  return next;
}

/**
 * The ids whose records may differ between two lists, when `after` was made from `before` by replacing
 * records and keeping every id in its place; null when that is not known, and the lists must be compared.
 * Those who follow every change of the design (each frame of a drag among 10,000 shapes) need not go
 * through every record to find the one that moved.
 */
export function changedSince(before: readonly Identified[], after: readonly Identified[]): readonly string[] | null {
  if (before === after) return [];
  const derived = derivations.get(after);
  return derived && derived.from === before ? derived.ids : null;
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
