// Every control of the side panel writes its fields to every selected shape in one recorded update, which
// one undo takes back.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act } from 'react';
import { useUiStore } from '../uiStore';
import { cleanup, click, mouse, render, typeInto } from '../../kit/testing';
import { deepCopy } from '../copy';
import { useDesignStore } from '../designStore';
import type { Shape, ShapeProps, ShapeType } from '../shapes/types';
import { addShape, byLabel, byTitle, checkBox, history, resetStores, selectOnly, separateSteps, shapeOf, shownSections, sliderValue } from './panelTesting';
import { PropertiesPanel } from './PropertiesPanel';
import { usePrintResolution } from '../printResolution';

beforeEach(() => resetStores());
afterEach(cleanup);

/** Opens the drop-down list under a caption and picks the option with that label. */
function choose(root: ParentNode, caption: string, label: string): void {
  const captionEl = [...root.querySelectorAll('div')].find((el) => el.textContent === caption && el.children.length === 0);
  const button = captionEl?.parentElement?.querySelector<HTMLButtonElement>('button[aria-haspopup="listbox"]');
  if (!button) throw new Error(`no drop-down list under ${caption}`);
  click(button);
  const option = [...document.querySelectorAll<HTMLElement>('[role="option"]')].find((el) => el.textContent === label);
  if (!option) throw new Error(`no option ${label}`);
  mouse(option, 'mousedown');
}

interface ControlCase {
  name: string;
  shapes: ReadonlyArray<[ShapeType, ShapeProps?]>;
  act: (root: HTMLElement, ids: string[]) => void;
  /** Fields every selected shape has afterwards. */
  expected: Partial<Shape> | Record<string, unknown>;
  before?: (ids: string[]) => void;
}

