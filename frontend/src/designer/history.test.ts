import { describe, expect, it, vi } from 'vitest';
import { HistoryStack, MERGE_WINDOW_MS, UndoHistory, type HistoryCommand, type HistoryUpdateEntry, type RecordMode } from './history';

// A three-field fixture: records are built by hand, the clock is wound by hand.
function fixture(capacity = 100) {
  let now = 0;
  const notify = vi.fn();
  const stack = new HistoryStack(capacity, notify, () => now);
  return {
    stack,
    notify,
    at(ms: number) {
      now = ms;
    },
  };
}

const entry = (id: string, original: Record<string, unknown>, update: Record<string, unknown>): HistoryUpdateEntry => ({
  id,
  original,
  update,
});
const update = (...data: HistoryUpdateEntry[]): HistoryCommand => ({ command: 'update', data });
const add = (id: string): HistoryCommand => ({ command: 'add', data: [{ id } as never] });
const moveX = (id: string, from: number, to: number) => update(entry(id, { x: from }, { x: to }));

/** A stack holding two records, the newest an update of a's x from 0 to 1 at time 0. */
function withTwoRecords() {
  const f = fixture();
  f.stack.push(add('a'));
  f.stack.push(moveX('a', 0, 1));
  return f;
}

describe('merging quick updates', () => {
  it.each([
    [MERGE_WINDOW_MS - 1, 2],
    [MERGE_WINDOW_MS, 3],
    [MERGE_WINDOW_MS + 500, 3],
  ])('an update %i ms after the last push leaves %i records', (gap, records) => {
    const f = withTwoRecords();
    f.at(gap);
    f.stack.push(moveX('a', 1, 2));
    expect(f.stack.length).toBe(records);
  });

  it('a merged record undoes to the state before the first change and redoes to the last', () => {
    const f = withTwoRecords();
    f.at(300);
    f.stack.push(moveX('a', 1, 2));
    expect(f.stack.peek()).toEqual(update(entry('a', { x: 0 }, { x: 2 })));
  });

  it('each merge extends the window: updates 1.5 s apart keep merging', () => {
    const f = withTwoRecords();
    for (let k = 1; k <= 5; k += 1) {
      f.at(k * 1500);
      f.stack.push(moveX('a', k, k + 1));
    }
    expect(f.stack.length).toBe(2);
    expect(f.stack.peek()).toEqual(update(entry('a', { x: 0 }, { x: 6 })));
  });

  it('does not merge into the only record on the stack', () => {
    const f = fixture();
    f.stack.push(moveX('a', 0, 1));
    f.at(300);
    f.stack.push(moveX('a', 1, 2));
    expect(f.stack.length).toBe(2);
  });

  it.each([
    ['x and y followed by x alone', update(entry('a', { x: 0, y: 0 }, { x: 1, y: 1 })), update(entry('a', { x: 1 }, { x: 2 }))],
    ['x followed by x and y', update(entry('a', { x: 0 }, { x: 1 })), update(entry('a', { x: 1, y: 0 }, { x: 2, y: 1 }))],
    ['one shape followed by two', update(entry('a', { x: 0 }, { x: 1 })), update(entry('a', { x: 1 }, { x: 2 }), entry('b', { x: 0 }, { x: 1 }))],
    ['two shapes followed by one', update(entry('a', { x: 0 }, { x: 1 }), entry('b', { x: 0 }, { x: 1 })), update(entry('a', { x: 1 }, { x: 2 }))],
    ['another shape', update(entry('a', { x: 0 }, { x: 1 })), update(entry('b', { x: 0 }, { x: 1 }))],
    ['an add followed by an update', add('b'), update(entry('b', { x: 0 }, { x: 1 }))],
    ['an update followed by an add', update(entry('a', { x: 0 }, { x: 1 })), add('b')],
  ])('does not merge %s', (_, first, second) => {
    const f = fixture();
    f.stack.push(add('z'));
    f.stack.push(first);
    f.at(100);
    f.stack.push(second);
    expect(f.stack.entries.slice(1)).toEqual([first, second]);
  });

  it('compares ids and field names, not values or entry order', () => {
    const f = fixture();
    f.stack.push(add('z'));
    f.stack.push(update(entry('a', { x: 0 }, { x: 1 }), entry('b', { x: 5 }, { x: 6 })));
    f.at(100);
    f.stack.push(update(entry('b', { x: 6 }, { x: 'seven' }), entry('a', { x: 1 }, { x: 1 })));
    expect(f.stack.entries).toHaveLength(2);
    expect(f.stack.peek()).toEqual(update(entry('b', { x: 5 }, { x: 'seven' }), entry('a', { x: 0 }, { x: 1 })));
  });

  it('skips the merge test when asked (a redone record) and after the window was closed', () => {
    const f = withTwoRecords();
    f.at(100);
    f.stack.push(moveX('a', 1, 2), 'restore');
    expect(f.stack.length).toBe(3);

    f.stack.closeMergeWindow();
    f.at(200);
    f.stack.push(moveX('a', 2, 3));
    expect(f.stack.length).toBe(4);
    f.at(300);
    f.stack.push(moveX('a', 3, 4));
    expect(f.stack.length).toBe(4);
  });
});

