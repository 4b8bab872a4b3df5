import { afterEach, describe, expect, it, vi } from 'vitest';
import { validate as isUuid, version as uuidVersion } from 'uuid';
import { createDesignStore } from './designStore';
import { MAX_DESIGN_SHAPES } from './loadValidation';
import { POSITION_RANGE } from './shapes/base';
import { tableCellDefaults } from './shapes/table/tableCells';
import { TestDesigner } from './testDesigner';

afterEach(() => vi.restoreAllMocks());

describe('addShape', () => {
  it('centres a shape on the label, names it and selects it alone', () => {
    const d = new TestDesigner({ width: 226, height: 114 });
    d.add('text');
    const id = d.add('text', { name: '   ' });
    expect(d.shape(id)).toMatchObject({ x: 113, y: 57, name: 'Text 2', type: 'text', fill: '#000000' });
    expect(d.state.selectedShapes).toEqual([id]);
    expect(d.pastLength).toBe(2);
  });

  it('takes the given fields over the defaults as given, also fields the defaults lack', () => {
    const d = new TestDesigner();
    const id = d.add('rectangle', { id: 'mine', name: 'Box', x: 0, y: 7, width: 1, extra: [1, 2] });
    expect(id).toBe('mine');
    expect(d.shape(id)).toMatchObject({ name: 'Box', x: 0, y: 7, width: 1, extra: [1, 2], cornerRadius: 0 });
  });

  it('a table added with no fields of its own has three rows of three default cells', () => {
    const d = new TestDesigner();
    const table = d.shape(d.add('table'));
    expect(table).toMatchObject({ width: 180, height: 60, rows: 3, cols: 3 });
    expect(table.cells!.flat()).toEqual(Array(9).fill({ text: '', ...tableCellDefaults() }));
  });

  it('gives a new UUID version 4 by default, and a fresh one when the given id is taken', () => {
    const store = createDesignStore();
    store.getState().addShape('circle');
    const [first] = store.getState().shapes;
    expect(isUuid(first.id) && uuidVersion(first.id)).toBe(4);
    store.getState().addShape('circle', { id: first.id });
    const [, second] = store.getState().shapes;
    expect(second.id).not.toBe(first.id);
    expect(isUuid(second.id)).toBe(true);
  });

  it('records nothing when asked not to', () => {
    const d = new TestDesigner();
    d.state.addShape('line', {}, 'ignore');
    expect(d.shapes).toHaveLength(1);
    expect(d.state.history.canUndo()).toBe(false);
  });
});

describe('updateShapes', () => {
  it('applies the numeric field rule and leaves the selection alone', () => {
    const d = new TestDesigner();
    const line = d.add('line', { height: 1 });
    const text = d.add('text');
    d.updateAll([
      { id: line, props: { height: 40, width: 1 } },
      { id: text, props: { fontSize: '14', opacity: 'abc' } },
    ]);
    expect(d.shape(line)).toMatchObject({ height: 1, width: 2.01 });
    expect(d.shape(text)).toMatchObject({ fontSize: 14, opacity: 1 });
    expect(d.state.selectedShapes).toEqual([text]);
  });

  it('records the values before and the props as passed', () => {
    const d = new TestDesigner();
    const id = d.add('rectangle', { x: 4 });
    d.update(id, { x: '9', fill: 'red' });
    expect(d.state.history.past.peek()).toEqual({
      command: 'update',
      data: [{ id, original: { x: 4, fill: 'transparent' }, update: { x: '9', fill: 'red' } }],
    });
  });

  it('an update of a shape that does not exist records nothing and publishes nothing', () => {
    const d = new TestDesigner();
    d.add('rectangle');
    const state = d.state;
    d.update('missing', { x: 1 });
    expect(d.state).toBe(state);
    expect(d.pastLength).toBe(1);
  });

  it('publishes a new list and a new record for the changed shape only', () => {
    const d = new TestDesigner();
    const a = d.add('rectangle');
    const b = d.add('circle');
    const before = d.state;
    d.update(a, { x: 3 });
    expect(d.shapes).not.toBe(before.shapes);
    expect(d.shape(a)).not.toBe(before.shapes[0]);
    expect(d.shape(b)).toBe(before.shapes[1]);
    expect(d.state.selectedShapes).toBe(before.selectedShapes);
    expect(d.state.history).not.toBe(before.history);
    expect(before.shapes[0].x).toBe(100);
  });
});

describe('deleteShapes', () => {
  it('removes the shapes and their ids from the selection, also ids of no shape', () => {
    const d = new TestDesigner();
    const a = d.add('rectangle');
    const b = d.add('circle');
    d.select(a, b, 'ghost');
    d.state.deleteShapes([a, 'ghost']);
    expect(d.ids()).toEqual([b]);
    expect(d.state.selectedShapes).toEqual([b]);
  });

  it('with an empty list changes nothing and records nothing', () => {
    const d = new TestDesigner();
    d.add('rectangle');
    const state = d.state;
    d.state.deleteShapes([]);
    expect(d.state).toBe(state);
  });
});

