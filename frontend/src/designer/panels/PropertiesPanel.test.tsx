import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { useUiStore } from '../uiStore';
import { cleanup, click, keyMadeAt, pressAt, render, typeInto, typeNumberKeys } from '../../kit/testing';
import { useDesignStore } from '../designStore';
import { PIXELS_PER_MM } from '../labelParameters';
import type { ShapeProps, ShapeType } from '../shapes/types';
import { addShape, byLabel, byTitle, history, resetStores, selectOnly, shapeOf, shownPanels, sliderValue } from './panelTesting';
import { GestureFrames } from '../canvas/gestureFrames';
import { PropertiesPanel } from './PropertiesPanel';

beforeEach(() => resetStores());
afterEach(cleanup);

const title = (root: ParentNode) => root.querySelector('[data-testid="properties-panel-title"]')?.textContent;

function selectionOf(specs: ReadonlyArray<[ShapeType, ShapeProps?]>): string[] {
  const ids = specs.map(([type, props]) => addShape(type, props));
  selectOnly(...ids);
  return ids;
}

describe('which panels a selection gets', () => {
  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps?]>, string[]]>([
    ['one rectangle', [['rectangle']], ['Basics', 'Stroke Style', 'Corner Style']],
    ['one line', [['line']], ['Basics', 'Stroke Style']],
    ['a rectangle and a circle', [['rectangle'], ['circle']], ['Basics', 'Stroke Style']],
    ['a text and a rectangle', [['text'], ['rectangle']], ['Basics', 'Stroke Style']],
    ['a rectangle and an image', [['rectangle'], ['image']], ['Basics']],
    ['one polygon', [['polygon']], ['Basics', 'Stroke Style', 'Shape Generation']],
    ['one text', [['text']], ['Basics', 'Font Style']],
    ['two path texts', [['path-text'], ['path-text']], ['Basics', 'Font Style', 'Path Style']],
    ['one barcode', [['barcode']], ['Basics', 'Barcode Style', 'Font Style']],
    ['a barcode hiding its value', [['barcode', { displayValue: false }]], ['Basics', 'Barcode Style']],
    ['a text and a barcode hiding its value', [['text'], ['barcode', { displayValue: false }]], ['Basics']],
    ['one QR code', [['qrcode']], ['Basics', 'QR Code Style']],
    ['one image', [['image']], ['Basics', 'Image Style']],
    ['two images', [['image'], ['image']], ['Basics']],
    ['one table', [['table']], ['Basics', 'Table Structure']],
  ])('%s', (_, specs, panels) => {
    selectionOf(specs);
    const { container } = render(<PropertiesPanel />);
    expect(shownPanels(container)).toEqual(panels);
    // A separating line before every panel but the first.
    expect(container.querySelectorAll('hr')).toHaveLength(panels.length - 1);
  });
});

describe('the header and the body', () => {
  it('shows the help with nothing selected, the name of one shape, the count of several', () => {
    const { container } = render(<PropertiesPanel />);
    expect(title(container)).toBe('Properties');
    expect(container.querySelector('[data-testid="no-selection-help"]')?.textContent).toContain('Select an object to view its properties.');
    let a = '';
    act(() => void ([a] = selectionOf([['rectangle', { name: 'Box' }], ['circle']])));
    expect(title(container)).toBe('2 Objects');
    act(() => selectOnly(a));
    expect(title(container)).toBe('Box');
  });

  it('keeps the layer list for selections made elsewhere and gives way to one made on the canvas', () => {
    const [a, b] = selectionOf([['rectangle'], ['circle']]);
    act(() => useDesignStore.getState().clearSelection());
    act(() => useUiStore.getState().setActivePanel('layers'));
    const { container } = render(<PropertiesPanel />);
    expect(title(container)).toBe('Layers');
    act(() => useDesignStore.getState().selectAllShapes());
    expect(title(container)).toBe('Layers');
    act(() => {
      useUiStore.getState().setSelectionSource('canvas');
      useDesignStore.getState().selectShape(b);
    });
    expect(useUiStore.getState().activePanel).toBe('properties');
    expect(useUiStore.getState().selectionSource).toBeNull();
    expect(title(container)).toBe('2 Objects');
    void a;
  });

  it('drops a picked table cell once its table leaves the selection', () => {
    const [table] = selectionOf([['table']]);
    const other = addShape('rectangle');
    selectOnly(table);
    act(() => useUiStore.getState().setSelectedTableCell({ tableId: table, row: 1, col: 2 }));
    const { container } = render(<PropertiesPanel />);
    expect(container.textContent).toContain('Cell (2, 3) Text Style');
    act(() => selectOnly(other));
    expect(useUiStore.getState().selectedTableCell).toBeNull();
    act(() => selectOnly(table));
    expect(container.textContent).toContain('Default Text Style');
  });
});

