import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLabelParameters } from '../designer/labelParameters';
import type { Shape } from '../designer/shapes/types';
import { TestDesigner } from '../designer/testDesigner';
import { buildSavedContent } from './designContent';
import { everyTypeDesign, LABEL_60X30 } from './designFixtures';
import { loadContent } from './designLoader';
import {
  buildDesignFile,
  collectLabelProperties,
  designFileLabelParameters,
  designFileStageSize,
  designFileText,
  encodeDesignFile,
  parseDesignFile,
} from './designFile';
import { setLabelGlobals } from './dialogTesting';

const setGlobals = setLabelGlobals;

const STORED_LABEL = { designKey: 'Ab3dE5gH9k', labelName: 'Shelf <A&B>', labelWidth: 60, labelHeight: 30, labelType: 'rectangle' };
const AT = new Date(Date.UTC(2026, 0, 2, 3, 4, 5, 60));

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  setGlobals({});
  vi.restoreAllMocks();
});

describe('writing the design file', () => {
  it('writes an empty design in the indented text form, member by member', () => {
    setGlobals({ ...STORED_LABEL, labelMargin: 3 });
    const text = designFileText(buildDesignFile({ shapes: [], canvasSizePixels: LABEL_60X30 }, AT));
    expect(text).toBe(
      [
        '{',
        '  "className": "Stage",',
        '  "attrs": {',
        '    "width": 226.77168,',
        '    "height": 113.38584',
        '  },',
        '  "children": [',
        '    {',
        '      "className": "Layer",',
        '      "attrs": {},',
        '      "children": []',
        '    }',
        '  ],',
        '  "designSize": {',
        '    "width": 226.77168,',
        '    "height": 113.38584',
        '  },',
        '  "labelProperties": {',
        '    "designKey": "Ab3dE5gH9k",',
        '    "name": "Shelf <A&B>",',
        '    "templateId": 0,',
        '    "labelWidth": 60,',
        '    "labelHeight": 30,',
        '    "labelType": "rectangle",',
        '    "margin": 3',
        '  },',
        '  "exportInfo": {',
        '    "format": "Quorix Design File",',
        '    "version": "1.1",',
        '    "exportedAt": "2026-01-02T03:04:05.060Z"',
        '  }',
        '}',
      ].join('\n'),
    );
  });

  it('its stage is the stored design content of the same design', () => {
    setGlobals(STORED_LABEL);
    const d = everyTypeDesign();
    d.add('rectangle', { id: 'canvas-background' });
    const { className, attrs, children, ...rest } = JSON.parse(designFileText(buildDesignFile(d.state, AT)));
    expect(JSON.stringify({ className, attrs, children })).toBe(buildSavedContent(d.state).content);
    expect(Object.keys(rest)).toEqual(['designSize', 'labelProperties', 'exportInfo']);
  });

  it.each([
    ['every global unset', {}, ['', '', 0, 50, 50, 'circle', 0]],
    [
      'empty and 0 globals',
      { designKey: '', labelName: '', templateId: 0, labelWidth: 0, labelHeight: 0, labelType: '', labelMargin: 0 },
      ['', '', 0, 50, 50, 'circle', 0],
    ],
    ['sizes that are no numbers', { labelWidth: Number.NaN, labelHeight: 'tall', labelMargin: 'wide' }, ['', '', 0, 50, 50, 'circle', 0]],
    ['sizes given as numeric texts', { labelWidth: '62.5', labelHeight: '29', labelMargin: '1.5' }, ['', '', 0, 62.5, 29, 'circle', 1.5]],
    [
      'a stored round label',
      { designKey: 'K', labelName: 'Round', templateId: 4, labelWidth: 40, labelHeight: 40, labelType: 'circle', labelMargin: 2 },
      ['K', 'Round', 4, 40, 40, 'circle', 2],
    ],
  ])('label properties with %s', (_, label, [designKey, name, templateId, labelWidth, labelHeight, labelType, margin]) => {
    setGlobals(label);
    expect(collectLabelProperties()).toEqual({ designKey, name, templateId, labelWidth, labelHeight, labelType, margin });
  });

  it('writes the margin, which the import reads back; a file without one opens with margin 0', () => {
    setGlobals({ ...STORED_LABEL, labelMargin: 5 });
    const text = designFileText(buildDesignFile({ shapes: [], canvasSizePixels: LABEL_60X30 }, AT));
    const parsed = parseDesignFile(text);
    expect(parsed.ok && designFileLabelParameters(parsed.root).labelMargin).toBe(5);
    const older = parseDesignFile(text.replace(/,\n\s*"margin": 5/, ''));
    expect(older.ok && (older.root.labelProperties as Record<string, unknown>).margin).toBeUndefined();
    expect(older.ok && designFileLabelParameters(older.root).labelMargin).toBe(0);
  });

  it.each([
    ['now', undefined],
    ['a whole second', new Date(Date.UTC(2025, 11, 31, 23, 59, 59, 0))],
  ])('exportedAt at %s is UTC with three digits of milliseconds and Z', (_, when) => {
    const { exportedAt } = buildDesignFile({ shapes: [], canvasSizePixels: LABEL_60X30 }, when).exportInfo;
    expect(exportedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(exportedAt).toHaveLength(24);
    if (when) expect(exportedAt).toBe('2025-12-31T23:59:59.000Z');
  });

  it('two exports of one design differ only in exportedAt', () => {
    setGlobals(STORED_LABEL);
    const d = everyTypeDesign();
    const first = designFileText(buildDesignFile(d.state, AT));
    const second = designFileText(buildDesignFile(d.state, new Date(AT.getTime() + 86_400_123)));
    const stamp = /"exportedAt": "[^"]*"/;
    expect(first).not.toBe(second);
    expect(first.replace(stamp, '')).toBe(second.replace(stamp, ''));
  });

  it('encodes as UTF-8 without a byte-order mark', () => {
    const bytes = encodeDesignFile('{\n  "name": "Grüße ✓"\n}');
    expect([...bytes.slice(0, 2)]).toEqual([0x7b, 0x0a]);
    expect([...bytes.slice(15, 17)]).toEqual([0xc3, 0xbc]);
    expect(new TextDecoder().decode(bytes)).toBe('{\n  "name": "Grüße ✓"\n}');
  });
});

