import { describe, expect, it } from 'vitest';
import { createDesignStore, type DesignStoreApi } from './designStore';
import { selectedInOrder, shapeById, withRecords } from './shapeIndex';
import type { Shape } from './shapes/types';

/** A store with shapes a, b and c, each looked up once, so that the list's index exists before the change. */
function designOfThree(): DesignStoreApi {
  const store = createDesignStore({ newId: (() => { let n = 0; return () => `new${++n}`; })() });
  for (const id of ['a', 'b', 'c']) store.getState().addShape('rectangle', { id, x: 1, y: 1 });
  for (const shape of store.getState().shapes) shapeById(store.getState().shapes, shape.id);
  return store;
}

describe('the shape found by id after a change is the one the list holds', () => {
  it.each<[string, (store: DesignStoreApi) => void]>([
    ['a move', (s) => s.getState().updateShapes([{ id: 'b', props: { x: 9 } }])],
    ['a shape given another id', (s) => s.getState().updateShapes([{ id: 'b', props: { id: 'z' } }])],
    ['two shapes trading their ids', (s) => s.getState().updateShapes([{ id: 'a', props: { id: 'c' } }, { id: 'c', props: { id: 'a' } }])],
    ['the id change undone', (s) => { s.getState().updateShapes([{ id: 'b', props: { id: 'z' } }]); s.getState().history.undo(); }],
    ['a shape hidden', (s) => s.getState().toggleShapesVisibility(['a'])],
    ['a shape raised', (s) => s.getState().moveShapesUpLayer(['a'])],
    ['a shape deleted', (s) => s.getState().deleteShapes(['a'])],
    ['a shape duplicated', (s) => s.getState().duplicateShapes(['b'])],
  ])('%s', (_, change) => {
    const store = designOfThree();
    change(store);
    const { shapes } = store.getState();
    for (const shape of shapes) expect(shapeById(shapes, shape.id)).toBe(shape);
    for (const gone of ['a', 'b', 'c', 'z'].filter((id) => !shapes.some((shape) => shape.id === id))) expect(shapeById(shapes, gone)).toBeUndefined();
  });
});

describe('the selected records in drawing order', () => {
  const list = ['a', 'b', 'c', 'd'].map((id) => ({ id, type: 'rectangle' }) as Shape);
  it.each([
    ['selected top first', ['d', 'b'], ['b', 'd']],
    ['an id selected twice', ['c', 'a', 'c'], ['a', 'c']],
    ['an id not in the design', ['x', 'b'], ['b']],
    ['nothing', [], []],
  ])('%s', (_, selected, expected) => {
    expect(selectedInOrder(list, selected).map((shape) => shape.id)).toEqual(expected);
  });
});

describe('a list with some records replaced', () => {
  const rec = (id: string, x = 0) => ({ id, type: 'rectangle', x }) as Shape;
  it.each<[string, string[], Array<[string, Shape]>]>([
    ['one record', ['a', 'b', 'c'], [['b', rec('b', 5)]]],
    ['a record with another id', ['a', 'b', 'c'], [['a', rec('z', 5)]]],
    ['an id the list does not hold', ['a', 'b'], [['x', rec('x', 5)]]],
    ['an id the list holds twice', ['a', 'b', 'a'], [['a', rec('a', 5)]]],
    ['every record', ['a', 'b'], [['a', rec('a', 1)], ['b', rec('b', 2)]]],
  ])('%s: the same list whether or not its index was made', (_, ids, entries) => {
    const changed = new Map(entries);
    const expected = ids.map((id) => changed.get(id) ?? rec(id));
    for (const indexed of [false, true]) {
      const shapes = ids.map((id) => rec(id));
      if (indexed) shapeById(shapes, 'a');
      const next = withRecords(shapes, changed);
      expect(next).toEqual(expected);
      expect(shapes.map((shape) => shape.x)).toEqual(ids.map(() => 0));
      for (const shape of next) expect(shapeById(next, shape.id)).toBe(next.filter((s) => s.id === shape.id).at(-1));
    }
  });
});