const cases: ControlCase[] = [
  { name: 'Dash on two rectangles', shapes: [['rectangle'], ['rectangle']], act: (r) => click(checkBox(r, 'Dash')), expected: { hasStrokeDash: true } },
  { name: 'Dash Size up from 5', shapes: [['rectangle', { hasStrokeDash: true }]], act: (r) => click(byTitle(r, 'Increase Dash Size')), expected: { strokeDash: [6, 6] } },
  { name: 'Line Cap Round', shapes: [['line'], ['line']], act: (r) => click([...r.querySelectorAll('button')].find((b) => b.textContent === 'Round')!), expected: { lineCap: 'round' } },
  { name: 'Arrow on', shapes: [['line']], act: (r) => click(checkBox(r, 'Arrow')), expected: { hasArrow: true } },
  { name: 'Arrow Size up', shapes: [['line', { hasArrow: true }]], act: (r) => click(byTitle(r, 'Increase Arrow Size')), expected: { arrowSize: 6 } },
  { name: 'Corner Radius up', shapes: [['rectangle']], act: (r) => click(byTitle(r, 'Increase Corner Radius')), expected: { cornerRadius: 1 } },
  { name: 'Sides down, stopping at 4', shapes: [['polygon', { sides: 4 }]], act: (r) => click(byTitle(r, 'Decrease Sides')), expected: { sides: 4 } },
  { name: 'Bold from a bold bottom-most text makes both plain', shapes: [['text', { bold: true }], ['text']], act: (r) => click(byTitle(r, 'Bold')), expected: { bold: false } },
  { name: 'Lowercase while Uppercase is on', shapes: [['text', { textTransform: 'uppercase' }]], act: (r) => click(byTitle(r, 'Lowercase')), expected: { textTransform: 'lowercase' } },
  { name: 'Uppercase while on switches it off', shapes: [['path-text', { textTransform: 'uppercase' }]], act: (r) => click(byTitle(r, 'Uppercase')), expected: { textTransform: 'none' } },
  { name: 'Align Center on a text and a path text', shapes: [['text'], ['path-text']], act: (r) => click(byTitle(r, 'Align Center')), expected: { horizontalAlign: 'center' } },
  { name: 'Bottom Center on path texts', shapes: [['path-text']], act: (r) => click(byTitle(r, 'Bottom Center')), expected: { horizontalAlign: 'bottom-center' } },
  { name: 'Letter Spacing down', shapes: [['text']], act: (r) => click(byTitle(r, 'Decrease Letter Spacing')), expected: { letterSpacing: -1 } },
  { name: 'Line Height down by a tenth', shapes: [['text']], act: (r) => click(byTitle(r, 'Decrease Line Height')), expected: { lineHeight: 1.1 } },
  { name: 'Align Bottom', shapes: [['text']], act: (r) => click(byTitle(r, 'Align Bottom')), expected: { verticalAlign: 'bottom' } },
  { name: 'Wrap Words', shapes: [['text']], act: (r) => click(byTitle(r, 'Wrap Words')), expected: { wrap: 'word' } },
  { name: 'Barcode font size', shapes: [['barcode'], ['barcode']], act: (r) => choose(r, 'Font Size', '14'), expected: { fontSize: 14 } },
  { name: 'Barcode font family', shapes: [['barcode']], act: (r) => choose(r, 'Font Family', 'Oswald'), expected: { fontFamily: 'Oswald' } },
  { name: 'Wave', shapes: [['path-text'], ['path-text']], act: (r) => click(byTitle(r, 'Wave')), expected: { pathStyle: 'wave' } },
  { name: 'Wave Cycles up', shapes: [['path-text', { pathStyle: 'wave' }]], act: (r) => click(byTitle(r, 'Increase Wave Cycles')), expected: { pathStyleWaveCycles: 4 } },
  { name: 'a wave offset of -60 goes up to -55', shapes: [['path-text', { pathStyle: 'wave', pathOffset: -60 }]], act: (r) => click(byTitle(r, 'Increase Path Offset')), expected: { pathOffset: -55 } },
  { name: 'a wave offset of -60 goes down to 0', shapes: [['path-text', { pathStyle: 'wave', pathOffset: -60 }]], act: (r) => click(byTitle(r, 'Decrease Path Offset')), expected: { pathOffset: 0 } },
  { name: 'a circle offset steps by 10', shapes: [['path-text', { pathOffset: -60 }]], act: (r) => click(byTitle(r, 'Decrease Path Offset')), expected: { pathOffset: -70 } },
  { name: 'Barcode format', shapes: [['barcode'], ['barcode']], act: (r) => choose(r, 'Barcode Format', 'Pharmacode'), expected: { format: 'pharmacode', text: '123456789' } },
  { name: 'Flat for EAN-13', shapes: [['barcode', { format: 'EAN13' }]], act: (r) => click(checkBox(r, 'Flat')), expected: { flat: true } },
  { name: 'Display Value off', shapes: [['barcode']], act: (r) => click(checkBox(r, 'Display Value')), expected: { displayValue: false } },
  { name: 'Value Margin up by 5', shapes: [['barcode']], act: (r) => click(byTitle(r, 'Increase Value Margin')), expected: { textMargin: 5 } },
  { name: 'Value alignment Left', shapes: [['barcode']], act: (r) => click(byTitle(r, 'Left')), expected: { textAlign: 'left' } },
  { name: 'QR level Quartile', shapes: [['qrcode'], ['qrcode']], act: (r) => click(byTitle(r, 'Quartile')), expected: { level: 'Q' } },
  { name: 'Flip Vertical', shapes: [['image']], act: (r) => click(byTitle(r, 'Flip Vertical')), expected: { verticalFlip: true, horizontalFlip: false } },
  {
    name: 'Crop on shrinks the box to the window',
    shapes: [['image', { originalWidth: 300, originalHeight: 200, cropLeft: 150, cropRight: 300, cropTop: 0, cropBottom: 100, width: 100, height: 60 }]],
    act: (r) => click(checkBox(r, 'Crop')),
    expected: { hasCrop: true, width: 50, height: 30 },
  },
  {
    name: 'Crop Left keeps the centre and the scale',
    shapes: [['image', { hasCrop: true, originalWidth: 300, originalHeight: 200, cropRight: 300, cropBottom: 200, width: 100, height: 66.67, x: 40, y: 30 }]],
    act: (r) => typeInto(byLabel(r, 'Crop Left'), '150'),
    expected: { cropLeft: 150, width: 50, x: 40, y: 30 },
  },
  {
    name: 'Rows on every selected table',
    shapes: [['table', { rows: 2, rowHeights: [20, 20], height: 40, cells: [[{ text: '' }, { text: '' }, { text: '' }], [{ text: '' }, { text: '' }, { text: '' }]] }], ['table']],
    act: (r) => typeInto(byLabel(r, 'Rows'), '4'),
    expected: { rows: 4, rowHeights: [20, 20, 20, 20], height: 80 },
  },
  { name: 'Columns from 3 to 1', shapes: [['table']], act: (r) => typeInto(byLabel(r, 'Columns'), '1'), expected: { cols: 1, colWidths: [60], width: 60 } },
  { name: 'Rows emptied gives one row', shapes: [['table']], act: (r) => typeInto(byLabel(r, 'Rows'), ''), expected: { rows: 1, rowHeights: [20], height: 20 } },
  { name: 'Distribute row heights', shapes: [['table', { rows: 2, rowHeights: [10, 30], height: 40 }]], act: (r) => click(byTitle(r, 'Distribute Row Heights Evenly')), expected: { rowHeights: [20, 20], height: 40 } },
  { name: 'Cell Padding up', shapes: [['table']], act: (r) => click(byTitle(r, 'Increase Cell Padding')), expected: { cellPadding: 3 } },
  { name: 'Default text size of tables', shapes: [['table']], act: (r) => choose(r, 'Size', '20'), expected: { fontSize: 20 } },
  { name: 'Default vertical alignment of tables', shapes: [['table']], act: (r) => click(byTitle(r, 'Align Top')), expected: { verticalAlign: 'top' } },
  {
    name: 'Bold on the picked cell',
    shapes: [['table']],
    before: ([table]) => useUiStore.getState().setSelectedTableCell({ tableId: table, row: 0, col: 1 }),
    act: (r) => click(byTitle(r, 'Bold')),
    expected: { cells: expect.arrayContaining([expect.arrayContaining([expect.objectContaining({ bold: true })])]) },
  },
];

