import Konva from 'konva';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installMeasuringCanvas, TestDesigner } from '../../testDesigner';
import { getShapeDefaults } from '../model';
import type { EditorStage } from '../text/editTextInPlace';
import type { Shape } from '../types';
import { openCellEditor, type EditedTable } from './cellEditor';
import { commitCellText } from './cellText';
import { finishTableResize, startTableResize, tableResizeChanges, windowPointInTable } from './columnResize';
import { tableSizedTo } from './resize';
import { capitalizeWords, cellOrigin, cellStyle, cellTextBox, drawnGridLines, gridLines, resizeHandles, steppedCell, tableLayout } from './tableLayout';

const table = (fields: Partial<Shape> = {}) => ({ ...getShapeDefaults('table'), ...fields }) as Shape;

describe('the drawn table', () => {
  it('lays a new 3 x 3 table out as 180 x 60 with four lines each way and four handles', () => {
    const layout = tableLayout(table());
    expect([layout.width, layout.height]).toEqual([180, 60]);
    expect(gridLines(layout)).toEqual({ horizontal: [0, 20, 40, 60], vertical: [0, 60, 120, 180] });
    expect(resizeHandles(layout)).toEqual([
      { type: 'col', index: 0, x: 57, y: 0, width: 6, height: 60 },
      { type: 'col', index: 1, x: 117, y: 0, width: 6, height: 60 },
      { type: 'row', index: 0, x: 0, y: 17, width: 180, height: 6 },
      { type: 'row', index: 1, x: 0, y: 37, width: 180, height: 6 },
    ]);
  });

  it.each([
    ['1 px lines', 1, [0.5, 20, 40, 59.5], [0.5, 60, 120, 179.5]],
    ['4 px lines', 4, [2, 20, 40, 58], [2, 60, 120, 178]],
  ])('draws the outer grid lines of %s inside the table, so the grid ends at its edges', (_, strokeWidth, horizontal, vertical) => {
    const layout = tableLayout(table({ strokeWidth }));
    expect(drawnGridLines(layout)).toEqual({ horizontal, vertical });
    for (const [at, side] of [[horizontal[0], 0], [horizontal[3], 60]]) expect(Math.abs(at - side) + strokeWidth / 2).toBe(strokeWidth);
  });

  const MM = 3.779528;
  it.each<[string, Partial<Shape>, { width?: number; height?: number }, Record<string, number | number[]>]>([
    ['two rows to 8 mm', { rows: 2, rowHeights: [20, 20] }, { height: 8 * MM }, { rowHeights: [4 * MM, 4 * MM], height: 8 * MM }],
    ['uneven rows keep their shares', { rows: 2, rowHeights: [10, 30] }, { height: 20 }, { rowHeights: [5, 15], height: 20 }],
    ['columns to a width', { cols: 2, colWidths: [60, 20] }, { width: 40 }, { colWidths: [30, 10], width: 40 }],
    ['missing sizes count as drawn', { rows: 2, rowHeights: undefined }, { height: 20 }, { rowHeights: [10, 10], height: 20 }],
    ['no row below the smallest size', { rows: 2, rowHeights: [20, 20] }, { height: 0 }, { rowHeights: [2.01, 2.01], height: 4.02 }],
  ])('a typed size fills the tracks: %s', (_, fields, size, expected) => {
    const changes = tableSizedTo(table(fields), size) as Partial<Shape>;
    const close = (value: unknown) => (Array.isArray(value) ? value.map((v) => expect.closeTo(v, 9)) : expect.closeTo(value as number, 9));
    expect(changes).toEqual(Object.fromEntries(Object.entries(expected).map(([k, v]) => [k, close(v)])));
    const layout = tableLayout({ ...table(fields), ...changes });
    if (size.height !== undefined) expect(layout.height).toBeCloseTo(changes.height!, 9);
    if (size.width !== undefined) expect(layout.width).toBeCloseTo(changes.width!, 9);
  });

  it('shows every line of a cell that fits its rows scaled to a typed height', () => {
    installMeasuringCanvas();
    try {
      // A row scaled to a size whose padded box is 24 but for binary noise: two 12 px lines fit.
      const scaled = tableSizedTo(table({ rows: 1, rowHeights: [20], cols: 1, colWidths: [200] }), { height: 28 - 1e-14 });
      const layout = tableLayout(table({ rows: 1, cols: 1, colWidths: [200], ...(scaled as Partial<Shape>) }));
      const box = cellTextBox(layout, 0, 0);
      const node = new Konva.Text({ ...box, text: 'first line\nsecond line', fontSize: 12, wrap: 'word', ellipsis: true });
      expect(node.textArr.map((line) => line.text)).toEqual(['first line', 'second line']);
      node.destroy();
    } finally {
      vi.restoreAllMocks();
    }
  });

  it('places cells by the sizes before them and insets their text by the padding', () => {
    const layout = tableLayout(table({ colWidths: [30, 50, 70], rowHeights: [10, 25, 15], cellPadding: 4 }));
    expect(cellOrigin(layout, 2, 2)).toEqual({ x: 80, y: 35 });
    expect(cellTextBox(layout, 1, 1)).toEqual({ x: 34, y: 14, width: 42, height: 17 });
  });

  it.each([
    ['a padding of 0 is drawn as stored', { cellPadding: 0 }, { padding: 0 }],
    ['a missing or unreadable padding is 2', { cellPadding: 'wide' }, { padding: 2 }],
    ['an opacity of 0 draws the table invisible', { opacity: 0 }, { opacity: 0 }],
    ['a half opacity is kept', { opacity: 0.5 }, { opacity: 0.5 }],
    ['a missing opacity draws the table opaque', { opacity: undefined }, { opacity: 1 }],
    ['a grid width of 0 is drawn as 1', { strokeWidth: 0 }, { gridWidth: 1 }],
    ['missing counts and sizes take 3 x 3 cells of 60 x 20', { rows: undefined, cols: 0, colWidths: undefined, rowHeights: [] }, { rows: 3, cols: 3, width: 180, height: 60 }],
    ['an empty background is white', { fill: '' }, { background: '#ffffff' }],
  ])('%s', (_name, fields, expected) => {
    expect(tableLayout(table(fields as Partial<Shape>))).toMatchObject(expected);
  });
});

