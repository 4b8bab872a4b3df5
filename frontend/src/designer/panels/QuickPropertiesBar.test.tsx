import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { blur, cleanup, click, key, render, typeInto } from '../../kit/testing';
import { deepCopy } from '../copy';
import { useDesignStore } from '../designStore';
import { getGroupBounds } from '../geometry/groupBounds';
import { PIXELS_PER_MM } from '../labelParameters';
import type { ShapeProps, ShapeType } from '../shapes/types';
import { addShape, byLabel, byTitle, history, resetStores, selectOnly, separateSteps, shapeOf } from './panelTesting';
import { QuickPropertiesBar } from './QuickPropertiesBar';

/** Animation frames come when a test runs them. */
let frames: Array<() => void> = [];
beforeEach(() => {
  resetStores();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  frames = [];
  vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(() => callback(0)));
  vi.spyOn(window, 'cancelAnimationFrame').mockImplementation((handle) => {
    frames[handle - 1] = () => undefined;
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

/** Typing rests, and the frame after that comes. */
function typingPause(): void {
  act(() => {
    vi.advanceTimersByTime(150);
  });
  const due = frames;
  frames = [];
  act(() => due.forEach((run) => run()));
}

/** Types into a field and goes on to the next thing, as a user does. */
function typeAndLeave(field: HTMLInputElement, text: string): void {
  typeInto(field, text);
  blur(field);
}

const canvas = () => useDesignStore.getState().canvasSizePixels;
const bar = () => render(<QuickPropertiesBar canvasSizePixels={canvas()} />);
const items = (root: ParentNode) => [...root.querySelectorAll<HTMLElement>('[data-quick]')].map((el) => el.dataset.quick);
const chip = (root: ParentNode) => root.querySelector('[data-quick="type"]')?.textContent;

function selectionOf(specs: ReadonlyArray<[ShapeType, ShapeProps?]>): string[] {
  const ids = specs.map(([type, props]) => addShape(type, props));
  selectOnly(...ids);
  return ids;
}

describe('what the bar offers', () => {
  it('is not there while nothing is selected', () => {
    expect(bar().container.querySelector('[data-testid="quick-properties-bar"]')).toBeNull();
  });

  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps?]>, string, string[]]>([
    ['one rectangle', [['rectangle']], 'Rectangle', ['type', 'fill', 'stroke', 'align']],
    ['two rectangles', [['rectangle'], ['rectangle']], 'Rectangles', ['type', 'fill', 'stroke', 'align']],
    ['a text and a rectangle', [['text'], ['rectangle']], 'Objects', ['type', 'fill', 'align']],
    ['texts', [['text'], ['path-text']], 'Objects', ['type', 'fill', 'font', 'align']],
    ['only barcodes', [['barcode'], ['barcode']], 'Barcodes', ['type', 'fill', 'stroke', 'value', 'align']],
    ['a barcode and a QR code', [['barcode'], ['qrcode']], 'Objects', ['type', 'fill', 'stroke', 'value', 'align']],
    ['a text and a barcode', [['text'], ['barcode']], 'Objects', ['type', 'fill', 'font', 'align']],
    ['a line', [['line']], 'Line', ['type', 'stroke', 'align']],
  ])('%s', (_, specs, typeName, expected) => {
    selectionOf(specs);
    const { container } = bar();
    expect(chip(container)).toBe(typeName);
    expect(items(container)).toEqual(expected);
  });

  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps?]>, boolean]>([
    ['only barcodes', [['barcode'], ['barcode']], false],
    ['a rectangle and an image', [['rectangle'], ['image']], true],
    ['only images', [['image']], false],
  ])('offers the stroke width for %s: %s', (_, specs, shown) => {
    selectionOf(specs);
    const { container } = bar();
    expect(container.querySelector('[aria-label="Stroke Width"]') !== null).toBe(shown);
  });

  it('hides Remove Fill Color when the bottom-most shape has no fill, whatever the others have', () => {
    selectionOf([['rectangle', { fill: 'transparent' }], ['rectangle', { fill: '#ff0000' }]]);
    expect(bar().container.querySelector('[title="Remove Fill Color"]')).toBeNull();
  });

  it('names the value field after the type and marks an empty or refused value', () => {
    const [code] = selectionOf([['barcode', { format: 'EAN13', text: '123' }]]);
    const { container } = bar();
    const field = () => byLabel(container, 'Value');
    expect(field().placeholder).toBe('Barcode Value');
    expect(field().getAttribute('aria-invalid')).toBe('true');
    // Light red over the sheet's white for form fields, which only an important declaration overrides.
    expect(field().style.getPropertyPriority('background-color')).toBe('important');
    typeAndLeave(field(), '123456789012');
    expect(shapeOf(code).text).toBe('123456789012');
    expect(field().getAttribute('aria-invalid')).toBe('false');
    expect(field().style.getPropertyValue('background-color')).toBe('');
    act(() => selectOnly(code, addShape('qrcode', { text: 'x' })));
    expect(field().placeholder).toBe('Value');
    typeAndLeave(field(), 'not digits');
    expect(field().getAttribute('aria-invalid')).toBe('false');
    typeAndLeave(field(), '');
    expect(field().getAttribute('aria-invalid')).toBe('true');
  });

  it.each<[string, ReadonlyArray<[ShapeType, ShapeProps?]>, boolean]>([
    ['a pharmacode with letters after its number', [['barcode', { format: 'pharmacode', text: '12abc' }]], true],
    ['a CODE128 value with a letter outside ASCII', [['barcode', { format: 'CODE128', text: 'Ñ-1' }]], true],
    ['a QR text too long for level H', [['qrcode', { text: 'x'.repeat(1274), level: 'H' }]], true],
    ['the same text at level L', [['qrcode', { text: 'x'.repeat(1274), level: 'L' }]], false],
    ['a barcode and a QR code with a text too long for it, only red while empty', [['barcode'], ['qrcode', { text: 'x'.repeat(3000) }]], false],
  ])('marks the value of %s: %s', (_, specs, invalid) => {
    selectionOf(specs);
    expect(byLabel(bar().container, 'Value').getAttribute('aria-invalid')).toBe(String(invalid));
  });
});

