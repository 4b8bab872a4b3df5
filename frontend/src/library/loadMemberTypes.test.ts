// Every member of every shape type, given a value of the wrong kind in a stored design, comes into the
// editor as its type's default and is named in the load warning, whichever way the design was written.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useDesignStore } from '../designer/designStore';
import { getShapeDefaults } from '../designer/shapes/model';
import { shapeTypes } from '../designer/shapes/registry';
import type { ShapeType } from '../designer/shapes/types';
import { loadWarning, readShapes } from './libraryActions';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  useDesignStore.getState().loadDesign([]);
});
afterEach(() => vi.restoreAllMocks());

type Fields = Record<string, unknown>;

/** A value of another kind than the default's: what a hand-edited or foreign file may hold. */
function wrongKind(value: unknown): unknown {
  if (Array.isArray(value)) return 'a list';
  switch (typeof value) {
    case 'number':
      return ['12'];
    case 'string':
      return 12;
    case 'boolean':
      return 'yes';
    default:
      return 7;
  }
}

/** The box and identity every fixture keeps, so that the shape itself is loadable. */
const PLACED = new Set(['type', 'x', 'y', 'width', 'height']);

/** A shape of the type whose every other member holds a value of the wrong kind. */
function fixture(type: ShapeType): { record: Fields; members: string[] } {
  const defaults = getShapeDefaults(type) as unknown as Fields;
  const record: Fields = { id: `${type}-1`, name: `A ${type}`, type, x: 20, y: 20, width: 40, height: 30 };
  const members = Object.keys(defaults).filter((member) => !PLACED.has(member));
  for (const member of members) record[member] = wrongKind(defaults[member]);
  return { record, members };
}

/** The same shape as each writer stores it. */
const forms: [string, (record: Fields) => unknown][] = [
  ['a stage without a version', (record) => ({ className: 'Stage', attrs: {}, children: [{ className: 'Layer', children: [{ className: 'Group', attrs: record }] }] })],
  ['versioned content', (record) => ({ version: 1, designContent: [record] })],
];

describe.each(forms)('members of the wrong kind in %s take their defaults and are named', (_, write) => {
  it.each(shapeTypes)('%s', (type) => {
    const { record, members } = fixture(type);
    const read = readShapes(write(record));
    const report = useDesignStore.getState().loadDesign(read.shapes);
    const [shape] = useDesignStore.getState().shapes as unknown as Fields[];
    const defaults = getShapeDefaults(type) as unknown as Fields;

    for (const member of members) {
      // A table's box and tracks follow from its repaired grid, not from the defaults record alone.
      if (type === 'table' && ['width', 'height'].includes(member)) continue;
      expect([member, shape[member]]).toEqual([member, defaults[member]]);
    }
    const named = [...read.resets, ...report.resetMembers];
    expect(new Set(named.map((reset) => reset.member))).toEqual(new Set(members));
    expect(named.every((reset) => reset.shape === `A ${type}`)).toBe(true);
    expect(loadWarning(read, report)).toMatch(/^Design loaded with 1 shape\. \d+ values of the wrong type took their defaults: /);
  });
});

describe('values of the right kind stay', () => {
  it.each([
    ['a numeric text', { type: 'text', fontSize: '14' }, { fontSize: 14 }],
    ['a font family', { type: 'text', fontFamily: 'Courier New' }, { fontFamily: 'Courier New' }],
    ['an empty text', { type: 'qrcode', text: '' }, { text: '' }],
    ['a flag', { type: 'line', hasArrow: true }, { hasArrow: true }],
  ])('%s', (_, fields, expected) => {
    const read = readShapes({ version: 1, designContent: [{ id: 'a', name: 'A', x: 1, y: 1, width: 20, height: 20, ...fields }] });
    const report = useDesignStore.getState().loadDesign(read.shapes);
    expect(useDesignStore.getState().shapes[0]).toMatchObject(expected);
    expect([read.resets, report.resetMembers, loadWarning(read, report)]).toEqual([[], [], undefined]);
  });
});

describe('the members of a table cell', () => {
  it('a cell text of the wrong kind is empty, a cell style of the wrong kind gives way to the table', () => {
    const cells = [[{ text: 5, fontFamily: ['x'], bold: 'yes', fill: '#ff0000' }, { text: 'b' }]];
    const read = readShapes({ version: 1, designContent: [{ id: 't', name: 'T', type: 'table', rows: 1, cols: 2, cells, x: 50, y: 20, width: 120, height: 20 }] });
    const report = useDesignStore.getState().loadDesign(read.shapes);
    expect(useDesignStore.getState().shapes[0].cells).toEqual([[{ text: '', fill: '#ff0000' }, { text: 'b' }]]);
    expect(report.resetMembers).toEqual([{ shape: 'T', member: 'cells' }]);
  });
});

describe('texts longer than a shape keeps', () => {
  it('are cut to their first 50,000 characters, in shapes and table cells, and named', () => {
    const long = 'ab'.repeat(30_000);
    const read = readShapes({
      version: 1,
      designContent: [
        { id: 'a', name: 'Long', type: 'text', text: long, x: 1, y: 1, width: 20, height: 20 },
        { id: 'b', name: 'Short', type: 'qrcode', text: 'x'.repeat(50_000), x: 1, y: 1, width: 20, height: 20 },
        { id: 't', name: 'Grid', type: 'table', rows: 1, cols: 1, cells: [[{ text: long }]], x: 50, y: 20, width: 60, height: 20 },
      ],
    });
    const report = useDesignStore.getState().loadDesign(read.shapes);
    const [text, qr, table] = useDesignStore.getState().shapes;
    expect([text.text!.length, qr.text!.length, table.cells![0][0].text.length]).toEqual([50_000, 50_000, 50_000]);
    expect(text.text).toBe(long.slice(0, 50_000));
    expect(loadWarning(read, report)).toBe('Design loaded with 3 shapes. The texts of "Long" and "Grid" were cut to 50,000 characters.');
  });
});

describe('the load warning', () => {
  it('names the first few members, counts the rest, and quotes shape names short', () => {
    const name = 'N'.repeat(500);
    const shape = { id: 'a', name, type: 'text', x: 1, y: 1, width: 20, height: 20, fontFamily: 1, text: [], bold: 'no', fill: {}, stroke: 3 };
    const read = readShapes({ version: 1, designContent: [shape] });
    const warning = loadWarning(read, useDesignStore.getState().loadDesign(read.shapes))!;
    const quoted = `"${'N'.repeat(40)}…"`;
    expect(warning).toBe(
      `Design loaded with 1 shape. 5 values of the wrong type took their defaults: "fontFamily" of ${quoted}, "text" of ${quoted}, "bold" of ${quoted} and 2 more.`,
    );
  });
});
