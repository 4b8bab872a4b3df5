// The undo history of the document store, whole: the steps undo takes back and the steps redo does again,
// the rule by which a change enters them, and how each kind of step is replayed on the design. The store
// hands it every change with a mode and publishes what it answers; nothing else keeps history state.
//
// Its one judgement: quick successive updates of the same fields of the same shapes become one step, so a
// drag or a held key is undone in one step.

import { deepCopy } from './copy';
import { moveShapesTo, restoreFormerPlaces, stepShapes, type StepDirection } from './layerOrder';
import { shapeById } from './shapeIndex';
import { restoreFields } from './shapes/fieldRules';
import type { Shape, ShapeChanges } from './shapes/types';

export interface HistoryUpdateEntry {
  id: string;
  /** For every field named in the update, the value the shape had before it (undefined: it had none). */
  original: Record<string, unknown>;
  /** The fields and values as the caller passed them. */
  update: Record<string, unknown>;
}

export interface HistoryLayerMove {
  id: string;
  /** Index in the drawing order before any move of the action, 0 at the bottom; -1 when absent. */
  from: number;
  to: number;
}

export type HistoryCommand =
  | { command: 'add'; data: Shape[] }
  | { command: 'update'; data: HistoryUpdateEntry[] }
  /** `indices` are the deleted shapes' places in the drawing order, so undo can put them back there. */
  | { command: 'delete'; data: Shape[]; indices: number[] }
  | { command: 'layerUp'; data: string[] }
  | { command: 'layerDown'; data: string[] }
  | { command: 'layerTo'; data: HistoryLayerMove[] }
  | { command: 'toggleVisible'; data: string[] }
  | { command: 'toggleLocked'; data: string[] };

export type HistoryCommandKind = HistoryCommand['command'];

/**
 * How a change of the design enters the history:
 * - 'record': it is a step, or continues the newest one: an update of the same fields of the same shapes
 *   within the merge window is merged into it. A step that is not merged ends what redo could do again.
 * - 'ignore': no step. Undo passes over it and the steps of redo stay.
 */
export type RecordMode = 'record' | 'ignore';

/**
 * How a step goes onto the undo side: 'record', a change as above; 'restore', a step that redo puts back
 * as it was, never merged and leaving the other steps of redo where they are.
 */
export type PushMode = 'record' | 'restore';

/** Updates closer together than this merge. */
export const MERGE_WINDOW_MS = 2000;

export type Clock = () => number;

function coversSameFields(older: HistoryUpdateEntry[], newer: HistoryUpdateEntry[]): boolean {
  const containsAll = (from: HistoryUpdateEntry[], into: HistoryUpdateEntry[]) =>
    from.every((entry) => {
      const match = into.find((other) => other.id === entry.id);
      return match !== undefined && Object.keys(entry.update).every((field) => field in match.update);
    });
  return containsAll(older, newer) && containsAll(newer, older);
}

/** The bounded undo side of the history, oldest step first. */
export class HistoryStack {
  private records: HistoryCommand[] = [];
  private lastPushAt: number;
  private mergeWindowClosed = false;

  constructor(
    readonly capacity: number,
    /** Told of every step pushed or merged in the 'record' mode. */
    private readonly onNotify: () => void,
    private readonly now: Clock = Date.now,
  ) {
    this.lastPushAt = now();
  }

  get length(): number {
    return this.records.length;
  }

  /** The records, oldest first. */
  get entries(): readonly HistoryCommand[] {
    return this.records;
  }

  /** The newest record, or undefined. */
  peek(): HistoryCommand | undefined {
    return this.records[this.records.length - 1];
  }

  /** Removes every record; the time of the last push stays. */
  clear(): void {
    this.records = [];
  }

  /** Removes and returns the newest record; no notification. */
  pop(): HistoryCommand | undefined {
    return this.records.pop();
  }

  /**
   * Ends the current merge window: the next push starts a record of its own. Undo and redo call it, so an
   * update that follows them can never fold itself into a record whose state then becomes unreachable.
   */
  closeMergeWindow(): void {
    this.mergeWindowClosed = true;
  }

