import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { validate as isUuid, version as uuidVersion } from 'uuid';
import { MAX_SHAPE_SIZE, POSITION_RANGE } from '../designer/shapes/base';
import { getShapeDefaults } from '../designer/shapes/model';
import type { Shape } from '../designer/shapes/types';
import { contentShapeCount, loadContent } from './designLoader';

let warn: MockInstance<typeof console.warn>;
let error: MockInstance<typeof console.error>;

beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  error = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

type Fields = Record<string, unknown>;
const load = (content: unknown) => loadContent(content) as Fields[];
const one = (record: Fields) => {
  const shapes = load([record]);
  expect(shapes).toHaveLength(1);
  return shapes[0];
};
const node = (attrs: Fields, extra: Fields = {}) => ({ className: 'Rect', attrs, ...extra });
const stage = (...layers: unknown[]) => ({ className: 'Stage', attrs: { width: 100, height: 50 }, children: layers });
const layer = (...children: unknown[]) => ({ className: 'Layer', attrs: {}, children });

describe('loadContent: what it is given', () => {
  it.each([[undefined], [null], [false], [0], [''], [Number.NaN]])('nothing (%s) is an empty list with a warning', (content) => {
    expect(loadContent(content)).toEqual([]);
    expect(warn).toHaveBeenCalledWith('loadContent: No content data provided');
    expect(error).not.toHaveBeenCalled();
  });

  it.each([['a design'], [42], [true]])('a plain value (%s) is an empty list without any message', (content) => {
    expect(loadContent(content)).toEqual([]);
    expect(warn).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });

  it('takes the shapes from the layers of a stage, in layer order, without canvas furniture', () => {
    const content = stage(
      layer(
        node({ id: 'a', type: 'text' }),
        node({ type: 'text' }),
        node({ id: '', type: 'text' }),
        { className: 'Rect' },
        node({ id: 'canvas-background', type: 'rectangle' }),
        node({ id: 'x', type: 'rectangle' }, { id: 'canvas-border' }),
        'not a node',
      ),
      { className: 'Group', children: [node({ id: 'in-group' })] },
      { className: 'Layer', attrs: {} },
      layer(node({ id: 'b', type: 'circle' })),
    );
    expect(load(content).map((s) => s.id)).toEqual(['a', 'b']);
    expect(warn).toHaveBeenCalledTimes(2);
    expect(error).not.toHaveBeenCalled();
  });

  it('takes the children themselves of a record without attrs', () => {
    const shapes = load({ children: [{ id: 'a', type: 'text' }, node({ id: 'b', type: 'line' })] });
    expect(shapes.map((s) => [s.id, s.type])).toEqual([
      ['a', 'text'],
      ['b', 'line'],
    ]);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('a non-empty designContent wins over children', () => {
    const content = { ...stage(layer(node({ id: 'from-stage' }))), designContent: [{ id: 'listed', type: 'qrcode' }] };
    expect(load(content).map((s) => s.id)).toEqual(['listed']);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([[null], [false], [0], [''], [[]]])('a designContent of %j counts as empty, so a stage is read', (listed) => {
    const content = { ...stage(layer(node({ id: 'from-stage' }))), designContent: listed };
    expect(load(content).map((s) => s.id)).toEqual(['from-stage']);
  });

  it.each([
    ['a designContent record', { designContent: { id: 'a' } }],
    ['a designContent text', { designContent: 'shapes' }],
    ['a children member that is no list', { designContent: 'x', children: [] }],
  ])('%s is an invalid format, logged, with no shapes', (_, content) => {
    expect(loadContent(content)).toEqual([]);
    expect(error).toHaveBeenCalledWith(
      'loadContent: Invalid content format, expected array or object with designContent/children:',
      content,
    );
  });

  it('a record without designContent or children is an empty design', () => {
    expect(loadContent({ attrs: {} })).toEqual([]);
    expect(error).not.toHaveBeenCalled();
  });
});

describe('contentShapeCount: the items a design would load, counted without reading them', () => {
  const three = [{ id: 'a' }, 2, null];
  it.each([
    ['a list', three, 3],
    ['a designContent list', { designContent: three, children: [1] }, 3],
    ['the children of a record without attrs', { children: three }, 3],
    ['the shape nodes of every layer, furniture left out', stage(layer(node({ id: 'a' }), node({ id: 'canvas-border' }), node({})), layer(node({ id: 'b' }))), 2],
    ['nothing', undefined, 0],
    ['a plain value', 'shapes', 0],
    ['a designContent that is no list', { designContent: { id: 'a' } }, 0],
  ])('%s', (_, content, count) => {
    expect(contentShapeCount(content)).toBe(count);
    expect(warn).not.toHaveBeenCalled();
  });
});

describe('loadContent: versions', () => {
  const odd = [1, 'text', null, { attrs: { id: 'n' } }];

  it.each([
    ['1', { version: 1, designContent: odd }],
    ['2 as text', { version: '2', designContent: odd }],
    ['true', { version: true, designContent: odd }],
    ['that is no number', { version: 'v3', designContent: odd }],
  ])('content of version %s is handed back as found, nodes as the shapes they carry', (_, content) => {
    const shapes = loadContent(content);
    expect(shapes).toEqual([1, 'text', null, { id: 'n' }]);
    shapes.slice(0, 3).forEach((item, i) => expect(item).toBe(odd[i]));
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['absent', {}],
    ['null', { version: null }],
    ['0 as text', { version: '0' }],
    ['0.5', { version: 0.5 }],
    ['-1', { version: -1 }],
  ])('content whose version is %s is rebuilt over the defaults', (_, fields) => {
    const [shape] = load({ ...fields, designContent: [{ id: 'a', type: 'circle' }] });
    expect(shape).toEqual({ ...getShapeDefaults('circle'), id: 'a', name: 'a' });
  });

  it('a version on a stage counts too: its shapes come as stored, not over the defaults', () => {
    const content = { ...stage(layer(node({ id: 'a', type: 'text', x: 5 }))), version: 1 };
    expect(loadContent(content)).toEqual([{ id: 'a', type: 'text', x: 5 }]);
  });
});

describe('loadContent: rebuilding shapes written without a version', () => {
  it('fills in every default of the type and keeps the stored fields', () => {
    const shape = one({ id: 'p', name: 'Poly', type: 'polygon', sides: 8, fill: '#00ff00' });
    expect(shape).toEqual({ ...getShapeDefaults('polygon'), id: 'p', name: 'Poly', sides: 8, fill: '#00ff00' });
  });

  it.each([
    ['absent', {}],
    ['empty', { type: '' }],
    ['null', { type: null }],
  ])('a record whose type is %s becomes a rectangle', (_, fields) => {
    expect(one({ id: 'r', ...fields }).type).toBe('rectangle');
  });

  it('drops items that are no records and types it does not know, with a warning each', () => {
    const shapes = load([1, null, { id: 'star', type: 'star' }, { id: 'box' }, { attrs: 5 }, ['list']]);
    expect(shapes.map((s) => s.id)).toEqual(['box']);
    expect(warn.mock.calls).toEqual([
      ['loadContent: Skipping invalid shape at index 0:', 1],
      ['loadContent: Skipping invalid shape at index 1:', null],
      ['loadContent: Unknown shape type at index 2:', 'star'],
      ['loadContent: Skipping invalid shape at index 4:', { attrs: 5 }],
      ['loadContent: Skipping invalid shape at index 5:', ['list']],
    ]);
  });

  it.each([
    ['a number', 30, 30],
    ['a numeric text', '30', 30],
    ['a text with blanks', ' 12.5 ', 12.5],
    ['a text with an exponent', '1e2', 100],
    ['a size below the least', 1, 2.01],
    ['a negative size', -40, 2.01],
    ['the empty text, read as 0', '', 2.01],
    ['null, read as 0', null, 2.01],
    ['true, read as 1', true, 2.01],
    ['a text that is no number', 'wide', 50],
    ['a hexadecimal text', '0x20', 50],
    ['a list', [30], 50],
    ['a record', { value: 30 }, 50],
  ])('a width given as %s', (_, width, expected) => {
    expect(one({ id: 'r', type: 'rectangle', width }).width).toBe(expected);
  });

  it.each([
    ['x from null', { x: null }, 'x', 0],
    ['y from true', { y: true }, 'y', 1],
    ['opacity from text', { opacity: '0.25' }, 'opacity', 0.25],
    ['rotation from text', { rotation: '90' }, 'rotation', 90],
    ['a boolean field from a number takes its default', { locked: 1 }, 'locked', false],
    ['a text field from a number takes its default', { fill: 7 }, 'fill', 'transparent'],
  ])('%s', (_, fields, field, expected) => {
    expect(one({ id: 'r', type: 'rectangle', ...fields })[field]).toBe(expected);
  });

  it('a table width given as text that is no number keeps the table default of 180', () => {
    expect(one({ id: 't', type: 'table', width: 'wide' }).width).toBe(180);
  });

  it('a line keeps its default height, whatever the record says', () => {
    expect(one({ id: 'l', type: 'line', height: 3 }).height).toBe(getShapeDefaults('line').height);
  });

  it('a table is as wide and high as its columns and rows, not as its stored size', () => {
    const table = one({ id: 't', type: 'table', width: 999, height: 1, colWidths: [60, 60, 60], rowHeights: [20, 25, 15] });
    expect(table).toMatchObject({ width: 180, height: 60, rows: 3, cols: 3 });
  });

  it('a table without counts takes them from its track lists, keeping every cell', () => {
    const cells = [
      [{ text: 'a' }, { text: 'b' }, { text: 'c' }, { text: 'd' }],
      [{ text: 'e' }, { text: 'f' }, { text: 'g' }, { text: 'h' }],
    ];
    const table = one({ id: 't', type: 'table', colWidths: [40, 40, 40, 40], rowHeights: [20, 20], cells });
    expect(table).toMatchObject({ rows: 2, cols: 4, width: 160, height: 40 });
    expect(table.cells).toEqual(cells);
  });

  it('passes per-type and unknown members through as they are, as copies', () => {
    const record = {
      id: 'g',
      type: 'geometry',
      points: [0, 0, 10, 0, 5, 8],
      strokeDash: [3, 4],
      custom: { nested: [1, 'two'] },
    };
    const shape = one(record);
    expect(shape).toMatchObject({ points: [0, 0, 10, 0, 5, 8], strokeDash: [3, 4], custom: { nested: [1, 'two'] } });
    expect(shape.points).not.toBe(record.points);
    expect(shape.custom).not.toBe(record.custom);
  });

  it.each([
    ['absent', {}],
    ['empty', { id: '' }],
    ['null', { id: null }],
  ])('an id that is %s is replaced by a fresh UUID, which is also the name', (_, fields) => {
    const [a, b] = load([{ type: 'text', ...fields }, { type: 'text', ...fields }]);
    expect(isUuid(a.id as string) && uuidVersion(a.id as string)).toBe(4);
    expect(a.name).toBe(a.id);
    expect(b.id).not.toBe(a.id);
  });

  it('keeps a given id and name, and names a shape by its id when the name is empty', () => {
    expect(load([{ id: 'a', name: 'Alpha' }, { id: 'b', name: '' }]).map((s) => [s.id, s.name])).toEqual([
      ['a', 'Alpha'],
      ['b', 'b'],
    ]);
  });
});

describe('loadContent: hostile and broken content', () => {
  it('holds numbers within what the panels allow', () => {
    const text =
      '[{"id":"r","type":"rectangle","x":1e308,"y":-1e300,"width":1e308,"height":1e400,"rotation":725,"opacity":40,"strokeDash":[1e9,-3]},' +
      '{"id":"p","type":"polygon","sides":1e9},' +
      '{"id":"t","type":"text","fontSize":1e12,"lineHeight":-4},' +
      '{"id":"tb","type":"table","rows":1e6,"cols":-2}]';
    const [rect, polygon, textShape, table] = load(JSON.parse(text));
    expect(rect).toMatchObject({ x: POSITION_RANGE.max, y: POSITION_RANGE.min, width: MAX_SHAPE_SIZE, height: 50, rotation: 5, opacity: 1, strokeDash: [25, 1] });
    expect(polygon.sides).toBe(20);
    expect(textShape).toMatchObject({ fontSize: 1000, lineHeight: 0.5 });
    expect(table).toMatchObject({ rows: 20, cols: 1 });
    expect((table.cells as unknown[][]).length).toBe(20);
  });

  it('a "__proto__" member neither becomes the prototype of the shape nor reaches other objects', () => {
    const [shape] = load(JSON.parse('[{"id":"a","type":"text","__proto__":{"polluted":true,"locked":true}}]'));
    expect(Object.getPrototypeOf(shape)).toBe(Object.prototype);
    expect(shape.locked).toBe(false);
    expect(({} as Fields).polluted).toBeUndefined();
  });

  it('an item that fails while it is read is dropped with an error, the others are kept', () => {
    const failing = Object.defineProperty({}, 'attrs', {
      enumerable: true,
      get() {
        throw new Error('unreadable');
      },
    });
    const shapes = load([{ id: 'before' }, failing, { id: 'after' }]);
    expect(shapes.map((s) => s.id)).toEqual(['before', 'after']);
    expect(error).toHaveBeenCalledWith('loadContent: Error processing shape at index 1:', expect.any(Error), failing);
  });

  it('content that fails while it is read gives an empty list and an error', () => {
    const content = new Proxy(
      {},
      {
        get(target, field, receiver) {
          if (field === 'version') throw new Error('unreadable');
          return Reflect.get(target, field, receiver);
        },
      },
    );
    expect(loadContent(content)).toEqual([]);
    expect(error).toHaveBeenCalledWith('loadContent: Error processing content:', expect.any(Error), content);
  });

  it('the result does not share records with the input', () => {
    const input = [{ id: 'a', type: 'text', text: 'T' }];
    const [shape] = loadContent(input) as Shape[];
    shape.text = 'changed';
    expect(input[0].text).toBe('T');
  });
});
