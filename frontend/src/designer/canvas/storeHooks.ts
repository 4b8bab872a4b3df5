import { useCallback, useMemo, useRef, useSyncExternalStore } from 'react';
import { useDesignStore, type DesignState, type DesignStore } from '../designStore';
import { selectedInOrder } from '../shapeIndex';
import type { Shape } from '../shapes/types';
import { gestureEnds, gestureRunning, onGesturesEnded } from './gestureFrames';

const subscribeToGestureEnds = (listener: () => void) => onGesturesEnded(listener);

/** Draws the component again at the end of every drag and transform of the canvas. */
export function useGestureEnds(): number {
  return useSyncExternalStore(subscribeToGestureEnds, gestureEnds, gestureEnds);
}

type Listener = () => void;

/** Listeners of single shapes' records, by shape id. */
const shapeListeners = new Map<string, Set<Listener>>();
let stopShapeListening: (() => void) | null = null;

function tell(id: string): void {
  const listeners = shapeListeners.get(id);
  if (listeners) for (const listener of [...listeners]) listener();
}

/** Tells the listeners of every record that is not the one at its place in the list before. */
function shapesChanged(next: readonly Shape[], prev: readonly Shape[]): void {
  if (next === prev) return;
  if (next.length !== prev.length) {
    for (const id of [...shapeListeners.keys()]) tell(id);
    return;
  }
  for (let i = 0; i < next.length; i++) {
    if (next[i] === prev[i]) continue;
    tell(next[i].id);
    if (prev[i].id !== next[i].id) tell(prev[i].id);
  }
}

/**
 * Calls `listener` when the design store's record of shape `id` may have changed: one subscription to the
 * store serves every shape. With a store listener of its own for each of hundreds of shapes, every change
 * of the store, each frame of a drag among them, asked each shape whether its record had changed. A listener
 * may also be called for a record that stayed (a change of the drawing order). Answers the function that
 * stops listening.
 */
export function subscribeToShape(id: string, listener: Listener): () => void {
  let listeners = shapeListeners.get(id);
  if (!listeners) shapeListeners.set(id, (listeners = new Set()));
  listeners.add(listener);
  stopShapeListening ??= useDesignStore.subscribe((next, prev) => shapesChanged(next.shapes, prev.shapes));
  return () => {
    listeners.delete(listener);
    if (listeners.size === 0 && shapeListeners.get(id) === listeners) shapeListeners.delete(id);
    if (shapeListeners.size === 0 && stopShapeListening) {
      stopShapeListening();
      stopShapeListening = null;
    }
  };
}

/**
 * A value of the design store that stays as it was while a drag or a transform is under way and `alike`
 * finds each new value like it (a record that only lies elsewhere): the canvas moves the nodes itself,
 * and what shows nothing of where the shapes lie need not follow every frame. The gesture's end brings the
 * store's value in again, also when the end wrote nothing. `select` answers the same value for the same
 * state. `subscribeToStore` may be narrower than every change of the store (`subscribeToShape`), as long as
 * it calls its listener for every change that may change what `select` answers.
 */
export function useHeldDuringGestures<T>(
  select: (state: DesignStore) => T,
  alike: (held: T, next: T) => boolean,
  subscribeToStore: (listener: Listener) => () => void = useDesignStore.subscribe,
): T {
  const held = useRef<{ value: T } | null>(null);
  const subscribe = useCallback(
    (listener: Listener) => {
      const offStore = subscribeToStore(listener);
      const offEnds = onGesturesEnded(listener);
      return () => {
        offStore();
        offEnds();
      };
    },
    [subscribeToStore],
  );
  const snapshot = () => {
    const next = select(useDesignStore.getState());
    const last = held.current;
    if (last && last.value !== next && gestureRunning() && alike(last.value, next)) return last.value;
    held.current = { value: next };
    return next;
  };
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}

/**
 * A selector of the selected records in drawing order that answers one list for as long as they are the
 * same records, so that what shows only the selection is not drawn again by a change of another shape (a
 * panel following the whole list of 1,000 shapes went over all of them for each edit of any one).
 */
export function selectSelectedRecords(): (state: Pick<DesignState, 'shapes' | 'selectedShapes'>) => readonly Shape[] {
  let last: { shapes: readonly Shape[]; selected: readonly string[]; records: readonly Shape[] } | null = null;
  return ({ shapes, selectedShapes }) => {
    if (last?.shapes === shapes && last.selected === selectedShapes) return last.records;
    const found = selectedInOrder(shapes, selectedShapes);
    const kept = last?.records;
    const records = kept && kept.length === found.length && found.every((shape, i) => shape === kept[i]) ? kept : found;
    last = { shapes, selected: selectedShapes, records };
    return records;
  };
}

/** The selected records in drawing order, as `selectSelectedRecords` answers them. */
export function useSelectedRecords(): readonly Shape[] {
  const select = useMemo(selectSelectedRecords, []);
  return useDesignStore(select);
}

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