describe('Basics', () => {
  const field = (root: ParentNode, caption: string) => byLabel(root, caption);

  it('follows a drag frame by frame, and the other panels follow every change that is not a move', () => {
    const [id] = selectionOf([['rectangle', { x: 40, y: 40, width: 20, height: 20, cornerRadius: 2 }]]);
    const { container } = render(<PropertiesPanel />);
    const gesture = new GestureFrames(() => 1, () => undefined, () => undefined);
    gesture.start();
    try {
      act(() => useDesignStore.getState().updateShapes([{ id, props: { x: 10 * PIXELS_PER_MM + 10 } }]));
      expect(field(container, 'X (mm)').value).toBe('10');
      act(() => useDesignStore.getState().updateShapes([{ id, props: { x: 20 * PIXELS_PER_MM + 10, cornerRadius: 7 } }]));
      expect([field(container, 'X (mm)').value, sliderValue(container, 'Corner Radius')]).toEqual(['20', '7 px']);
    } finally {
      gesture.stop();
    }
    act(() => useDesignStore.getState().updateShapes([{ id, props: { y: 5 * PIXELS_PER_MM + 10 } }]));
    expect(field(container, 'Y (mm)').value).toBe('5');
  });

  it.each<[string, (ids: { rect: string; other: string }) => void]>([
    ['its own width written', ({ rect }) => useDesignStore.getState().updateShapes([{ id: rect, props: { width: 80 } }])],
    ['an undo', () => useDesignStore.getState().history.undo()],
    ['another shape of the kind selected instead', ({ other }) => selectOnly(other)],
    ['a shape outside the selection changed', ({ other }) => useDesignStore.getState().updateShapes([{ id: other, props: { fill: '#ff0000' } }])],
    ['the ruler unit changed and changed back', () => {
      useUiStore.getState().setRulerUnit('in');
      useUiStore.getState().setRulerUnit('mm');
    }],
    ['a drag of the shape, frame by frame', ({ rect }) => {
      const gesture = new GestureFrames(() => 1, () => undefined, () => undefined);
      gesture.start();
      useDesignStore.getState().updateShapes([{ id: rect, props: { x: 90 } }]);
      gesture.stop();
    }],
  ])('Width keeps its element and its focus through %s', (_, change) => {
    const other = addShape('rectangle', { x: 150, width: 30 });
    const rect = addShape('rectangle', { x: 60, width: 40 });
    useDesignStore.getState().updateShapes([{ id: rect, props: { width: 50 } }]);
    selectOnly(rect);
    const { container } = render(<PropertiesPanel />);
    const width = field(container, 'Width (mm)');
    act(() => width.focus());
    act(() => change({ rect, other }));
    expect(field(container, 'Width (mm)')).toBe(width);
    expect(document.activeElement).toBe(width);
  });

  it('keeps the keys typed into Width before the click that cleared the selection, which came after it', () => {
    const [rect] = selectionOf([['rectangle', { width: 40 }]]);
    const { container } = render(<PropertiesPanel />);
    const width = field(container, 'Width (mm)');
    act(() => width.focus());
    typeNumberKeys(width, [['4', '4'], ['2', '42'], ['.', '42']]);
    // The press on the empty canvas clears the selection while it is handled; the field goes with it.
    pressAt(2000, () => useDesignStore.getState().clearSelection());
    expect(container.querySelector('[aria-label="Width (mm)"]')).toBeNull();
    expect(keyMadeAt('5', 1090, document.body).defaultPrevented).toBe(true);
    keyMadeAt('Shift', 2100, document.body);
    expect(shapeOf(rect).width / PIXELS_PER_MM).toBeCloseTo(42.5, 9);
  });

  it('shows position and size in millimetres or inches', () => {
    selectionOf([['rectangle', { x: 2 * PIXELS_PER_MM + 25, y: 50, width: 50, height: 20 }]]);
    const { container } = render(<PropertiesPanel />);
    expect(field(container, 'X (mm)').value).toBe('2');
    expect(field(container, 'Width (mm)').value).toBe('13.23');
    act(() => useUiStore.getState().setRulerUnit('in'));
    expect(field(container, 'Width (inch)').value).toBe('0.52');
  });

  it('moves a group so that its left edge lands on the typed value, each shape by the same amount', () => {
    const [a, b] = selectionOf([['rectangle', { x: 40, y: 40, width: 20, height: 20 }], ['circle', { x: 100, y: 60, width: 40, height: 10 }]]);
    const { container } = render(<PropertiesPanel />);
    typeInto(field(container, 'X (mm)'), '10');
    const shift = 10 * PIXELS_PER_MM - 30;
    expect(shapeOf(a).x).toBeCloseTo(40 + shift, 9);
    expect(shapeOf(b).x).toBeCloseTo(100 + shift, 9);
    expect(history().past.peek()).toMatchObject({ command: 'update', data: [{ id: a }, { id: b }] });
  });

  it('sets the typed width on every shape, an inch being 96.0000112 pixels, and an emptied field the minimum', () => {
    const [a, b] = selectionOf([['rectangle'], ['circle']]);
    act(() => useUiStore.getState().setRulerUnit('in'));
    const { container } = render(<PropertiesPanel />);
    typeInto(field(container, 'Width (inch)'), '1');
    expect([shapeOf(a).width, shapeOf(b).width].map((w) => w.toFixed(7))).toEqual(['96.0000112', '96.0000112']);
    typeInto(field(container, 'Width (inch)'), '');
    expect(shapeOf(a).width).toBe(2.01);
  });

  it('gives a table the typed size through its rows and columns, so that it is drawn as large as the panel says', () => {
    const [table, rect] = selectionOf([['table', { rows: 2, cols: 3, rowHeights: [10, 30], colWidths: [60, 60, 60], width: 180, height: 40 }], ['rectangle']]);
    const { container } = render(<PropertiesPanel />);
    typeInto(field(container, 'Height (mm)'), '8');
    typeInto(field(container, 'Width (mm)'), '30');
    const t = shapeOf(table);
    expect(t.rowHeights!.map((h) => h / PIXELS_PER_MM)).toEqual([expect.closeTo(2, 9), expect.closeTo(6, 9)]);
    expect(t.colWidths!.map((w) => w / PIXELS_PER_MM)).toEqual([10, 10, 10].map((w) => expect.closeTo(w, 9)));
    expect([t.width / PIXELS_PER_MM, t.height / PIXELS_PER_MM]).toEqual([expect.closeTo(30, 9), expect.closeTo(8, 9)]);
    expect(shapeOf(rect).height).toBeCloseTo(8 * PIXELS_PER_MM, 9);
    act(() => selectOnly(table));
    expect(field(container, 'Height (mm)').value).toBe('8');
  });

  it('has no height field for a line alone, and a typed height leaves a line in a mixture as it is', () => {
    const [line] = selectionOf([['line']]);
    const { container, unmount } = render(<PropertiesPanel />);
    expect(container.querySelector('[aria-label="Height (mm)"]')).toBeNull();
    unmount();
    const rect = addShape('rectangle');
    selectOnly(line, rect);
    const view = render(<PropertiesPanel />);
    const lineHeight = shapeOf(line).height;
    typeInto(field(view.container, 'Height (mm)'), '10');
    expect(shapeOf(line).height).toBe(lineHeight);
    expect(shapeOf(rect).height).toBeCloseTo(37.79528, 9);
  });

  it.each([
    ['Decrease Rotation', 5, '355°', 355],
    ['Increase Rotation', 355, '5°', 5],
    ['Increase Rotation', 12.7, '23°', 23],
  ])('%s from %f wraps around a turn', (button, rotation, shownAfter, stored) => {
    const [id] = selectionOf([['rectangle', { rotation }]]);
    const { container } = render(<PropertiesPanel />);
    click(byTitle(container, button));
    expect(shapeOf(id).rotation).toBe(stored);
    expect(sliderValue(container, 'Rotation')).toBe(shownAfter);
  });

  it('shows 12.7° as 13° and several shapes at 0°, each keeping its own rotation until written', () => {
    const [a, b] = selectionOf([['rectangle', { rotation: 12.7 }], ['rectangle', { rotation: 40 }]]);
    selectOnly(a);
    const { container } = render(<PropertiesPanel />);
    expect(sliderValue(container, 'Rotation')).toBe('13°');
    act(() => selectOnly(a, b));
    expect(sliderValue(container, 'Rotation')).toBe('0°');
    click(byTitle(container, 'Increase Rotation'));
    expect([shapeOf(a).rotation, shapeOf(b).rotation]).toEqual([10, 10]);
  });

  it.each([
    ['Increase Opacity', 0.95, 1],
    ['Decrease Opacity', 0.05, 0],
    ['Decrease Opacity', 0.8, 0.7],
  ])('%s from %f stops at the ends', (button, opacity, stored) => {
    const [id] = selectionOf([['rectangle', { opacity }]]);
    const { container } = render(<PropertiesPanel />);
    click(byTitle(container, button));
    expect(shapeOf(id).opacity).toBeCloseTo(stored, 9);
  });
});