describe('the style of a cell', () => {
  const plain = (fill: string, stroke: string, cell: Record<string, unknown> = {}) =>
    table({ fill, stroke, cells: [[{ text: 'x', ...cell }]], rows: 1, cols: 1 });

  it.each([
    ['black on a white table', plain('#ffffff', '#0000ff'), '#000000'],
    ['the grid colour on any other background', plain('#ffff00', '#0000ff'), '#0000ff'],
    ['the cell colour where the cell has one', plain('#ffff00', '#0000ff', { fill: '#ff0000' }), '#ff0000'],
  ])('text is %s', (_name, shape, color) => {
    expect(cellStyle(shape, 0, 0).color).toBe(color);
  });

  it('takes the cell value, else the table value, else the default', () => {
    const shape = table({
      fontSize: 0,
      fontFamily: 'Oswald',
      horizontalAlign: 'left',
      bold: true,
      cells: [[{ text: 'a', fontSize: 15, verticalAlign: 'top' }, { text: 'b' }], []],
      rows: 2,
      cols: 2,
    });
    expect(cellStyle(shape, 0, 0)).toMatchObject({ fontSize: 15, fontFamily: 'Oswald', horizontalAlign: 'left', verticalAlign: 'top', bold: false, fontStyle: 'normal' });
    expect(cellStyle(shape, 0, 1)).toMatchObject({ fontSize: 12, verticalAlign: 'middle' });
    // A missing cell draws an empty text in the table's style.
    expect(cellStyle(shape, 1, 1)).toMatchObject({ text: '', shownText: '', fontFamily: 'Oswald' });
  });

  it.each([
    ['uppercase', 'hello World', 'HELLO WORLD'],
    ['lowercase', 'Hello WORLD', 'hello world'],
    ['capitalize', 'hello wORLD 2nd_place-ok', 'Hello WORLD 2nd_place-Ok'],
    ['none', 'hello', 'hello'],
  ])('%s shows %s as %s', (transform, text, shown) => {
    const shape = table({ cells: [[{ text, textTransform: transform as never }]], rows: 1, cols: 1 });
    expect(cellStyle(shape, 0, 0).shownText).toBe(shown);
  });

  it('writes bold and italic together as one style word, and never a strike-through', () => {
    const style = cellStyle(table({ cells: [[{ text: 'x', bold: true, italic: true, strikethrough: true, underline: true }]], rows: 1, cols: 1 }), 0, 0);
    expect(style).toMatchObject({ fontStyle: 'bold italic', underline: true });
    expect(capitalizeWords('a b')).toBe('A B');
  });
});

