import { useCallback, useMemo, useRef, useSyncExternalStore } from 'react';
import { useDesignStore, type DesignState, type DesignStore } from '../designStore';
import { changedSince, knownSameIds, selectedInOrder } from '../shapeIndex';
import type { Shape } from '../shapes/types';
import { gestureEnds, gestureRunning, onGesturesEnded } from './gestureFrames';

const subscribeToGestureEnds = (listener: () => void) => onGesturesEnded(listener);

/** Draws the component again at the end of every drag and transform of the canvas. */
export function useGestureEnds(): number {
  return useSyncExternalStore(subscribeToGestureEnds, gestureEnds, gestureEnds);
}

type Listener = () => void;

/**
 * Listeners by key, told by one subscription to the design store, which `changed` turns into the keys whose
 * value may have changed. Made while anyone listens, dropped with the last listener. With a store listener
 * of its own for each of thousands of shapes, every change of the store (each frame of a drag among them)
 * went through all of them.
 */
function keyedListeners(changed: (next: DesignState, prev: DesignState, tell: (key: string) => void) => void) {
  const listeners = new Map<string, Set<Listener>>();
  let stop: (() => void) | null = null;
  const tell = (key: string) => {
    const those = listeners.get(key);
    if (those) for (const listener of [...those]) listener();
  };
  const tellAll = () => {
    for (const key of [...listeners.keys()]) tell(key);
  };
  return {
    tellAll,
    subscribe(key: string, listener: Listener): () => void {
      let those = listeners.get(key);
      if (!those) listeners.set(key, (those = new Set()));
      those.add(listener);
      stop ??= useDesignStore.subscribe((next, prev) => changed(next, prev, tell));
      return () => {
        those.delete(listener);
        if (those.size === 0 && listeners.get(key) === those) listeners.delete(key);
        if (listeners.size === 0 && stop) {
          stop();
          stop = null;
        }
      };
    },
  };
}

/** Tells the listeners of every record that is not the one at its place in the list before. */
const shapeListeners = keyedListeners(({ shapes: next }, { shapes: prev }, tell) => {
  if (next === prev) return;
  const replaced = changedSince(prev, next);
  if (replaced) {
    for (const id of replaced) tell(id);
    return;
  }
  if (next.length !== prev.length) {
    shapeListeners.tellAll();
    return;
  }
  for (let i = 0; i < next.length; i++) {
    if (next[i] === prev[i]) continue;
    tell(next[i].id);
    if (prev[i].id !== next[i].id) tell(prev[i].id);
  }
});

/**
 * Calls `listener` when the design store's record of shape `id` may have changed: one subscription to the
 * store serves every shape. A listener may also be called for a record that stayed (a change of the
 * drawing order). Answers the function that stops listening.
 */
export function subscribeToShape(id: string, listener: Listener): () => void {
  return shapeListeners.subscribe(id, listener);
}

/** Tells the listeners of the ids that came into the selection or left it. */
const selectionListeners = keyedListeners(({ selectedShapes: next }, { selectedShapes: prev }, tell) => {
  if (next === prev) return;
  const before = new Set(prev);
  const after = new Set(next);
  for (const id of after) if (!before.has(id)) tell(id);
  for (const id of before) if (!after.has(id)) tell(id);
});

/** Whether the shape of this id is selected, for a part of each shape's drawing. */
export function useIsSelected(id: string): boolean {
  const subscribe = useCallback((listener: Listener) => selectionListeners.subscribe(id, listener), [id]);
  const selected = () => useDesignStore.getState().selectedShapes.includes(id);
  return useSyncExternalStore(subscribe, selected, selected);
}

const scaleListeners = keyedListeners((next, prev, tell) => {
  if (next.canvasScale !== prev.canvasScale) tell('');
});
const subscribeToScale = (listener: Listener) => scaleListeners.subscribe('', listener);
const canvasScale = () => useDesignStore.getState().canvasScale;

/** The canvas's zoom, for a part of each shape's drawing that keeps its size on screen. */
export function useCanvasScale(): number {
  return useSyncExternalStore(subscribeToScale, canvasScale, canvasScale);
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
    if (last && (knownSameIds(last.shapes, shapes) || (last.ids.length === shapes.length && shapes.every((shape, i) => shape.id === last.ids[i])))) {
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