describe('edits', () => {
  it('writes fill and its removal to every selected shape, each one undo step', () => {
    const ids = selectionOf([['rectangle', { fill: '#00ff00' }], ['image']]);
    separateSteps();
    const { container } = bar();
    click(byTitle(container, 'Remove Fill Color'));
    expect(ids.map((id) => shapeOf(id).fill)).toEqual(['transparent', 'transparent']);
    expect(history().past.peek()).toMatchObject({ command: 'update', data: ids.map((id) => ({ id })) });
  });

  it('sets the stroke width to 0 for an emptied field, and a table stops at 1', () => {
    const [rect] = selectionOf([['rectangle', { strokeWidth: 3 }]]);
    const { container, unmount } = bar();
    typeAndLeave(byLabel(container, 'Stroke Width'), '');
    expect(shapeOf(rect).strokeWidth).toBe(0);
    unmount();
    const [table] = selectionOf([['table']]);
    const view = bar();
    const down = byLabel(view.container, 'Stroke Width').parentElement!.querySelector<HTMLElement>('[aria-label="Decrease value"]')!;
    click(down);
    typingPause();
    expect(shapeOf(table).strokeWidth).toBe(1);
  });

  it('stores only sizes and widths that the design keeps when it is saved and opened again', () => {
    const [text] = selectionOf([['text', { fontSize: 14 }]]);
    const view = bar();
    const stored: number[] = [];
    for (const typed of ['-3', '99999', '0.2']) {
      typeAndLeave(byLabel(view.container, 'Font Size'), typed);
      stored.push(shapeOf(text).fontSize!);
    }
    expect(stored).toEqual([1, 1000, 1]);
    view.unmount();
    const [rect] = selectionOf([['rectangle', { strokeWidth: 3 }]]);
    const { container } = bar();
    typeAndLeave(byLabel(container, 'Stroke Width'), '-4');
    expect(shapeOf(rect).strokeWidth).toBe(0);
    typeAndLeave(byLabel(container, 'Stroke Width'), '500');
    expect(shapeOf(rect).strokeWidth).toBe(30);
    const design = deepCopy(useDesignStore.getState().shapes);
    useDesignStore.getState().loadDesign(deepCopy(design));
    expect(useDesignStore.getState().shapes).toStrictEqual(design);
  });

  it('leaves the font size alone for an emptied field and writes every typed family as it stands', () => {
    const ids = selectionOf([['text', { fontSize: 14 }], ['path-text']]);
    const { container } = bar();
    typeAndLeave(byLabel(container, 'Font Size'), '');
    expect(shapeOf(ids[0]).fontSize).toBe(14);
    typeAndLeave(byLabel(container, 'Font Size'), '22');
    expect(ids.map((id) => shapeOf(id).fontSize)).toEqual([22, 22]);
    typeAndLeave(byLabel(container, 'Font Family'), 'Nowhere Sans');
    expect(ids.map((id) => shapeOf(id).fontFamily)).toEqual(['Nowhere Sans', 'Nowhere Sans']);
  });

  it('keeps every key of a field and writes the latest text once, when typing pauses, as one step', () => {
    const [qr] = selectionOf([['qrcode', { text: 'x' }]]);
    separateSteps();
    const depth = history().past.length;
    const { container } = bar();
    const field = () => byLabel(container, 'Value');
    const url = 'https://quorix.test/orders/2024/0017';
    for (let i = 1; i <= url.length; i++) {
      typeInto(field(), url.slice(0, i));
      act(() => {
        vi.advanceTimersByTime(30);
      });
    }
    expect(shapeOf(qr).text).toBe('x');
    expect(field().value).toBe(url);
    typingPause();
    expect(shapeOf(qr).text).toBe(url);
    expect(history().past.length).toBe(depth + 1);
    expect(field().value).toBe(url);
  });

  it.each([
    ['leaving the field', (field: HTMLInputElement) => blur(field)],
    ['Enter', (field: HTMLInputElement) => key('Enter', {}, field)],
  ])('writes at once on %s, to the shapes selected while it was typed', (_how, leave) => {
    const [first, second] = selectionOf([['barcode', { text: '1' }], ['barcode', { text: '2' }]]);
    const { container } = bar();
    act(() => selectOnly(first));
    typeInto(byLabel(container, 'Value'), '4006381333931');
    act(() => selectOnly(second));
    leave(byLabel(container, 'Value'));
    expect([shapeOf(first).text, shapeOf(second).text]).toEqual(['4006381333931', '2']);
    typingPause();
    expect(shapeOf(second).text).toBe('2');
  });

  it('keeps the keys typed before the click that cleared the selection and took the field away, which came after it', () => {
    const [qr] = selectionOf([['qrcode', { text: 'x' }]]);
    const { container } = bar();
    const field = byLabel(container, 'Value');
    act(() => field.focus());
    typeInto(field, 'https://quorix.test/track?id=A-20');
    const stamped = (event: Event, at: number) => (Object.defineProperty(event, 'timeStamp', { value: at }), event);
    // The press on the empty canvas clears the selection while it is handled; the field goes with it.
    act(() => {
      window.dispatchEvent(stamped(new Event('pointerdown'), 10_000));
      useDesignStore.getState().clearSelection();
    });
    expect(container.querySelector('[aria-label="Value"]')).toBeNull();
    for (const [i, k] of [...'931'].entries()) document.body.dispatchEvent(stamped(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }), 9_900 + i));
    act(() => frames.splice(0).forEach((run) => run()));
    expect(shapeOf(qr).text).toBe('https://quorix.test/track?id=A-20931');
  });

  it('shows a family picked from its list in place of what was being typed', () => {
    const [text] = selectionOf([['text']]);
    const { container } = bar();
    const family = () => byLabel(container, 'Font Family');
    typeInto(family(), 'Osw');
    click(container.querySelector<HTMLElement>('button[title="Font Family"]')!);
    click([...container.querySelectorAll('li')].find((li) => li.textContent === 'Manrope')!);
    typingPause();
    expect(shapeOf(text).fontFamily).toBe('Manrope');
    expect(family().value).toBe('Manrope');
  });

  it('picks from the font lists, one open at a time, closed by a click elsewhere', () => {
    const [text] = selectionOf([['text']]);
    const { container } = bar();
    const toggle = (title: string) => container.querySelector<HTMLElement>(`button[title="${title}"]`)!;
    const list = () => container.querySelector('[role="listbox"]');
    click(toggle('Font Family'));
    expect(list()?.textContent).toContain('Oswald');
    click(toggle('Font Size'));
    expect([...list()!.querySelectorAll('li')].map((li) => li.textContent)).toContain('48');
    expect(container.querySelectorAll('[role="listbox"]')).toHaveLength(1);
    click(document.body);
    expect(list()).toBeNull();
    click(toggle('Font Family'));
    click([...list()!.querySelectorAll('li')].find((li) => li.textContent === 'Oswald')!);
    expect(shapeOf(text).fontFamily).toBe('Oswald');
    expect(list()).toBeNull();
  });
});