describe('resizing columns and rows by their borders', () => {
  it.each([
    ['30 canvas pixels right', 'col', [60, 60, 60], 30, [90, 30, 60]],
    ['50 pixels right stops the next column at 20', 'col', [60, 60, 60], 50, [100, 20, 60]],
    ['far left stops the column at 20', 'col', [60, 60, 60], -100, [20, 100, 60]],
    ['a row border up by 10 stops the row at 15', 'row', [20, 20, 20], -10, [15, 25, 20]],
  ])('%s', (_name, type, sizes, travel, expected) => {
    const shape = table(type === 'col' ? { colWidths: sizes } : { rowHeights: sizes });
    const drag = startTableResize(shape, type as 'col' | 'row', 0, 500);
    const changes = tableResizeChanges(drag, 500 + travel);
    const side = type === 'col' ? 'width' : 'height';
    expect(changes).toEqual({ [type === 'col' ? 'colWidths' : 'rowHeights']: expected, [side]: sizes.reduce((a, b) => a + b) });
  });

  // The pointer's travel in the table's own frame: screen pixels divided by the zoom, and along the table
  // as it is turned, so the border stays under the pointer.
  it.each([
    ['zoom 1', 1, 0, { x: 30, y: 0 }, 30],
    ['zoom 2.5', 2.5, 0, { x: 75, y: 0 }, 30],
    ['zoom 4', 4, 0, { x: 120, y: 0 }, 30],
    ['zoom 2.5, the table turned a quarter: down the screen is along its columns', 2.5, 90, { x: 0, y: 75 }, 30],
    ['zoom 2.5, the table turned a quarter: across the screen moves no column border', 2.5, 90, { x: 75, y: 0 }, 0],
  ])('a column border dragged at %s follows the pointer', (_name, zoom, rotation, travel, expected) => {
    const corner = { left: 64, top: 56 };
    // The table's whole transform: the stage's zoom and place, then the table's centre and turn (the
    // layout offset of the table left out: it cancels in the travel).
    const angle = (rotation * Math.PI) / 180;
    const [cos, sin] = [Math.cos(angle), Math.sin(angle)];
    const m = [zoom * cos, zoom * sin, -zoom * sin, zoom * cos, 140 + zoom * 100, 90 + zoom * 50];
    const det = m[0] * m[3] - m[1] * m[2];
    const inverse = [m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det];
    const press = { x: 400, y: 300 };
    const at = (p: { x: number; y: number }) => windowPointInTable(p, corner, inverse).x;
    const drag = startTableResize(table({ colWidths: [60, 60, 60] }), 'col', 0, at(press));
    const changes = tableResizeChanges(drag, at({ x: press.x + travel.x, y: press.y + travel.y }));
    expect((changes.colWidths as number[])[0]).toBeCloseTo(60 + expected, 9);
  });

  it('takes missing neighbour sizes as 60 and 20', () => {
    expect(startTableResize(table({ colWidths: [] }), 'col', 0, 0)).toMatchObject({ startSize: 60, nextSize: 60 });
    expect(startTableResize(table({ rowHeights: [30] }), 'row', 0, 0)).toMatchObject({ startSize: 30, nextSize: 20 });
  });

  it('is one undo step back to the sizes at the press, however many moves it took', () => {
    const d = new TestDesigner();
    const id = d.add('table');
    const drag = startTableResize(d.shape(id), 'col', 0, 100);
    for (const at of [110, 120, 130]) d.state.updateShapes([{ id, props: tableResizeChanges(drag, at) }], 'ignore');
    finishTableResize(d.state, id, drag, tableResizeChanges(drag, 130));
    expect(d.shape(id)).toMatchObject({ colWidths: [90, 30, 60], width: 180 });
    expect(d.pastLength).toBe(2);
    d.undo();
    expect(d.shape(id)).toMatchObject({ colWidths: [60, 60, 60], width: 180 });
    d.redo();
    expect(d.shape(id).colWidths).toEqual([90, 30, 60]);
  });

  it('leaves no step for a press without a move', () => {
    const d = new TestDesigner();
    const id = d.add('table');
    finishTableResize(d.state, id, startTableResize(d.shape(id), 'row', 1, 40), null);
    expect(d.pastLength).toBe(1);
  });
});

