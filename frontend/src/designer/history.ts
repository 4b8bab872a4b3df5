// The bounded undo stack of the document store. Its one judgement: quick successive updates of the same
// fields of the same shapes become one record, so a drag or a held key is undone in one step.

import type { Shape } from './shapes/types';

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

export class HistoryStack {
  private records: HistoryCommand[] = [];
  private lastPushAt: number;
  private mergeWindowClosed = false;

  constructor(
    readonly capacity: number,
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
   * Adds a record, merging it into the newest when it continues the same update within the window.
   * `allowMerge` false (a redone record) skips the merge test. Notifies after a push or merge when `notify`.
   */
  push(record: HistoryCommand, notify = true, allowMerge = true): void {
    if (!Array.isArray(record.data) || record.data.length === 0) return;
    const now = this.now();
    const mayMerge = allowMerge && !this.mergeWindowClosed;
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
    if (notify) this.onNotify();
  }
}
