// Pure reorderings of the drawing order (index 0 at the bottom). Each returns a new list and what moved.

import type { HistoryLayerMove } from './history';
import type { Shape } from './shapes/types';

export type StepDirection = 'up' | 'down';

/**
 * Moves each id one place up or down, in the given order, swapping it with its neighbour. An id that is
 * absent or already at the end is skipped. With `barrier`, a listed neighbour that could not move stops the
 * shapes behind it too, so a selection pressed against the top or bottom keeps its own order.
 */
export function stepShapes(
  shapes: readonly Shape[],
  ids: readonly string[],
  direction: StepDirection,
  barrier: boolean,
): { shapes: Shape[]; moved: string[] } {
  const list = [...shapes];
  const moved: string[] = [];
  const blocked = new Set<string>();
  const delta = direction === 'up' ? 1 : -1;
  for (const id of ids) {
    const index = list.findIndex((shape) => shape.id === id);
    if (index < 0) continue;
    const neighbour = list[index + delta];
    if (neighbour === undefined || (barrier && blocked.has(neighbour.id))) {
      blocked.add(id);
      continue;
    }
    list[index + delta] = list[index];
    list[index] = neighbour;
    moved.push(id);
  }
  return { shapes: list, moved };
}

/** Takes each present id out of the list and puts it in at the index, in the given order. */
export function moveShapesTo(shapes: readonly Shape[], ids: readonly string[], index: number): Shape[] {
  const list = [...shapes];
  for (const id of ids) {
    const at = list.findIndex((shape) => shape.id === id);
    if (at < 0) continue;
    const [shape] = list.splice(at, 1);
    list.splice(index, 0, shape);
  }
  return list;
}

/**
 * Puts moved shapes back at the places they had before a move to one index: take them all out, then put
 * each in at its former index, lowest first. Exact whatever order the ids were moved in.
 */
export function restoreFormerPlaces(shapes: readonly Shape[], moves: readonly HistoryLayerMove[]): Shape[] {
  const formerIndex = new Map<string, number>();
  for (const move of moves) if (move.from >= 0 && !formerIndex.has(move.id)) formerIndex.set(move.id, move.from);
  const byId = new Map(shapes.map((shape) => [shape.id, shape]));
  const list = shapes.filter((shape) => !formerIndex.has(shape.id));
  const back = [...formerIndex].filter(([id]) => byId.has(id)).sort((a, b) => a[1] - b[1]);
  for (const [id, from] of back) list.splice(Math.min(from, list.length), 0, byId.get(id)!);
  return list;
}

/** Inserts shapes at their recorded places in the drawing order, lowest place first. */
export function insertAtPlaces(shapes: readonly Shape[], inserted: readonly Shape[], places: readonly number[]): Shape[] {
  const list = [...shapes];
  const order = inserted
    .map((shape, k) => ({ shape, place: places[k] ?? Number.POSITIVE_INFINITY }))
    .sort((a, b) => a.place - b.place);
  for (const { shape, place } of order) list.splice(Math.min(place, list.length), 0, shape);
  return list;
}