/** What the library's import does with a file's text, on a fresh store. */
function importFile(text: string): TestDesigner {
  const parsed = parseDesignFile(text);
  if (!parsed.ok) throw new Error(parsed.reason);
  const label = designFileLabelParameters(parsed.root);
  setGlobals({});
  setLabelParameters({ ...label, labelType: label.labelType as 'rectangle' | 'circle' });
  const d = new TestDesigner(designFileStageSize(parsed.root));
  d.state.loadDesign(loadContent(parsed.root));
  return d;
}

describe('design file round trip', () => {
  it('export -> import -> export gives the same file', () => {
    setGlobals(STORED_LABEL);
    const original = everyTypeDesign();
    const first = designFileText(buildDesignFile(original.state, AT));
    const imported = importFile(first);
    expect(imported.shapes).toEqual(original.shapes);
    expect(designFileText(buildDesignFile(imported.state, AT))).toBe(first);
  });

  it('the import restores name, key, size and type of the exported label', () => {
    setGlobals({ designKey: 'Zz09Zz09Zz', labelName: 'Ring', labelWidth: 40, labelHeight: 40, labelType: 'circle' });
    const root = JSON.parse(designFileText(buildDesignFile({ shapes: [], canvasSizePixels: { width: 151.18112, height: 151.18112 } }, AT)));
    expect(designFileLabelParameters(root)).toEqual({
      designKey: 'Zz09Zz09Zz',
      labelName: 'Ring',
      labelWidth: 40,
      labelHeight: 40,
      labelType: 'circle',
      labelMargin: 0,
    });
  });

  it('a file whose root was given a version of 1 hands back the shapes its layer nodes carry, as stored', () => {
    setGlobals(STORED_LABEL);
    const file = JSON.parse(designFileText(buildDesignFile(everyTypeDesign().state, AT)));
    const loaded = loadContent({ ...file, version: 1 }) as Shape[];
    expect(loaded).toEqual(file.children[0].children.map((node: { attrs: Shape }) => node.attrs));
  });
});

describe('reading a design file', () => {
  it.each([
    ['text that is no JSON', 'not json', 'not-json'],
    ['an empty text', '', 'not-json'],
    ['a list', '[]', 'not-a-design'],
    ['null', 'null', 'not-a-design'],
    ['a text', '"Stage"', 'not-a-design'],
    ['a root without className', '{"children":[]}', 'not-a-design'],
    ['an empty className', '{"className":"","children":[]}', 'not-a-design'],
    ['children null', '{"className":"Stage","children":null}', 'not-a-design'],
    ['children 0', '{"className":"Stage","children":0}', 'not-a-design'],
    ['an empty children list', '{"className":"Stage","children":[]}', undefined],
    ['a stage with a layer', '{"className":"Stage","attrs":{},"children":[{"className":"Layer"}]}', undefined],
  ])('%s', (_, text, reason) => {
    const parsed = parseDesignFile(text);
    expect(parsed.ok ? undefined : parsed.reason).toBe(reason);
  });

  it.each([
    ['no size at all', {}, 226.77168, 113.38584],
    ['a designSize', { designSize: { width: 377.9528, height: 188.9764 } }, 377.9528, 188.9764],
    ['a designSize over attrs', { designSize: { width: 100 }, attrs: { width: 300, height: 200 } }, 100, 113.38584],
    ['a designSize of 0 width', { designSize: { width: 0, height: 50 } }, 226.77168, 50],
    ['root attrs only', { attrs: { width: 300, height: '150' } }, 300, 150],
    ['sizes that are no numbers', { attrs: { width: 'wide', height: [1] } }, 226.77168, 113.38584],
  ])('the stage size with %s', (_, root, width, height) => {
    expect(designFileStageSize(root)).toEqual({ width, height });
  });

  it.each([
    [
      'no label properties and a 100 x 50 mm stage',
      { designSize: { width: 377.9528, height: 188.9764 } },
      { designKey: '', labelName: '', labelWidth: 100, labelHeight: 50, labelType: 'rectangle', labelMargin: 0 },
    ],
    [
      'properties without sizes',
      { labelProperties: { name: 'N', labelType: 'triangle', margin: 2 } },
      { designKey: '', labelName: 'N', labelWidth: 60, labelHeight: 30, labelType: 'triangle', labelMargin: 2 },
    ],
    [
      'sizes of 0 in the properties',
      { attrs: { width: 75.59056, height: 37.79528 }, labelProperties: { labelWidth: 0, labelHeight: 0, labelType: '' } },
      { designKey: '', labelName: '', labelWidth: 20, labelHeight: 10, labelType: 'rectangle', labelMargin: 0 },
    ],
  ])('label parameters from %s', (_, root, expected) => {
    const label = designFileLabelParameters(root);
    expect({ ...label, labelWidth: undefined, labelHeight: undefined }).toEqual({
      ...expected,
      labelWidth: undefined,
      labelHeight: undefined,
    });
    expect(label.labelWidth).toBeCloseTo(expected.labelWidth, 9);
    expect(label.labelHeight).toBeCloseTo(expected.labelHeight, 9);
  });
});