describe('selection', () => {
  it.each([
    ['a plain click on an unselected shape selects it alone', ['a', 'b'], 'c', false, ['c']],
    ['an additive click appends', ['a', 'b'], 'c', true, ['a', 'b', 'c']],
    ['an additive click on a selected shape removes it', ['a', 'b'], 'a', true, ['b']],
    ['a plain click on a member of a multi-selection keeps it', ['a', 'b'], 'b', false, ['a', 'b']],
    ['an id that belongs to no shape is still selected', [], 'ghost', false, ['ghost']],
  ])('%s', (_, selected, id, additive, expected) => {
    const d = new TestDesigner();
    d.select(...selected);
    d.state.selectShape(id, additive);
    expect(d.state.selectedShapes).toEqual(expected);
  });

  it('select all takes every shape in drawing order, hidden and locked ones included', () => {
    const d = new TestDesigner();
    const a = d.add('rectangle', { visible: false });
    const b = d.add('circle', { locked: true });
    d.state.clearSelection();
    d.state.selectAllShapes();
    expect(d.state.selectedShapes).toEqual([a, b]);
    d.state.clearSelection();
    expect(d.state.selectedShapes).toEqual([]);
  });
});

describe('copy, paste and duplicate', () => {
  it('pastes 5 px right and down, selected and named with the next number, and 5 px further each time', () => {
    const d = new TestDesigner();
    const id = d.add('rectangle', { x: 100, y: 50 });
    d.state.copyShapes();
    d.state.pasteShapes();
    const [, first] = d.shapes;
    expect(first).toMatchObject({ x: 105, y: 55, name: 'Rectangle 2' });
    expect(first.id).not.toBe(id);
    expect(d.state.selectedShapes).toEqual([first.id]);
    d.state.pasteShapes();
    expect(d.shapes[2]).toMatchObject({ x: 110, y: 60, name: 'Rectangle 3' });
  });

  it('decided: copies made by one paste get distinct names', () => {
    const d = new TestDesigner();
    d.add('text');
    d.add('text');
    d.add('table');
    d.state.selectAllShapes();
    d.state.copyShapes();
    d.state.pasteShapes();
    expect(d.names()).toEqual(['Text 1', 'Text 2', 'Table 1', 'Text 3', 'Text 4', 'Table 2']);
    d.state.duplicateShapes(d.state.selectedShapes);
    expect(d.names().slice(6)).toEqual(['Text 5', 'Text 6', 'Table 3']);
  });

  it('a cut pastes in place with a new id', () => {
    const d = new TestDesigner();
    const id = d.add('circle', { x: 30, y: 40 });
    d.state.copyShapes();
    d.state.deleteShapes([id]);
    d.state.pasteShapes();
    expect(d.shapes).toHaveLength(1);
    expect(d.shapes[0]).toMatchObject({ x: 30, y: 40 });
    expect(d.shapes[0].id).not.toBe(id);
  });

  it('a paste copies the values the shapes have at the time of the paste', () => {
    const d = new TestDesigner();
    const id = d.add('rectangle', { x: 10, y: 10 });
    d.state.copyShapes();
    d.update(id, { stroke: '#ff0000' });
    d.state.pasteShapes();
    expect(d.shapes[1].stroke).toBe('#ff0000');

    // Changed, then deleted: the paste still copies the changed values, in place.
    d.state.selectShape(id);
    d.state.copyShapes();
    d.update(id, { fill: '#00ff00' });
    d.state.deleteShapes([id]);
    d.state.pasteShapes();
    expect(d.shapes.at(-1)).toMatchObject({ fill: '#00ff00', x: 10, y: 10 });
  });

  it('a paste shows hidden copies and keeps the lock', () => {
    const d = new TestDesigner();
    d.add('rectangle', { visible: false, locked: true });
    d.state.copyShapes();
    d.state.pasteShapes();
    expect(d.shapes[1]).toMatchObject({ visible: true, locked: true });
  });

  it('duplicates 10 px right and down and leaves the clipboard alone', () => {
    const d = new TestDesigner();
    const id = d.add('rectangle', { x: 100, y: 50 });
    const other = d.add('circle');
    d.state.selectShape(other);
    d.state.copyShapes();
    const clipboard = d.state.clipboard;
    d.state.duplicateShapes([id]);
    expect(d.shapes[2]).toMatchObject({ x: 110, y: 60, name: 'Rectangle 2' });
    expect(d.state.selectedShapes).toEqual([d.shapes[2].id]);
    expect(d.state.clipboard).toBe(clipboard);
  });

  it('paste with an empty clipboard and duplicate of unknown ids do nothing', () => {
    const d = new TestDesigner();
    d.add('rectangle');
    const state = d.state;
    d.state.pasteShapes();
    d.state.duplicateShapes(['ghost']);
    expect(d.state).toBe(state);
  });
});

