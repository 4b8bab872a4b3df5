import { useRef } from 'react';
import { useDesignStore, type DesignStore } from '../designStore';

/**
 * A list from the page's design store that keeps its identity while its elements stay the same, so a
 * component that shows the ids of the shapes is not redrawn by a move. Compared element by element: the
 * store library's shallow comparison builds two maps per call, which costs about 0.7 ms for 300 ids in
 * this engine, on every change of the store.
 */
export function useStableList<T>(select: (state: DesignStore) => readonly T[]): readonly T[] {
  const previous = useRef<readonly T[] | null>(null);
  return useDesignStore((state) => {
    const next = select(state);
    const last = previous.current;
    if (last && last.length === next.length && last.every((value, i) => Object.is(value, next[i]))) return last;
    previous.current = next;
    return next;
  });
}

export const selectShapeIds = (state: DesignStore): string[] => state.shapes.map((shape) => shape.id);
