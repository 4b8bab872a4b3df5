// A load that changes a design beyond filling in defaults names each change in its warning; a design the
// editor wrote comes back without one.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDesignStore } from '../designer/designStore';
import { buildSavedContent } from './designContent';
import { everyTypeDesign } from './designFixtures';
import { loadWarning, readShapes } from './libraryActions';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

type Fields = Record<string, unknown>;

/** The design content text the library stores: a stage whose one layer holds each shape under attrs. */
const stage = (...shapes: Fields[]) => ({
  className: 'Stage',
  attrs: { width: 227, height: 113 },
  children: [{ className: 'Layer', children: shapes.map((attrs) => ({ className: 'Group', attrs })) }],
});

const box = (id: string, fields: Fields = {}): Fields => ({ id, name: id, type: 'rectangle', x: 40, y: 30, width: 20, height: 10, ...fields });
const text = (id: string, fields: Fields = {}): Fields => ({ ...box(id, fields), type: 'text', text: 'Lot 42', ...fields });
const table = (id: string, fields: Fields = {}): Fields => ({ ...box(id), type: 'table', rows: 3, cols: 3, ...fields });

/** Every text measures 40 × 14 here, as the canvas lays it out. */
function open(content: unknown) {
  const store = createDesignStore({ measureText: () => ({ width: 40, height: 14 }) });
  const read = readShapes(content);
  const report = store.getState().loadDesign(read.shapes);
  return { shapes: store.getState().shapes as unknown as Fields[], warning: loadWarning(read, report) };
}

describe('a load that changes a design names each change', () => {
  it.each<[string, unknown, string, Fields[]]>([
    [
      'sizes of 0 raised to the smallest',
      stage(box('Box', { width: 0 }), box('Bar', { height: '' })),
      'Design loaded with 2 shapes. 2 shapes were smaller than a shape can be and were raised to the smallest size: "Box" and "Bar".',
      [{ width: 2.01, height: 10 }, { width: 20, height: 2.01 }],
    ],
    [
      'a size below the smallest in versioned content',
      { version: 1, designContent: [box('Thin', { width: 1 })] },
      'Design loaded with 1 shape. 1 shape was smaller than a shape can be and was raised to the smallest size: "Thin".',
      [{ width: 2.01 }],
    ],
    [
      'a size above the largest',
      stage(box('Wall', { width: 25_000 })),
      'Design loaded with 1 shape. 1 shape was larger than a shape can be and was reduced to the largest size: "Wall".',
      [{ width: 10_000 }],
    ],
    [
      'a text of width 0 fitted to its text, with its top-left corner kept',
      stage(text('Lot', { width: 0, x: 40, y: 30 })),
      'Design loaded with 1 shape. 1 text box was smaller than a shape can be and was fitted to its text: "Lot".',
      [{ width: 40, height: 14, x: 40 - 2.01 / 2 + 20, y: 30 - 10 / 2 + 7 }],
    ],
    [
      'shapes placed far off the label',
      stage(box('Far', { x: 1e9 }), box('Above', { y: -50_000 }), box('Near', { x: 500 })),
      'Design loaded with 3 shapes. 2 shapes lay far off the label and were moved closer to it: "Far" and "Above".',
      [{ x: 10_756 }, { y: -10_000 }, { x: 500 }],
    ],
    [
      'a table rebuilt from empty row and column lists',
      stage(table('Grid', { rowHeights: [], colWidths: [] })),
      'Design loaded with 1 shape. 1 table was rebuilt because its row and column lists did not fit its grid: "Grid".',
      [{ rowHeights: [20, 20, 20], colWidths: [60, 60, 60], width: 180, height: 60 }],
    ],
    [
      'a table rebuilt from an empty list of cells, in versioned content',
      { version: 1, designContent: [table('Cells', { rowHeights: [20, 20, 20], colWidths: [60, 60, 60], cells: [] })] },
      'Design loaded with 1 shape. 1 table was rebuilt because its row and column lists did not fit its grid: "Cells".',
      [{ cells: [[{ text: '' }, { text: '' }, { text: '' }], [{ text: '' }, { text: '' }, { text: '' }], [{ text: '' }, { text: '' }, { text: '' }]] }],
    ],
    [
      'duplicate ids renewed, the first keeping its own',
      stage(box('First', { id: 'same' }), box('Second', { id: 'same' })),
      'Design loaded with 2 shapes. 1 shape had the id of another shape and was given a new one: "Second".',
      [{ id: 'same', name: 'First' }, { name: 'Second' }],
    ],
    [
      'several changes, one sentence each',
      stage(box('Box', { width: 0, x: -1e6 }), table('Grid', { colWidths: [] }), box('Box', { id: 'Box' })),
      'Design loaded with 3 shapes. 1 shape was smaller than a shape can be and was raised to the smallest size: "Box". ' +
        '1 shape lay far off the label and was moved closer to it: "Box". ' +
        '1 table was rebuilt because its row and column lists did not fit its grid: "Grid". ' +
        '1 shape had the id of another shape and was given a new one: "Box".',
      [{ width: 2.01, x: -10_000 }, { width: 180 }, { width: 20 }],
    ],
  ])('%s', (_, content, warning, expected) => {
    const loaded = open(content);
    expect(loaded.warning).toBe(warning);
    expect(loaded.shapes).toMatchObject(expected);
  });
});

describe('a load that only completes a design says nothing', () => {
  it.each<[string, unknown]>([
    ['a design the editor saved', JSON.parse(buildSavedContent(everyTypeDesign().state).content)],
    ['a text whose box this machine measures otherwise', stage(text('Lot', { width: 30, height: 20 }))],
    ['a table whose box differs from the sum of its tracks', stage(table('Grid', { width: 999, rowHeights: [10, 10, 10], colWidths: [60, 60, 60] }))],
    ['a line whose height is not its own', stage(box('Rule', { type: 'line', height: 3 }))],
    ['members the record lacks', stage({ id: 'only', type: 'table' })],
  ])('%s', (_, content) => {
    expect(open(content).warning).toBeUndefined();
  });
});