describe('alignment', () => {
  const leftEdge = (id: string) => getGroupBounds([shapeOf(id)]).left;

  it.each([
    [2, 2 * PIXELS_PER_MM],
    [0, 0],
  ])('puts one shape inside a margin of %i mm', (marginMm, edge) => {
    resetStores({ marginMm });
    const [id] = selectionOf([['rectangle', { x: 100, width: 30, rotation: 0 }]]);
    const { container } = bar();
    click(byTitle(container, 'Align Left'));
    expect(leftEdge(id)).toBeCloseTo(edge, 6);
  });

  it('aligns a rotated shape by its rotated box, not by its width', () => {
    const [id] = selectionOf([['rectangle', { x: 100, y: 50, width: 40, height: 20, rotation: 45 }]]);
    const { container } = bar();
    click(byTitle(container, 'Align Right'));
    const box = getGroupBounds([shapeOf(id)]);
    expect(box.right).toBeCloseTo(canvas().width, 6);
    expect(shapeOf(id).x).toBeCloseTo(canvas().width - (60 * Math.SQRT1_2) / 2, 6);
  });

  it.each([
    ['Align Left', (b: ReturnType<typeof getGroupBounds>, g: ReturnType<typeof getGroupBounds>) => expect(b.left).toBeCloseTo(g.left, 9)],
    ['Align Center', (b: ReturnType<typeof getGroupBounds>, g: ReturnType<typeof getGroupBounds>) => expect(b.left + b.width / 2).toBeCloseTo(g.left + g.width / 2, 9)],
    ['Align Bottom', (b: ReturnType<typeof getGroupBounds>, g: ReturnType<typeof getGroupBounds>) => expect(b.bottom).toBeCloseTo(g.bottom, 9)],
    ['Align Middle', (b: ReturnType<typeof getGroupBounds>, g: ReturnType<typeof getGroupBounds>) => expect(b.top + b.height / 2).toBeCloseTo(g.top + g.height / 2, 9)],
  ])('%s lines several shapes up on the group box taken before any moves, in one undo step', (title, check) => {
    const ids = selectionOf([
      ['rectangle', { x: 40, y: 30, width: 20, height: 10 }],
      ['circle', { x: 120, y: 70, width: 30, height: 30 }],
      ['line', { x: 80, y: 90, width: 50, strokeWidth: 4, rotation: 30 }],
    ]);
    const group = getGroupBounds(ids.map(shapeOf));
    separateSteps();
    const before = deepCopy(useDesignStore.getState().shapes);
    const depth = history().past.length;
    const { container } = bar();
    click(byTitle(container, title));
    for (const id of ids) check(getGroupBounds([shapeOf(id)]), group);
    expect(history().past.length).toBe(depth + 1);
    act(() => history().undo());
    expect(useDesignStore.getState().shapes).toEqual(before);
  });
});
