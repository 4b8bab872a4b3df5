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

/**
 * More shapes than this entering or leaving the canvas in one change rebuild its layer instead of patching
 * it. A patch places each new node among its siblings one at a time, and the scene graph numbers all of a
 * layer's children again for every node placed or taken away, so loading n shapes into the live layer costs
 * time in the square of n (20,000 shapes took 8 s, 40,000 over a minute); a rebuild makes the layer with its
 * children in one pass. Below the bound a patch is the cheaper: it leaves the other nodes as they are.
 */
export const LAYER_REBUILD_CHANGES = 1000;

/** How many ids are in one list and not in the other. */
export function idsEnteringOrLeaving(before: readonly string[], after: readonly string[]): number {
  const old = new Set(before);
  const kept = new Set<string>();
  let entering = 0;
  for (const id of after) {
    if (old.has(id)) kept.add(id);
    else entering += 1;
  }
  return entering + (old.size - kept.size);
}

/**
 * A number that changes whenever more than `LAYER_REBUILD_CHANGES` ids enter or leave the list, as the
 * key of the layer that shows them.
 */
export function useLayerGeneration(ids: readonly string[]): number {
  const seen = useRef({ ids, generation: 0 });
  const current = seen.current;
  if (current.ids !== ids) {
    if (idsEnteringOrLeaving(current.ids, ids) > LAYER_REBUILD_CHANGES) current.generation += 1;
    current.ids = ids;
  }
  return current.generation;
}
