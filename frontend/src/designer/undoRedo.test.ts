import { describe, expect, it } from 'vitest';
import type { HistoryCommandKind } from './history';
import { TestDesigner } from './testDesigner';

/** Five rectangles, bottom to top: A (id-1) .. E (id-5). */
function fiveRectangles(): TestDesigner {
  const d = new TestDesigner();
  ['A', 'B', 'C', 'D', 'E'].forEach((name, k) => d.add('rectangle', { name, x: 10 * k, y: 5 * k }));
  return d;
}

const [A, B, C, D, E] = ['id-1', 'id-2', 'id-3', 'id-4', 'id-5'];

interface RoundTrip {
  name: string;
  kind: HistoryCommandKind;
  setup?: (d: TestDesigner) => void;
  act: (d: TestDesigner) => void;
}

const roundTrips: RoundTrip[] = [
  { name: 'adding a shape', kind: 'add', act: (d) => d.add('text', { x: 3 }) },
  {
    name: 'pasting two shapes',
    kind: 'add',
    setup: (d) => d.select(B, D).state.copyShapes(),
    act: (d) => d.state.pasteShapes(),
  },
  { name: 'duplicating two shapes', kind: 'add', act: (d) => d.state.duplicateShapes([E, A]) },
  { name: 'changing fields', kind: 'update', act: (d) => d.update(C, { x: 77, fill: '#ff0000', width: 1 }) },
  {
    name: 'a drag of two shapes merged into one step',
    kind: 'update',
    act: (d) => {
      for (let k = 1; k <= 4; k += 1) {
        d.advance(100).updateAll([
          { id: A, props: { x: 10 * k, y: k } },
          { id: B, props: { x: 20 * k, y: k } },
        ]);
      }
      expect(d.state.history.past.peek()?.data).toHaveLength(2);
    },
  },
  {
    name: 'setting a field a loaded shape did not carry',
    kind: 'update',
    setup: (d) =>
      d.state.loadDesign([
        { id: 'p', name: 'P', type: 'rectangle', x: 1, y: 2, width: 30, height: 40 },
        { id: 'q', name: 'Q', type: 'circle', x: 5, y: 5, width: 10, height: 10 },
      ]),
    act: (d) => d.update('p', { cornerRadius: 12, note: 'new' }),
  },
  { name: 'deleting shapes at the bottom and in the middle', kind: 'delete', act: (d) => d.state.deleteShapes([C, A, B]) },
  { name: 'bringing two neighbours forward, top-most first', kind: 'layerUp', act: (d) => d.state.moveShapesUpLayer([C, B]) },
  {
    name: 'bringing forward a selection pressed against the top',
    kind: 'layerUp',
    act: (d) => d.state.moveShapesUpLayer([E, D, B]),
  },
  { name: 'sending two neighbours backward, bottom-most first', kind: 'layerDown', act: (d) => d.state.moveShapesDownLayer([B, C]) },
  { name: 'bringing to front, bottom-up', kind: 'layerTo', act: (d) => d.state.moveShapesToLayer([B, D], 4) },
  { name: 'sending to back, top-down', kind: 'layerTo', act: (d) => d.state.moveShapesToLayer([D, B], 0) },
  { name: 'moving to a middle place in any order', kind: 'layerTo', act: (d) => d.state.moveShapesToLayer([E, A, C], 2) },
  { name: 'hiding two shapes', kind: 'toggleVisible', act: (d) => d.state.toggleShapesVisibility([A, C]) },
  { name: 'locking a shape', kind: 'toggleLocked', act: (d) => d.state.toggleShapesLocked([B]) },
];

describe('undo and redo round trip over every record kind', () => {
  it.each(roundTrips)('$kind: $name', ({ kind, setup, act }) => {
    const d = fiveRectangles();
    setup?.(d);
    d.advance(5000);
    const before = d.snapshot();
    const records = d.pastLength;

    act(d);
    const after = d.snapshot();
    expect(after).not.toEqual(before);
    expect(d.pastLength).toBe(records + 1);
    expect(d.state.history.past.peek()?.command).toBe(kind);

    d.undo();
    expect(d.snapshot()).toStrictEqual(before);
    expect(d.state.history.canRedo()).toBe(true);

    d.redo();
    expect(d.snapshot()).toStrictEqual(after);
    expect(d.state.history.canRedo()).toBe(false);

    d.undo();
    expect(d.snapshot()).toStrictEqual(before);
    expect(d.pastLength).toBe(records);
  });
});