  /**
   * Adds a record, in the 'record' mode merging it into the newest when it continues the same update within
   * the window. A record without data is not kept. Answers whether the stack changed.
   */
  push(record: HistoryCommand, mode: PushMode = 'record'): boolean {
    if (!Array.isArray(record.data) || record.data.length === 0) return false;
    const now = this.now();
    const mayMerge = mode === 'record' && !this.mergeWindowClosed;
    this.mergeWindowClosed = false;
    const newest = this.peek();
    if (
      mayMerge &&
      now - this.lastPushAt < MERGE_WINDOW_MS &&
      this.records.length > 1 &&
      record.command === 'update' &&
      newest?.command === 'update' &&
      coversSameFields(newest.data, record.data)
    ) {
      const older = newest.data;
      this.records[this.records.length - 1] = {
        command: 'update',
        data: record.data.map((entry) => ({
          id: entry.id,
          original: older.find((o) => o.id === entry.id)!.original,
          update: entry.update,
        })),
      };
    } else {
      if (this.records.length >= this.capacity) {
        this.records.splice(0, this.records.length - this.capacity + 1);
      }
      this.records.push(record);
    }
    this.lastPushAt = now;
    if (mode === 'record') this.onNotify();
    return true;
  }
}

/** What the store publishes of its history: a new value whenever a step comes, goes or moves. */
export interface DesignHistory {
  /** The steps undo takes back, newest last. */
  readonly past: Pick<HistoryStack, 'length' | 'entries' | 'peek'>;
  /** The steps redo does again, the most recently undone last; every new step empties it. */
  readonly future: readonly HistoryCommand[];
  canUndo(): boolean;
  canRedo(): boolean;
  undo(): void;
  redo(): void;
  /** Ends the merge window: the next recorded change is a step of its own. */
  closeMergeWindow(): void;
}

/** Takes a step back on what the history is of, and does it again. */
export interface StepReplay {
  undo(step: HistoryCommand): void;
  redo(step: HistoryCommand): void;
}

export interface UndoHistoryOptions {
  capacity: number;
  now?: Clock;
  replay: StepReplay;
  /**
   * Publishes the history, after undo or redo moved a step (so that the replay runs in a state that shows
   * it moved) and again after the replay.
   */
  onChange: () => void;
}

/** Both sides of the history and the moves of a step between them. */
export class UndoHistory {
  readonly past: HistoryStack;
  private redoSteps: readonly HistoryCommand[] = [];
  private readonly replay: StepReplay;
  private readonly onChange: () => void;

  constructor(options: UndoHistoryOptions) {
    this.past = new HistoryStack(
      options.capacity,
      () => {
        this.redoSteps = [];
      },
      options.now,
    );
    this.replay = options.replay;
    this.onChange = options.onChange;
  }

  get future(): readonly HistoryCommand[] {
    return this.redoSteps;
  }

  /** Enters a change in the given mode; answers whether the history changed, for the caller to publish. */
  record(step: HistoryCommand, mode: RecordMode = 'record'): boolean {
    return mode === 'record' && this.past.push(step);
  }

  readonly undo = (): void => {
    const step = this.past.pop();
    if (!step) return;
    this.past.closeMergeWindow();
    this.redoSteps = [...this.redoSteps, step];
    this.onChange();
    this.replay.undo(step);
    this.onChange();
  };

  readonly redo = (): void => {
    const step = this.redoSteps[this.redoSteps.length - 1];
    if (!step) return;
    this.past.push(step, 'restore');
    this.past.closeMergeWindow();
    this.redoSteps = this.redoSteps.slice(0, -1);
    this.onChange();
    this.replay.redo(step);
    this.onChange();
  };

  readonly closeMergeWindow = (): void => this.past.closeMergeWindow();

  /** Forgets every step of both sides (a design replaced by another). */
  clear(): void {
    this.past.clear();
    this.redoSteps = [];
  }

  /** The history as it is now, for the store to publish. */
  view(): DesignHistory {
    const { past, undo, redo, closeMergeWindow } = this;
    const future = this.redoSteps;
    return {
      past,
      future,
      canUndo: () => past.length > 0,
      canRedo: () => future.length > 0,
      undo,
      redo,
      closeMergeWindow,
    };
  }
}