describe('editing a cell in place', () => {
  afterEach(() => {
    document.body.innerHTML = '';
    vi.restoreAllMocks();
  });

  function stageAt(scale: number, x: number, y: number) {
    const container = document.createElement('div');
    document.body.appendChild(container);
    vi.spyOn(container, 'getBoundingClientRect').mockReturnValue({ left: 100, top: 40 } as DOMRect);
    const wheel = new Map<string, () => void>();
    const stage: EditorStage = {
      scaleX: () => scale,
      x: () => x,
      y: () => y,
      container: () => container,
      on: (event: string, handler: () => void) => wheel.set(event, handler),
      off: (event: string) => wheel.delete(event),
    };
    return { stage, wheel };
  }

  const edited = (fields: Partial<Shape> = {}) =>
    table({
      x: 200,
      y: 100,
      rotation: 30,
      fill: '#ffff00',
      stroke: '#0000ff',
      cells: [
        [{ text: 'a' }, { text: 'b' }, { text: 'c' }],
        [{ text: 'd' }, { text: 'old', fontSize: 10, bold: true, horizontalAlign: 'right' }, { text: 'f' }],
        [{ text: 'g' }, { text: 'h' }, { text: 'i' }],
      ],
      ...fields,
    }) as EditedTable;

  it('lies over the cell text box of the upright table, at the zoom, in the cell style', () => {
    const { stage } = stageAt(2, 30, 10);
    const hooks = { opened: vi.fn(), committed: vi.fn() };
    openCellEditor(stage, edited(), 1, 1, hooks);
    const area = document.querySelector('textarea')!;
    // Table's top-left (110, 70); cell (1, 1) at (60, 20); padding 2.
    expect(area.style.left).toBe(`${100 + (110 + 60 + 2) * 2 + 30}px`);
    expect(area.style.top).toBe(`${40 + (70 + 20 + 2) * 2 + 10}px`);
    expect([area.style.width, area.style.height]).toEqual(['112px', '32px']);
    expect(area.style).toMatchObject({ fontSize: '20px', fontWeight: 'bold', fontStyle: 'normal', textAlign: 'right', lineHeight: '1.2', color: 'rgb(0, 0, 255)' });
    expect(area.style.transform).toBe('');
    expect(area.value).toBe('old');
    expect(document.activeElement).toBe(area);
    expect([area.selectionStart, area.selectionEnd]).toEqual([0, 3]);
    expect(hooks.opened).toHaveBeenCalledOnce();
  });

  it.each(['Enter', 'Escape'])('ends on %s without a line break, once', (key) => {
    const { stage, wheel } = stageAt(1, 0, 0);
    const hooks = { opened: vi.fn(), committed: vi.fn() };
    openCellEditor(stage, edited(), 1, 1, hooks);
    const area = document.querySelector('textarea')!;
    area.value = 'new';
    const press = new KeyboardEvent('keydown', { key, cancelable: true });
    area.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    area.dispatchEvent(new Event('blur'));
    expect(hooks.committed).toHaveBeenCalledTimes(1);
    expect(hooks.committed).toHaveBeenCalledWith('new');
    expect(document.querySelector('textarea')).toBeNull();
    expect(wheel.size).toBe(0);
  });

  it.each([
    ['Tab', 'Tab', false, 1],
    ['Shift+Tab', 'Tab', true, -1],
    ['Shift+Tab as the web engine names it', 'Unidentified', true, -1],
  ])('%s commits what was typed and then asks to move on', (_name, key, shiftKey, step) => {
    const hooks = { opened: vi.fn(), committed: vi.fn(), moved: vi.fn() };
    openCellEditor(stageAt(1, 0, 0).stage, edited(), 1, 1, hooks);
    const area = document.querySelector('textarea')!;
    area.value = 'typed';
    const press = new KeyboardEvent('keydown', { key, code: 'Tab', shiftKey, cancelable: true });
    area.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    expect(hooks.committed).toHaveBeenCalledWith('typed');
    expect(hooks.moved).toHaveBeenCalledWith(step);
    expect(hooks.committed.mock.invocationCallOrder[0]).toBeLessThan(hooks.moved.mock.invocationCallOrder[0]);
    expect(document.querySelector('textarea')).toBeNull();
  });

  it('ends on a shortcut key such as Ctrl+S, and not on the keys that edit the text', () => {
    const hooks = { opened: vi.fn(), committed: vi.fn() };
    openCellEditor(stageAt(1, 0, 0).stage, edited(), 1, 1, hooks);
    const area = document.querySelector('textarea')!;
    area.dispatchEvent(new KeyboardEvent('keydown', { key: 'a', ctrlKey: true }));
    expect(hooks.committed).not.toHaveBeenCalled();
    area.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }));
    expect(hooks.committed).toHaveBeenCalledWith('old');
  });

  it.each([
    [0, 0, 1, { row: 0, col: 1 }],
    [0, 2, 1, { row: 1, col: 0 }],
    [1, 0, -1, { row: 0, col: 2 }],
    [1, 2, 1, null],
    [0, 0, -1, null],
  ] as const)('in a 2 x 3 table the step from (%s, %s) by %s reaches %j', (row, col, step, next) => {
    expect(steppedCell({ rows: 2, cols: 3 }, row, col, step)).toEqual(next);
  });

  it('opens nothing without a stage or outside the grid', () => {
    const hooks = { opened: vi.fn(), committed: vi.fn() };
    expect(openCellEditor(null, edited(), 0, 0, hooks)).toBeNull();
    expect(openCellEditor(stageAt(1, 0, 0).stage, edited(), 3, 0, hooks)).toBeNull();
    expect(hooks.opened).not.toHaveBeenCalled();
  });

  it('stores the text in the cell as one undo step, and nothing for an unchanged text', () => {
    const d = new TestDesigner();
    const id = d.add('table');
    commitCellText(d.state, d.shape(id), 1, 2, 'Price');
    expect(d.shape(id).cells![1][2]).toMatchObject({ text: 'Price', fontSize: 12 });
    expect(d.pastLength).toBe(2);
    commitCellText(d.state, d.shape(id), 1, 2, 'Price');
    commitCellText(d.state, d.shape(id), 5, 0, 'nowhere');
    expect(d.pastLength).toBe(2);
    d.undo();
    expect(d.shape(id).cells![1][2].text).toBe('');
  });
});