describe('decided: undo restores places and order exactly', () => {
  it('undo of a delete puts each shape back at its former place; the later one is selected', () => {
    const d = fiveRectangles();
    d.state.deleteShapes([A, B]);
    expect(d.ids()).toEqual([C, D, E]);
    d.undo();
    expect(d.ids()).toEqual([A, B, C, D, E]);
    expect(d.state.selectedShapes).toEqual([B]);
  });

  it('undo of a multi-shape layer move applies the inverse moves in reverse order', () => {
    const d = fiveRectangles();
    d.state.moveShapesUpLayer([C, B]);
    expect(d.ids()).toEqual([A, D, B, C, E]);
    d.undo();
    expect(d.ids()).toEqual([A, B, C, D, E]);

    d.state.moveShapesDownLayer([B, C]);
    expect(d.ids()).toEqual([B, C, A, D, E]);
    d.undo();
    expect(d.ids()).toEqual([A, B, C, D, E]);
  });

  it('a selected neighbour blocked at the top or bottom stays a barrier', () => {
    const up = fiveRectangles();
    up.state.moveShapesUpLayer([E, D, B]);
    expect(up.ids()).toEqual([A, C, B, D, E]);
    expect(up.state.history.past.peek()).toEqual({ command: 'layerUp', data: [B] });

    const down = fiveRectangles();
    down.state.moveShapesDownLayer([A, B, D]);
    expect(down.ids()).toEqual([A, B, D, C, E]);
    expect(down.state.history.past.peek()).toEqual({ command: 'layerDown', data: [D] });

    const records = down.pastLength;
    down.state.moveShapesDownLayer([A, B]);
    expect(down.ids()).toEqual([A, B, D, C, E]);
    expect(down.pastLength).toBe(records);
  });

  it('undo of a move to one index restores the former places whatever order the ids came in', () => {
    const d = fiveRectangles();
    d.state.moveShapesToLayer([D, B], 4);
    expect(d.ids()).toEqual([A, C, E, D, B]);
    d.undo();
    expect(d.ids()).toEqual([A, B, C, D, E]);
  });
});

describe('decided: undo and redo close the merge window', () => {
  /** Two adds, then C's x moved to 1 and, as a separate step, its y to 1. */
  function twoUpdates(): TestDesigner {
    const d = fiveRectangles();
    d.advance(5000).update(C, { x: 1 });
    d.advance(100).update(C, { y: 1 });
    return d;
  }

  it('an update right after an undo starts a record of its own', () => {
    const d = twoUpdates();
    d.advance(100).undo();
    d.advance(100).update(C, { x: 50 });
    d.undo();
    expect(d.shape(C)).toMatchObject({ x: 1, y: 10 });
    d.undo();
    expect(d.shape(C)).toMatchObject({ x: 20, y: 10 });
  });

  it('a redone record is not merged into the one before it', () => {
    const d = fiveRectangles();
    d.advance(5000).update(C, { x: 1 });
    d.advance(2500).update(C, { x: 2 });
    d.advance(100).undo();
    d.advance(100).redo();
    expect(d.shape(C).x).toBe(2);
    d.undo();
    expect(d.shape(C).x).toBe(1);
    d.undo();
    expect(d.shape(C).x).toBe(20);
  });

  it('an update right after a redo starts a record of its own', () => {
    const d = fiveRectangles();
    d.advance(5000).update(C, { x: 1 });
    d.advance(2500).update(C, { x: 2 });
    d.advance(100).undo();
    d.advance(100).redo();
    d.advance(100).update(C, { x: 3 });
    d.undo();
    expect(d.shape(C).x).toBe(2);
  });

  it('updates after that new record merge again as usual', () => {
    const d = twoUpdates();
    d.advance(100).undo();
    d.advance(100).update(C, { x: 50 });
    d.advance(100).update(C, { x: 60 });
    d.undo();
    expect(d.shape(C).x).toBe(1);
  });
});

describe('history of the store', () => {
  it('merges an arrow-key run 300 ms apart into one step that returns to the first position', () => {
    const d = fiveRectangles();
    d.advance(5000).update(A, { x: 1 });
    d.advance(300).update(A, { x: 2 });
    d.advance(300).update(A, { x: 3 });
    d.undo();
    expect(d.shape(A).x).toBe(0);
  });

  it('keeps 100 steps: the oldest beyond them cannot be undone', () => {
    const d = new TestDesigner();
    const id = d.add('rectangle', { x: 0 });
    for (let k = 1; k <= 120; k += 1) d.advance(2000).update(id, { x: k });
    expect(d.pastLength).toBe(100);
    while (d.state.history.canUndo()) d.undo();
    expect(d.shapes).toHaveLength(1);
    expect(d.shape(id).x).toBe(20);
    expect(d.state.history.future).toHaveLength(100);
  });

  it('a new recorded action after an undo empties the redo list; an unrecorded one does not', () => {
    const d = fiveRectangles();
    d.undo();
    d.state.updateShapes([{ id: A, props: { x: 9 } }], 'ignore');
    expect(d.state.history.canRedo()).toBe(true);
    d.update(A, { x: 10 });
    expect(d.state.history.canRedo()).toBe(false);
    expect(d.state.history.future).toEqual([]);
  });

  it('redo keeps the remaining undone records available', () => {
    const d = fiveRectangles();
    d.undo().undo().undo();
    d.redo();
    expect(d.state.history.future).toHaveLength(2);
    d.redo().redo();
    expect(d.names()).toEqual(['A', 'B', 'C', 'D', 'E']);
  });

  it('undo of an add removes the shape and its selection; redo brings it back with the same id', () => {
    const d = new TestDesigner();
    const id = d.add('qrcode');
    d.undo();
    expect(d.shapes).toEqual([]);
    expect(d.state.selectedShapes).toEqual([]);
    d.redo();
    expect(d.ids()).toEqual([id]);
    expect(d.state.selectedShapes).toEqual([id]);
  });

  it('undo and redo with nothing to do change nothing', () => {
    const d = new TestDesigner();
    const state = d.state;
    d.undo().redo();
    expect(d.state).toBe(state);
  });
});
