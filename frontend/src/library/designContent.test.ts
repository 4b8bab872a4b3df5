import { describe, expect, it } from 'vitest';
import type { Shape } from '../designer/shapes/types';
import { TestDesigner } from '../designer/testDesigner';
import { buildSavedContent, buildStageJson, stageJsonText } from './designContent';
import { ALL_TYPES, everyTypeDesign, LABEL_60X30 } from './designFixtures';

describe('buildStageJson', () => {
  it('an empty design is a stage of the canvas size with one empty layer', () => {
    const text = stageJsonText(buildStageJson([], LABEL_60X30));
    expect(text).toBe(
      '{"className":"Stage","attrs":{"width":226.77168,"height":113.38584},' +
        '"children":[{"className":"Layer","attrs":{},"children":[]}]}',
    );
  });

  it.each([
    ['line', 'Rect'],
    ['geometry', 'Rect'],
    ['rectangle', 'Rect'],
    ['circle', 'Rect'],
    ['polygon', 'Rect'],
    ['text', 'Rect'],
    ['path-text', 'Rect'],
    ['image', 'Image'],
    ['barcode', 'Image'],
    ['qrcode', 'Image'],
    ['table', 'Rect'],
  ] as const)('a %s is saved as a node of class %s carrying its type in attrs', (type, className) => {
    const d = new TestDesigner();
    d.add(type);
    const [node] = buildStageJson(d.shapes, d.state.canvasSizePixels).children[0].children;
    expect(node.className).toBe(className);
    expect(node.attrs.type).toBe(type);
    expect(Object.keys(node)).toEqual(['className', 'attrs']);
  });

  it('saves every shape record whole, in drawing order and in the record order of its fields', () => {
    const d = everyTypeDesign();
    const nodes = buildStageJson(d.shapes, d.state.canvasSizePixels).children[0].children;
    expect(nodes.map((node) => node.attrs.type)).toEqual(ALL_TYPES);
    nodes.forEach((node, i) => {
      expect(node.attrs).toEqual(d.shapes[i]);
      expect(Object.keys(node.attrs)).toEqual(Object.keys(d.shapes[i]));
      expect(node.attrs).not.toBe(d.shapes[i]);
    });
  });

  it('leaves out the canvas background and the grid but keeps hidden and locked shapes', () => {
    const d = new TestDesigner();
    d.add('rectangle', { id: 'canvas-background' });
    const hidden = d.add('text', { visible: false });
    d.add('rectangle', { id: 'grid-layer' });
    const locked = d.add('circle', { locked: true });
    const stage = buildStageJson(d.shapes, d.state.canvasSizePixels);
    expect(stage.children[0].children.map((node) => node.attrs.id)).toEqual([hidden, locked]);
    expect(stage.children[0].children.map((node) => [node.attrs.visible, node.attrs.locked])).toEqual([
      [false, false],
      [true, true],
    ]);
  });

  it('writes compact text: undefined fields left out, non-finite numbers as null, other characters as they are', () => {
    const shape = {
      id: 's',
      type: 'table',
      name: 'T',
      x: 1.5,
      y: -0,
      width: Number.POSITIVE_INFINITY,
      height: Number.NaN,
      rotation: 1e21,
      note: undefined,
      text: 'Ünïcødé ✓ "q" \\ \n \u0001',
      cells: [[{ text: 'a', fill: undefined }]],
    } as unknown as Shape;
    const text = stageJsonText(buildStageJson([shape], { width: 10, height: 20.25 }));
    expect(text).toBe(
      '{"className":"Stage","attrs":{"width":10,"height":20.25},"children":[{"className":"Layer","attrs":{},' +
        '"children":[{"className":"Rect","attrs":{"id":"s","type":"table","name":"T","x":1.5,"y":0,' +
        '"width":null,"height":null,"rotation":1e+21,"text":"Ünïcødé ✓ \\"q\\" \\\\ \\n \\u0001",' +
        '"cells":[[{"text":"a"}]]}}]}]}',
    );
  });

  it('takes the canvas size as it stands, unrounded, and does not share it with the store', () => {
    const size = { width: 0.1 + 0.2, height: 113.38584 };
    const stage = buildStageJson([], size);
    expect(stage.attrs).toEqual({ width: 0.30000000000000004, height: 113.38584 });
    expect(stage.attrs).not.toBe(size);
  });
});

describe('buildSavedContent', () => {
  it('gives the content text and the description of the same saved shapes', () => {
    const d = new TestDesigner();
    d.add('text', { id: 'canvas-background', text: 'Background' });
    d.add('text', { text: 'Hello' });
    d.add('barcode', { text: '42' });
    const saved = buildSavedContent(d.state);
    expect(saved.description).toBe('hello 42');
    const parsed = JSON.parse(saved.content);
    expect(parsed.children[0].children.map((n: { attrs: Shape }) => n.attrs.text)).toEqual(['Hello', '42']);
    expect(saved.content).toBe(stageJsonText(buildStageJson(d.shapes, d.state.canvasSizePixels)));
  });
});