describe('layer moves and toggles', () => {
  function five(): TestDesigner {
    const d = new TestDesigner();
    for (const name of ['1', '2', '3', '4', '5']) d.add('rectangle', { name });
    return d;
  }

  it('bring to front of the second and fourth, bottom-up, puts the former fourth uppermost', () => {
    const d = five();
    const ids = d.ids();
    d.state.moveShapesToLayer([ids[1], ids[3]], 4);
    expect(d.names()).toEqual(['1', '3', '5', '2', '4']);
    expect(d.state.history.past.peek()).toEqual({
      command: 'layerTo',
      data: [
        { id: ids[1], from: 1, to: 4 },
        { id: ids[3], from: 3, to: 4 },
      ],
    });
  });

  it('bring forward of the second and third, top-down, moves them to third and fourth in order', () => {
    const d = five();
    const ids = d.ids();
    d.state.moveShapesUpLayer([ids[2], ids[1]]);
    expect(d.names()).toEqual(['1', '4', '2', '3', '5']);
  });

  it.each([
    ['a move to an index past the top', (d: TestDesigner) => d.state.moveShapesToLayer([d.ids()[0]], 5)],
    ['a move to a negative index', (d: TestDesigner) => d.state.moveShapesToLayer([d.ids()[0]], -1)],
    ['bringing the top shape forward', (d: TestDesigner) => d.state.moveShapesUpLayer([d.ids()[4]])],
    ['sending the bottom shape backward', (d: TestDesigner) => d.state.moveShapesDownLayer([d.ids()[0]])],
    ['toggling no ids', (d: TestDesigner) => d.state.toggleShapesLocked([])],
  ])('%s changes and records nothing', (_, act) => {
    const d = five();
    const state = d.state;
    act(d);
    expect(d.state).toBe(state);
  });

  it('toggles flip each listed shape and record the ids as passed', () => {
    const d = five();
    const ids = d.ids();
    d.state.toggleShapesVisibility([ids[0], 'ghost', ids[0]]);
    expect(d.shapes.map((s) => s.visible)).toEqual([false, true, true, true, true]);
    expect(d.state.history.past.peek()).toEqual({ command: 'toggleVisible', data: [ids[0], 'ghost', ids[0]] });
    d.state.toggleShapesLocked([ids[1], ids[2]], 'ignore');
    expect(d.shapes.map((s) => s.locked)).toEqual([false, true, true, false, false]);
    expect(d.state.history.past.peek()?.command).toBe('toggleVisible');
  });
});