describe('a control writes all selected shapes in one undo step', () => {
  it.each(cases.map((c) => [c.name, c] as const))('%s', (_, c) => {
    const ids = c.shapes.map(([type, props]) => addShape(type, props));
    selectOnly(...ids);
    c.before?.(ids);
    separateSteps();
    const before = deepCopy(useDesignStore.getState().shapes);
    const depth = history().past.length;
    const { container } = render(<PropertiesPanel />);
    c.act(container, ids);
    expect(history().past.length).toBe(depth + 1);
    expect(history().past.peek()).toMatchObject({ command: 'update', data: ids.map((id) => ({ id })) });
    for (const id of ids) expect(shapeOf(id)).toMatchObject(c.expected);
    act(() => history().undo());
    expect(useDesignStore.getState().shapes).toEqual(before);
  });
});

describe('controls that depend on the values shown', () => {
  it('steps Line Height by tenths from the shown value, 1.2 twice down showing 1', () => {
    const id = addShape('text');
    const { container } = render(<PropertiesPanel />);
    click(byTitle(container, 'Decrease Line Height'));
    click(byTitle(container, 'Decrease Line Height'));
    expect(shapeOf(id).lineHeight).toBe(1);
    expect(sliderValue(container, 'Line Height')).toBe('1');
  });

  it('shows the arrow size only with an arrow, and the dash size only with a dash', () => {
    addShape('line');
    const { container } = render(<PropertiesPanel />);
    expect(container.querySelector('[data-slider="Arrow Size"]')).toBeNull();
    expect(container.querySelector('[data-slider="Dash Size"]')).toBeNull();
    click(checkBox(container, 'Arrow'));
    click(checkBox(container, 'Dash'));
    expect(sliderValue(container, 'Arrow Size')).toBe('5 px');
    expect(sliderValue(container, 'Dash Size')).toBe('5 px');
  });

  it("says under the barcode's fields when it prints on one dot per module at the print dialog's resolution", () => {
    const id = addShape('barcode', { name: 'Code', width: 80, height: 40 });
    const { container } = render(<PropertiesPanel />);
    const note = () => container.querySelector('[data-testid="barcode-print-note"]')?.textContent ?? null;
    act(() => usePrintResolution.setState({ dpi: 203 }));
    expect(note()).toBe(
      'The barcode "Code" prints at 203 dpi with 1 dot per module, which many scanners cannot read: for 2 dots per module it needs a width of at least 25.28 mm.',
    );
    act(() => usePrintResolution.setState({ dpi: 300 }));
    expect(note()).toBeNull();
    act(() => usePrintResolution.setState({ dpi: 203 }));
    act(() => useDesignStore.getState().updateShapes([{ id, props: { width: 96 } }]));
    expect(note()).toBeNull();
    // An invalid value has its own box instead.
    act(() => useDesignStore.getState().updateShapes([{ id, props: { width: 80, format: 'EAN13' } }]));
    expect(note()).toBeNull();
  });

  it('judges the barcode value against the chosen format and explains the rule', () => {
    const id = addShape('barcode');
    const { container } = render(<PropertiesPanel />);
    const box = () => container.querySelector('[data-testid="barcode-invalid"]');
    expect(box()).toBeNull();
    choose(container, 'Barcode Format', 'EAN13');
    expect(box()?.textContent).toContain('Invalid EAN13');
    expect(box()?.textContent).toContain('The format requires 12 or 13 digits. The 13th digit is a checksum.');
    expect(box()?.textContent).toContain('Example: 1234567890128');
    act(() => useDesignStore.getState().updateShapes([{ id, props: { text: '123456789012' } }]));
    expect(box()).toBeNull();
    act(() => useDesignStore.getState().updateShapes([{ id, props: { format: 'pharmacode', text: '2' } }]));
    expect(box()?.textContent).toContain('Invalid Pharmacode');
    // Values the encoder would take but print otherwise than typed.
    act(() => useDesignStore.getState().updateShapes([{ id, props: { text: '12abc' } }]));
    expect(box()?.textContent).toContain('Invalid Pharmacode');
    act(() => useDesignStore.getState().updateShapes([{ id, props: { format: 'CODE128', text: 'Año' } }]));
    expect(box()?.textContent).toContain('Invalid CODE128');
    expect(box()?.textContent).toContain('The format accepts any ASCII characters.');
  });

  it('tells why a QR code cannot be made of its text, and hides the notice once it can', () => {
    const id = addShape('qrcode');
    const { container } = render(<PropertiesPanel />);
    const box = () => container.querySelector('[data-testid="qrcode-invalid"]');
    expect(box()).toBeNull();
    act(() => useDesignStore.getState().updateShapes([{ id, props: { text: 'x'.repeat(1300), level: 'H' } }]));
    expect(box()?.textContent).toContain('Invalid QR Code');
    expect(box()?.textContent).toContain('The text takes 1300 bytes; at error correction level H a QR code holds at most 1273.');
    expect(box()?.textContent).toContain('Please shorten the text or choose a lower error correction level.');
    click(byTitle(container, 'Quartile'));
    expect(box()).toBeNull();
    act(() => useDesignStore.getState().updateShapes([{ id, props: { text: '' } }]));
    expect(box()?.textContent).toContain('The QR code has no text to encode.');
  });

  it('offers Flat for EAN-13 and EAN-8 alone, and the value settings only while the value shows', () => {
    const id = addShape('barcode');
    const { container } = render(<PropertiesPanel />);
    const hasFlat = () => [...container.querySelectorAll('label')].some((l) => l.textContent === 'Flat');
    expect(hasFlat()).toBe(false);
    act(() => useDesignStore.getState().updateShapes([{ id, props: { format: 'EAN8' } }]));
    expect(hasFlat()).toBe(true);
    click(checkBox(container, 'Display Value'));
    expect(container.querySelector('[data-slider="Value Margin"]')).toBeNull();
    expect(container.querySelector('[title="Center"]')).toBeNull();
  });

  it('tells the error correction of the current level', () => {
    addShape('qrcode', { level: 'Q' });
    const { container } = render(<PropertiesPanel />);
    expect(container.textContent).toContain('Approximately 25% error correction.');
    expect(byTitle(container, 'Quartile').getAttribute('aria-pressed')).toBe('true');
  });

  it('offers the font family and size of barcodes only, a size off the list leaving the placeholder', () => {
    const bar = addShape('barcode', { fontSize: 15 });
    const { container } = render(<PropertiesPanel />);
    const sizeButton = () => [...container.querySelectorAll('div')].find((el) => el.textContent === 'Font Size' && el.children.length === 0)?.parentElement?.querySelector('button');
    expect(sizeButton()?.textContent).toBe('Select an option');
    let text = '';
    act(() => void (text = addShape('text')));
    expect(sizeButton()).toBeUndefined();
    act(() => selectOnly(text, bar));
    expect(container.querySelector('[title="Underline"]')).toBeNull();
    expect(container.querySelector('[title="Align Left"]')).toBeNull();
  });

  it('offers for a text and a path text the shared attributes, alignments, transforms and spacing only', () => {
    const ids = [addShape('text'), addShape('path-text')];
    selectOnly(...ids);
    const { container } = render(<PropertiesPanel />);
    for (const present of ['Bold', 'Italic', 'Align Left', 'Align Center', 'Align Right', 'Uppercase', 'Decrease Letter Spacing']) byTitle(container, present);
    for (const absent of ['Underline', 'Strikethrough', 'Bottom Center', 'Decrease Line Height', 'Align Top', 'No Wrap'])
      expect(container.querySelector(`[title="${absent}"]`)).toBeNull();
  });

  it('shows the picked cell its own style over the table default', () => {
    const table = addShape('table', { fontFamily: 'Oswald' });
    useUiStore.getState().setSelectedTableCell({ tableId: table, row: 0, col: 0 });
    const { container } = render(<PropertiesPanel />);
    expect(shownSections(container)).toEqual(['Basics', 'Table Structure', 'Cell (1, 1) Text Style']);
    // New cells carry the cell defaults, Arial among them, whatever the table's default.
    const fontButton = [...container.querySelectorAll('div')].find((el) => el.textContent === 'Font' && el.children.length === 0)?.parentElement?.querySelector('button');
    expect(fontButton?.textContent).toContain('Arial');
    click(byTitle(container, 'Titlecase'));
    expect(shapeOf(table).cells![0][0].textTransform).toBe('capitalize');
    click(byTitle(container, 'Titlecase'));
    expect(shapeOf(table).cells![0][0].textTransform).toBe('none');
  });

  it('restructures each of several tables from its own grid, keeping its texts, in one undo step', () => {
    const a = addShape('table', { cells: [['a1', 'a2', 'a3'], ['b1', 'b2', 'b3'], ['c1', 'c2', 'c3']].map((row) => row.map((text) => ({ text }))) });
    const b = addShape('table', { rows: 1, cols: 2, rowHeights: [30], colWidths: [50, 70], width: 120, height: 30, cells: [[{ text: 'x' }, { text: 'y' }]] });
    selectOnly(a, b);
    useUiStore.getState().setSelectedTableCell({ tableId: a, row: 0, col: 1 });
    separateSteps();
    const depth = history().past.length;
    const { container } = render(<PropertiesPanel />);
    typeInto(byLabel(container, 'Rows'), '2');
    expect(history().past.length).toBe(depth + 1);
    expect(shapeOf(a)).toMatchObject({ rows: 2, rowHeights: [20, 20], height: 40 });
    expect(shapeOf(a).cells!.map((row) => row.map((c) => c.text))).toEqual([['a1', 'a2', 'a3'], ['b1', 'b2', 'b3']]);
    expect(shapeOf(b)).toMatchObject({ rows: 2, cols: 2, rowHeights: [30, 20], height: 50 });
    expect(shapeOf(b).cells!.map((row) => row.map((c) => c.text))).toEqual([['x', 'y'], ['', '']]);
    click(byTitle(container, 'Distribute Column Widths Evenly'));
    expect(shapeOf(b).colWidths).toEqual([60, 60]);
    expect(shapeOf(a).colWidths).toEqual([60, 60, 60]);
    click(byTitle(container, 'Bold'));
    expect([shapeOf(a).cells![0][1], shapeOf(b).cells![0][1]]).toEqual([expect.objectContaining({ text: 'a2', bold: true }), expect.objectContaining({ text: 'y', bold: true })]);
  });

  it('ignores a crop handle that would make the box smaller than a shape may be', () => {
    addShape('image', { hasCrop: true, originalWidth: 300, originalHeight: 200, cropRight: 300, cropBottom: 200, width: 100, height: 66 });
    separateSteps();
    const depth = history().past.length;
    const { container } = render(<PropertiesPanel />);
    typeInto(byLabel(container, 'Crop Left'), '299');
    expect(history().past.length).toBe(depth);
  });
});