describe('pushing and popping', () => {
  it('notifies after a push and after a merge, unless asked not to', () => {
    const f = withTwoRecords();
    expect(f.notify).toHaveBeenCalledTimes(2);
    f.at(100);
    f.stack.push(moveX('a', 1, 2));
    expect(f.notify).toHaveBeenCalledTimes(3);
    f.stack.push(add('b'), 'restore');
    expect(f.notify).toHaveBeenCalledTimes(3);
    expect(f.stack.length).toBe(3);
  });

  it('ignores a record without data: no record, no notification, and the window keeps its start', () => {
    const f = withTwoRecords();
    f.at(1500);
    f.stack.push({ command: 'update', data: [] });
    f.stack.push({ command: 'layerUp' } as unknown as HistoryCommand);
    expect(f.stack.length).toBe(2);
    expect(f.notify).toHaveBeenCalledTimes(2);
    // 2,500 ms after the last real push: had the empty push counted, this would merge.
    f.at(2500);
    f.stack.push(moveX('a', 1, 2));
    expect(f.stack.length).toBe(3);
  });

  it('keeps at most its capacity, dropping the oldest', () => {
    const f = fixture(100);
    for (let k = 0; k < 101; k += 1) f.stack.push(add(`s${k}`));
    expect(f.stack.length).toBe(100);
    expect(f.stack.entries[0]).toEqual(add('s1'));
    expect(f.stack.peek()).toEqual(add('s100'));
  });

  it('pop answers the newest record, or nothing on an empty stack without notifying', () => {
    const f = fixture();
    expect(f.stack.pop()).toBeUndefined();
    f.stack.push(add('a'));
    f.stack.push(add('b'));
    expect(f.stack.pop()).toEqual(add('b'));
    expect(f.stack.length).toBe(1);
    expect(f.notify).toHaveBeenCalledTimes(2);
  });
});

// The history whole, over a record of three fields: each change is entered with its mode, and a step is
// replayed by putting back the values it names.
function threeFields() {
  let now = 0;
  const fields: Record<string, unknown> = { x: 0, y: 0, fill: 'white' };
  const seenByReplay: Array<{ undo: number; redo: number }> = [];
  const published = vi.fn();
  const history: UndoHistory = new UndoHistory({
    capacity: 100,
    now: () => now,
    replay: {
      undo: (step) => {
        seenByReplay.push({ undo: history.past.length, redo: history.future.length });
        for (const e of step.data as HistoryUpdateEntry[]) Object.assign(fields, e.original);
      },
      redo: (step) => {
        seenByReplay.push({ undo: history.past.length, redo: history.future.length });
        for (const e of step.data as HistoryUpdateEntry[]) Object.assign(fields, e.update);
      },
    },
    onChange: published,
  });
  const change = (props: Record<string, unknown>, mode: RecordMode = 'record') => {
    const original = Object.fromEntries(Object.keys(props).map((field) => [field, fields[field]]));
    Object.assign(fields, props);
    return history.record(update(entry('a', original, props)), mode);
  };
  // A step long before the others, for the quick changes below to follow.
  change({ fill: 'red' });
  now = 10_000;
  return {
    fields,
    history,
    change,
    seenByReplay,
    published,
    wait(ms: number) {
      now += ms;
    },
  };
}

describe('the history of a record', () => {
  it('merges quick changes of the same field into one step, which undo takes back to before the first', () => {
    const f = threeFields();
    for (const x of [1, 2, 3]) {
      f.wait(300);
      f.change({ x });
    }
    expect(f.history.past.length).toBe(2);
    f.history.undo();
    expect(f.fields).toMatchObject({ x: 0, fill: 'red' });
  });

  it('a mark between two quick changes makes them two steps', () => {
    const f = threeFields();
    f.change({ x: 1 });
    f.history.closeMergeWindow();
    f.wait(100);
    f.change({ x: 2 });
    f.history.undo();
    expect(f.fields.x).toBe(1);
    f.history.undo();
    expect(f.fields.x).toBe(0);
  });

  it.each([
    ['an ignored change makes no step: undo passes over it, and what could be redone stays', 'ignore', [1, 1], { x: 1, y: 7 }],
    ['a new step empties what could be redone', 'record', [2, 0], { x: 0, y: 7 }],
  ] as const)('%s', (_, mode, [undoable, redoable], afterRedo) => {
    const f = threeFields();
    f.change({ x: 1 });
    f.history.undo();
    expect(f.change({ y: 7 }, mode)).toBe(mode === 'record');
    expect([f.history.past.length, f.history.future.length]).toEqual([undoable, redoable]);
    f.history.redo();
    expect(f.fields).toMatchObject(afterRedo);
  });

  it('redo puts the step back as it was and keeps the other undone steps; a quick change after it is a step of its own', () => {
    const f = threeFields();
    f.change({ x: 1 });
    f.history.undo();
    f.history.undo();
    f.wait(100);
    f.history.redo();
    expect(f.history.future).toEqual([update(entry('a', { x: 0 }, { x: 1 }))]);
    f.history.redo();
    f.wait(100);
    f.change({ x: 2 });
    expect(f.history.past.entries.map((step) => step.data)).toEqual([
      [entry('a', { fill: 'white' }, { fill: 'red' })],
      [entry('a', { x: 0 }, { x: 1 })],
      [entry('a', { x: 1 }, { x: 2 })],
    ]);
  });

  it('replays a step once it has moved, and publishes the history before and after the replay', () => {
    const f = threeFields();
    f.change({ x: 1 });
    expect(f.published).not.toHaveBeenCalled();
    f.history.undo();
    f.history.redo();
    expect(f.seenByReplay).toEqual([
      { undo: 1, redo: 1 },
      { undo: 2, redo: 0 },
    ]);
    expect(f.published).toHaveBeenCalledTimes(4);
  });

  it('undo and redo with nothing to move replay and publish nothing', () => {
    const f = threeFields();
    f.history.redo();
    f.history.undo();
    f.history.undo();
    expect(f.seenByReplay).toEqual([{ undo: 0, redo: 1 }]);
    expect(f.published).toHaveBeenCalledTimes(2);
  });
});
