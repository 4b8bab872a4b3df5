import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getShapeDefaults } from '../designer/shapes/model';
import type { Shape } from '../designer/shapes/types';
import { TestDesigner } from '../designer/testDesigner';
import { buildSavedContent } from './designContent';
import { ALL_TYPES, everyTypeDesign, LABEL_60X30 } from './designFixtures';
import { loadContent } from './designLoader';

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

/** Stored text -> loader -> a fresh store, as opening a design from the library does. */
function reopen(content: string, canvas = LABEL_60X30): TestDesigner {
  const d = new TestDesigner(canvas);
  d.state.loadDesign(loadContent(JSON.parse(content)));
  return d;
}

describe('stored content round trip', () => {
  it('shapes -> content text -> loader gives the same shapes, in order, with their fields in order', () => {
    const d = everyTypeDesign();
    const loaded = loadContent(JSON.parse(buildSavedContent(d.state).content)) as Shape[];
    expect(loaded).toEqual(d.shapes);
    loaded.forEach((shape, i) => expect(Object.keys(shape)).toEqual(Object.keys(d.shapes[i])));
  });

  it('saving a reopened design writes the same bytes again', () => {
    const first = buildSavedContent(everyTypeDesign().state);
    const second = buildSavedContent(reopen(first.content).state);
    expect(second.content).toBe(first.content);
    expect(second.description).toBe(first.description);
  });

  it('the furniture of the canvas does not come back', () => {
    const d = everyTypeDesign();
    d.add('rectangle', { id: 'canvas-background' });
    d.add('rectangle', { id: 'grid-layer' });
    expect(reopen(buildSavedContent(d.state).content).ids()).toEqual(d.ids().slice(0, ALL_TYPES.length));
  });

  it.each(ALL_TYPES)('a %s stored with only an id and its type comes back with every default of its type', (type) => {
    const content = JSON.stringify({
      className: 'Stage',
      attrs: { width: 10, height: 10 },
      children: [{ className: 'Layer', attrs: {}, children: [{ className: 'Rect', attrs: { id: 'only', type } }] }],
    });
    expect(loadContent(JSON.parse(content))).toEqual([{ ...getShapeDefaults(type), id: 'only', name: 'only' }]);
  });

  it('an older bare list of partial records opens with defaults, fresh ids and its tables resized', () => {
    const older = [
      { type: 'text', text: 'Old', x: '10', y: '20' },
      { id: 't', type: 'table', width: 10, colWidths: [30, 30], rowHeights: [10, 10, 10] },
      { id: 'gone', type: 'ellipse' },
    ];
    const d = reopen(JSON.stringify(older));
    expect(d.shapes).toHaveLength(2);
    const [text, table] = d.shapes;
    expect(text).toMatchObject({ ...getShapeDefaults('text'), text: 'Old', x: 10, y: 20, name: text.id });
    expect(table).toMatchObject({ id: 't', name: 't', width: 60, height: 30, rows: 3, cols: 2 });
  });
});
