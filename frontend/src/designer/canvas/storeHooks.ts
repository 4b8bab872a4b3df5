import { useRef } from 'react';
import { useDesignStore } from '../designStore';
import type { Shape } from '../shapes/types';

/**
 * The ids of the design's shapes in drawing order, as one list for as long as they stay the same, so that
 * the canvas, which shows a node per id, is not redrawn by a move. A move publishes a new list of records
 * every frame of a drag: the ids are compared with the last ones in place, and a new list is made only when
 * they differ (the store library's shallow comparison builds two maps per call, and mapping the ids anew
 * on every change of the store made garbage of 500 ids each frame).
 */
export function useShapeIds(): readonly string[] {
  const previous = useRef<{ shapes: readonly Shape[]; ids: readonly string[] } | null>(null);
  return useDesignStore((state) => {
    const last = previous.current;
    const { shapes } = state;
    if (last?.shapes === shapes) return last.ids;
    if (last && last.ids.length === shapes.length && shapes.every((shape, i) => shape.id === last.ids[i])) {
      previous.current = { shapes, ids: last.ids };
      return last.ids;
    }
    const ids = shapes.map((shape) => shape.id);
    previous.current = { shapes, ids };
    return ids;
  });
}