/** What replaying a step asks of the document store; none of it is recorded. */
export interface ReplayTarget {
  /** The shapes in drawing order as they are now. */
  shapes(): readonly Shape[];
  /** Publishes the same shapes in another drawing order. */
  reorder(shapes: Shape[]): void;
  /** Publishes new records of the changed shapes. */
  replace(changed: ReadonlyMap<string, Shape>): void;
  /** Removes the shapes, and their ids from the selection. */
  remove(ids: readonly string[]): void;
  /** Puts recorded shapes back, at their former places or else on top, and selects the last of them. */
  reinsert(shapes: readonly Shape[], places?: readonly number[]): void;
  /** Changes fields as an edit of the user's does (field rules, text fits), without recording it. */
  update(updates: readonly { id: string; props: ShapeChanges }[]): void;
  /** Flips a flag of each listed shape once (an id listed twice still flips once). */
  flip(ids: readonly string[], field: 'visible' | 'locked'): void;
  /** Fits the boxes of the listed texts to their text, as a fit and not as a change of the user's. */
  refit(ids: ReadonlySet<string>): void;
}

/** How each kind of step is taken back and done again on the design. */
export function designReplay(target: ReplayTarget): StepReplay {
  const step = (ids: readonly string[], direction: StepDirection) => {
    const result = stepShapes(target.shapes(), ids, direction, false);
    if (result.moved.length > 0) target.reorder(result.shapes);
  };

  const restoreOriginals = (entries: readonly HistoryUpdateEntry[]) => {
    const shapes = target.shapes();
    const changed = new Map<string, Shape>();
    // Newest first, so an id listed twice ends with the value from before the first change.
    for (const entry of [...entries].reverse()) {
      const shape = changed.get(entry.id) ?? shapeById(shapes, entry.id);
      if (shape) changed.set(entry.id, restoreFields(shape, deepCopy(entry.original)));
    }
    if (changed.size > 0) target.replace(changed);
  };

  const undo = (record: HistoryCommand): void => {
    switch (record.command) {
      case 'add':
        return target.remove(record.data.map((shape) => shape.id));
      case 'update':
        return restoreOriginals(record.data);
      case 'delete':
        return target.reinsert(record.data, record.indices);
      case 'layerUp':
        // Reverse order: each step is undone in the state right after it was made.
        return step([...record.data].reverse(), 'down');
      case 'layerDown':
        return step([...record.data].reverse(), 'up');
      case 'layerTo':
        return target.reorder(restoreFormerPlaces(target.shapes(), record.data));
      case 'toggleVisible':
      case 'toggleLocked':
        return flipAgain(record);
      default:
        return exhaustive(record);
    }
  };

  const redo = (record: HistoryCommand): void => {
    switch (record.command) {
      case 'add':
        return target.reinsert(record.data);
      case 'update':
        return target.update(record.data.map((entry) => ({ id: entry.id, props: deepCopy(entry.update) })));
      case 'delete':
        return target.remove(record.data.map((shape) => shape.id));
      case 'layerUp':
        return step(record.data, 'up');
      case 'layerDown':
        return step(record.data, 'down');
      case 'layerTo':
        for (const move of record.data) target.reorder(moveShapesTo(target.shapes(), [move.id], move.to));
        return;
      case 'toggleVisible':
      case 'toggleLocked':
        return flipAgain(record);
      default:
        return exhaustive(record);
    }
  };

  /** A flip of flags is its own inverse: its undo and its redo both flip the same flags again. */
  const flipAgain = (record: Extract<HistoryCommand, { command: 'toggleVisible' | 'toggleLocked' }>) =>
    target.flip(record.data, record.command === 'toggleVisible' ? 'visible' : 'locked');

  // The fit of a text's box is derived, never recorded, so a state that undo or redo gives back would
  // otherwise keep the box of the state it came from: a text drawn off its place or cut off.
  return {
    undo: (record) => {
      undo(record);
      target.refit(new Set(shapeIdsOf(record)));
    },
    redo: (record) => {
      redo(record);
      target.refit(new Set(shapeIdsOf(record)));
    },
  };
}

/** The shapes a record adds, changes or removes. */
function shapeIdsOf(record: HistoryCommand): string[] {
  switch (record.command) {
    case 'add':
    case 'delete':
      return record.data.map((shape) => shape.id);
    case 'update':
      return record.data.map((entry) => entry.id);
    default:
      return [];
  }
}

function exhaustive(record: never): never {
  throw new Error(`Unknown history record: ${JSON.stringify(record)}`);
}