describe('loadDesign', () => {
  const valid = (id: string, fields: Record<string, unknown> = {}) => ({
    id,
    name: id,
    type: 'rectangle',
    x: 1,
    y: 2,
    width: 10,
    height: 10,
    ...fields,
  });

  it.each([
    ['no object', 7, 'loadDesign: Skipping invalid shape:'],
    ['a list', [], 'loadDesign: Skipping invalid shape:'],
    ['no id', valid(''), 'loadDesign: Shape missing or invalid id:'],
    ['an unknown type', valid('t', { type: 'star' }), 'loadDesign: Shape missing or invalid type:'],
    ['a text x', valid('t', { x: '1' }), 'loadDesign: Shape has invalid x position:'],
    ['an infinite y', valid('t', { y: Number.POSITIVE_INFINITY }), 'loadDesign: Shape has invalid y position:'],
    ['a zero width', valid('t', { width: 0 }), 'loadDesign: Shape has invalid width:'],
    ['a negative height', valid('t', { height: -1 }), 'loadDesign: Shape has invalid height:'],
  ])('drops an element with %s, warns with its reason and keeps the others', (_, element, warning) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const d = new TestDesigner();
    d.state.loadDesign([valid('a'), element, valid('b')]);
    expect(d.ids()).toEqual(['a', 'b']);
    expect(warn).toHaveBeenCalledWith(warning, element);
    expect(warn).toHaveBeenLastCalledWith('loadDesign: Filtered out 1 invalid shapes, keeping 2 valid ones');
  });

  it('replaces the design, ends undo and redo and empties the selection, but keeps the clipboard', () => {
    const d = new TestDesigner();
    d.add('rectangle');
    d.add('circle');
    d.state.copyShapes();
    d.undo();
    const clipboard = d.state.clipboard;
    d.state.loadDesign([valid('a')]);
    expect(d.ids()).toEqual(['a']);
    expect(d.state.selectedShapes).toEqual([]);
    expect(d.state.history.canUndo()).toBe(false);
    expect(d.state.history.canRedo()).toBe(false);
    expect(d.state.clipboard).toBe(clipboard);
  });

  it('keeps elements as they are, not merged with the defaults', () => {
    const d = new TestDesigner();
    d.state.loadDesign([valid('a', { custom: true })]);
    expect(d.shapes[0]).toStrictEqual(valid('a', { custom: true }));
  });

  it('logs an error for something that is not a list and loads an empty design', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const d = new TestDesigner();
    d.add('rectangle');
    d.state.loadDesign({ shapes: [] });
    expect(d.shapes).toEqual([]);
    expect(error).toHaveBeenCalledWith('loadDesign: Invalid shapes parameter, expected array but got:', 'object', { shapes: [] });
  });

  it('decided: a shape with a duplicate id gets a new UUID', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const store = createDesignStore();
    store.getState().loadDesign([valid('same'), valid('same', { name: 'second' }), valid('other')]);
    const [first, second, third] = store.getState().shapes;
    expect(first.id).toBe('same');
    expect(second.name).toBe('second');
    expect(isUuid(second.id) && uuidVersion(second.id)).toBe(4);
    expect(third.id).toBe('other');
  });

  it('decided: clamps numeric fields to their panel ranges', () => {
    const d = new TestDesigner();
    d.state.loadDesign([
      valid('p', { type: 'polygon', sides: 1e9, strokeWidth: 1e6 }),
      valid('t', { type: 'table', rows: 1e7, cols: 1e7, fontSize: -3 }),
    ]);
    expect(d.shape('p')).toMatchObject({ sides: 20, strokeWidth: 30 });
    expect(d.shape('t')).toMatchObject({ rows: 20, cols: 20, fontSize: 1, width: 1200, height: 400 });
    expect(d.shape('t').cells).toHaveLength(20);
  });

  it('decided: holds positions within a band around the label', () => {
    const d = new TestDesigner();
    d.state.loadDesign([valid('far', { x: 1e308, y: -1e308 }), valid('near', { x: -40.5, y: 900 })]);
    expect(d.shape('far')).toMatchObject({ x: POSITION_RANGE.max, y: POSITION_RANGE.min });
    expect(d.shape('near')).toMatchObject({ x: -40.5, y: 900 });
  });

  it('decided: refuses more shapes than the editor works with and keeps the design', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const d = new TestDesigner();
    d.add('rectangle');
    const before = d.state.shapes;
    d.state.loadDesign(Array.from({ length: MAX_DESIGN_SHAPES + 1 }, (_, i) => valid(`s${i}`)));
    expect(d.state.shapes).toBe(before);
    expect(d.state.history.canUndo()).toBe(true);
    expect(error).toHaveBeenCalledWith('loadDesign: Refusing 10001 shapes, more than the 10000 the editor works with');
  });

  it('an add that would take the design past the shapes the editor opens is refused and told', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const adds: [string, (d: TestDesigner) => void, number][] = [
      ['a new shape', (d) => d.add('rectangle'), 1],
      ['a paste', (d) => d.state.pasteShapes(), 2],
      ['a duplicate', (d) => d.state.duplicateShapes(['s0', 's1']), 2],
    ];
    for (const [what, add, count] of adds) {
      for (const room of [count, count - 1]) {
        const full: number[] = [];
        const d = new TestDesigner(undefined, { onFull: (shapes) => full.push(shapes) });
        d.state.loadDesign(Array.from({ length: MAX_DESIGN_SHAPES - room }, (_, i) => valid(`s${i}`)));
        d.select('s0', 's1');
        d.state.copyShapes();
        const before = d.state.shapes;
        add(d);
        if (room >= count) {
          expect(d.state.shapes.length, `${what} with room`).toBe(MAX_DESIGN_SHAPES);
          expect(full, `${what} with room`).toEqual([]);
        } else {
          expect(d.state.shapes, `${what} without room`).toBe(before);
          expect(full, `${what} without room`).toEqual([MAX_DESIGN_SHAPES - room]);
        }
      }
    }
    expect(warn).toHaveBeenCalledWith('The design has 9999 shapes; adding 2 would take it past 10000');
  });

  it('does not share records with the caller', () => {
    const d = new TestDesigner();
    const dash = [3, 3];
    d.state.loadDesign([valid('a', { strokeDash: dash })]);
    dash[0] = 9;
    expect(d.shape('a').strokeDash).toEqual([3, 3]);
  });
});

describe('canvas size and zoom', () => {
  it('are stored unchanged and never recorded', () => {
    const d = new TestDesigner();
    d.state.setCanvasScale(30);
    d.state.setCanvasSizePixels({ width: 226.77, height: 113.39 });
    expect(d.state.canvasScale).toBe(30);
    expect(d.state.canvasSizePixels).toEqual({ width: 226.77, height: 113.39 });
    expect(d.state.history.canUndo()).toBe(false);
  });
});
