import { describe, expect, it } from 'vitest';
import { MAX_SHAPE_SIZE } from '../base';
import { measureDrawnShapeText, type TextLayouter } from './measureText';
import type { Shape } from '../types';
import { stubTextLayout, TestDesigner } from '../../testDesigner';
import { autoSizeSelectedText, fitTextBox, fitTextWhoseFontArrived } from './textFit';

describe('fitting a text box to its text', () => {
  it('takes the measured size and keeps the top-left corner', () => {
    expect(fitTextBox({ x: 50, y: 20, width: 40, height: 14.4 }, { width: 60, height: 28.8 })).toEqual({
      width: 60,
      height: 28.8,
      x: 60,
      y: expect.closeTo(27.2, 9),
    });
  });

  it.each([
    ['half a pixel larger than its text on both sides', { width: 40.5, height: 14.9 }, null],
    ['exactly its text', { width: 40, height: 14.4 }, null],
    ['larger than that in height', { width: 40, height: 15 }, { width: 40, height: 14.4 }],
    ['a thousandth too low', { width: 40, height: 14.399 }, { width: 40, height: 14.4 }],
    ['a thousandth too narrow', { width: 39.999, height: 14.4 }, { width: 40, height: 14.4 }],
  ])('a box %s is %s', (_case, box, fitted) => {
    const change = fitTextBox({ x: 50, y: 20, ...box }, { width: 40, height: 14.4 });
    expect(change === null ? null : { width: change.width, height: change.height }).toEqual(fitted);
  });

  it('never goes below the minimum size', () => {
    expect(fitTextBox({ x: 10, y: 10, width: 20, height: 20 }, { width: 0, height: 1 })).toMatchObject({ width: 2.01, height: 2.01 });
  });

  it('holds a text too large for any shape at the largest size, and leaves it there', () => {
    const huge = { width: 40 * MAX_SHAPE_SIZE, height: 20 };
    const change = fitTextBox({ x: 0, y: 0, width: 100, height: 20 }, huge)!;
    expect(change.width).toBe(MAX_SHAPE_SIZE);
    expect(fitTextBox({ x: Number(change.x), y: 0, width: MAX_SHAPE_SIZE, height: 20 }, huge)).toBeNull();
  });
});

/** What the stand-in canvas measures a text shape's node to. */
const measure = (shape: Shape) => measureDrawnShapeText(shape, stubTextLayout);

/** The shapes with their numbers rounded, so states are compared as they draw. */
const drawn = (d: TestDesigner) =>
  JSON.parse(JSON.stringify(d.shapes, (_key, value) => (typeof value === 'number' ? Math.round(value * 1e9) / 1e9 : value)));

describe('fitting texts again after undo, redo and loading', () => {
  it('gives back every state of a text as it was drawn, also while the text is not selected', () => {
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: measure });
    // The canvas keeps a lone selected text fitted after every change.
    const canvasFit = () => autoSizeSelectedText(d.store, (id) => measure(d.shape(id)));
    const states = [drawn(d)];
    const step = (edit: () => void) => {
      d.advance(3000);
      edit();
      canvasFit();
      states.push(drawn(d));
    };
    let text = '';
    step(() => (text = d.add('text', { width: 80, height: 10, fontSize: 10 })));
    step(() => {
      // The in-place editor records the text with its measured box, keeping the top-left corner.
      const shape = d.shape(text);
      const size = measure({ ...shape, text: 'Hello short' });
      const left = shape.x - shape.width / 2;
      const top = shape.y - shape.height / 2;
      d.update(text, { text: 'Hello short', ...size, x: left + size.width / 2, y: top + size.height / 2 });
    });
    step(() => d.update(text, { bold: true }));
    step(() => d.update(text, { x: d.shape(text).x - 30, y: d.shape(text).y + 20 }));
    step(() => d.update(text, { fontSize: 16 }));
    step(() => d.add('rectangle'));
    expect(d.shape(text)).toMatchObject({ text: 'Hello short', bold: true, fontSize: 16, width: 16 * 0.6 * 11 });

    for (let k = states.length - 2; k >= 0; k--) {
      d.undo();
      expect(drawn(d), `undo to state ${k}`).toEqual(states[k]);
    }
    for (let k = 1; k < states.length; k++) {
      d.redo();
      d.state.clearSelection();
      expect(drawn(d), `redo to state ${k}`).toEqual(states[k]);
    }
  });

  it('fits only the texts that the undone step touched, unrecorded', () => {
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: measure });
    // Loaded as it is: a box that does not fit its text is fitted on load, the rest keeps its box.
    d.state.loadDesign([
      { id: 'a', type: 'text', text: 'abcd', x: 50, y: 50, width: 24, height: 14.4 },
      { id: 'b', type: 'text', text: 'abcdefgh', x: 50, y: 80, width: 10, height: 14.4 },
      { id: 'c', type: 'rectangle', x: 10, y: 10, width: 5, height: 5 },
    ]);
    expect(d.shape('a')).toMatchObject({ width: 24, x: 50 });
    expect(d.shape('b')).toMatchObject({ width: 48, x: 69 });
    expect(d.pastLength).toBe(0);

    // An unfitted text (its box written with its text) that the undone step does not touch keeps its box.
    d.update('a', { text: 'abcdefghijkl', width: 24 });
    d.update('c', { x: 20 });
    d.undo();
    expect(d.shape('a').width).toBe(24);
    d.undo();
    expect(d.shape('a')).toMatchObject({ text: 'abcd', width: 24, x: 50 });
    expect(d.pastLength).toBe(0);
    expect(d.state.history.canRedo()).toBe(true);
  });

  it('leaves a text whose font cannot be measured yet as it is', () => {
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: () => null });
    d.state.loadDesign([{ id: 'a', type: 'text', text: 'abcdefgh', x: 50, y: 50, width: 10, height: 14.4 }]);
    expect(d.shape('a')).toMatchObject({ width: 10, x: 50 });
  });
});

describe('fitting a text with the edit that changes what it needs', () => {
  // The stand-in layout, with a narrower family and the letter spacing counted, so every field tells.
  const styledLayout: TextLayouter = (text, style, wrapWidth) => {
    const lines = stubTextLayout(text, style, wrapWidth);
    const perChar = (style.fontFamily === 'Oswald' ? 0.8 : 1) * (lines.widestLine / Math.max(1, text.length)) + (style.letterSpacing ?? 0);
    return { ...lines, widestLine: wrapWidth === null ? perChar * Math.max(...text.split('\n').map((l) => l.length)) : lines.widestLine };
  };
  const measure = (shape: Shape) => measureDrawnShapeText(shape, styledLayout);
  // However the edit ends, and whatever is selected then: the box is fitted in the write itself.
  // Each text starts fitted, as the canvas keeps it.
  const plain = { text: 'Please enter text here', x: 80, y: 40, width: 132, height: 14.4, fontSize: 12 };
  it.each([
    ['font size', plain, { fontSize: 24 }],
    ['text', plain, { text: 'Please enter text here, longer' }],
    ['font family', plain, { fontFamily: 'Oswald' }],
    ['bold', plain, { bold: true }],
    ['italic', plain, { italic: true, fontSize: 20 }],
    ['letter spacing', plain, { letterSpacing: 4 }],
    ['line height', plain, { lineHeight: 2 }],
    ['case transform', plain, { textTransform: 'uppercase', text: 'Hello\nWorld' }],
    // Three lines of 60 pixels unwrapped into one.
    ['wrapping', { ...plain, wrap: 'word', width: 60, height: 43.2 }, { wrap: 'none' }],
  ] as const)('a write of the %s fits the box, keeping its corner, in the same undo step', (_name, start, props) => {
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: measure });
    const id = d.add('text', start);
    const before = d.snapshot();
    const corner = [start.x - start.width / 2, start.y - start.height / 2];
    d.state.clearSelection();
    d.advance(3000).update(id, props);
    const shape = d.shape(id);
    const fitted = measure(shape);
    expect([shape.width, shape.height]).toEqual([fitted.width, fitted.height]);
    expect([shape.width, shape.height]).not.toEqual([start.width, start.height]);
    expect(shape.x - shape.width / 2).toBeCloseTo(corner[0]!, 9);
    expect(shape.y - shape.height / 2).toBeCloseTo(corner[1]!, 9);
    expect(d.pastLength).toBe(2);
    d.undo();
    expect(d.snapshot()).toEqual(before);
  });

  it('merges the writes of one field typed in bursts into one step, back to the box before the first', () => {
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: measure });
    const id = d.add('text', { text: 'abc', x: 80, y: 40, width: 18, height: 14.4, fontSize: 12 });
    const before = d.snapshot();
    d.advance(3000).update(id, { fontSize: 2 });
    d.advance(300).update(id, { fontSize: 24 });
    expect(d.shape(id)).toMatchObject({ fontSize: 24, width: 36, height: expect.closeTo(28.8, 9) });
    expect(d.pastLength).toBe(2);
    d.undo();
    expect(d.snapshot()).toEqual(before);
  });

  it('leaves a box written with the text, any other shape, and a text it cannot measure as written', () => {
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: measure });
    const text = d.add('text', { text: 'abc', width: 18, height: 12 });
    const path = d.add('path-text', { text: 'abc', width: 60, height: 60 });
    d.update(text, { text: 'abcdef', width: 18, height: 12 });
    d.update(path, { fontSize: 30 });
    expect(d.shape(text)).toMatchObject({ width: 18, height: 12 });
    expect(d.shape(path)).toMatchObject({ width: 60, height: 60 });
    const unmeasured = new TestDesigner({ width: 200, height: 100 }, { measureText: () => null });
    const id = unmeasured.add('text', { text: 'abc', width: 18, height: 12 });
    unmeasured.update(id, { fontSize: 40 });
    expect(unmeasured.shape(id)).toMatchObject({ width: 18, height: 12 });
  });
});

describe('fitting a text once its font has arrived', () => {
  it('fits the text written while its font was on the way, unrecorded, selected or not; undo gives the text before back fitted', () => {
    let arrived = false;
    const d = new TestDesigner({ width: 200, height: 100 }, { measureText: (shape) => (arrived || shape.fontFamily !== 'Oswald' ? measure(shape) : null) });
    const id = d.add('text', { text: 'abc', x: 80, y: 40, width: 18, height: 14.4, fontSize: 12 });
    d.state.clearSelection();
    d.advance(3000).update(id, { fontFamily: 'Oswald', fontSize: 24 });
    // Not measured: the box is the one before.
    expect(d.shape(id)).toMatchObject({ width: 18, height: 14.4 });
    arrived = true;
    fitTextWhoseFontArrived(d.store, id, measure);
    expect(d.shape(id)).toMatchObject({ width: 36, height: expect.closeTo(28.8, 9) });
    expect(d.pastLength).toBe(2);
    d.undo();
    expect(d.shape(id)).toMatchObject({ fontFamily: 'Arial', fontSize: 12, width: 18, height: 14.4 });
  });
});

describe('keeping a lone selected text fitted', () => {
  it('refits without an undo record, so undo still removes the added text', () => {
    const d = new TestDesigner();
    const id = d.add('text', { x: 100, y: 50, width: 50, height: 50 });
    autoSizeSelectedText(d.store, () => ({ width: 120, height: 14.4 }));
    expect(d.shape(id)).toMatchObject({ width: 120, height: 14.4, x: 135, y: expect.closeTo(32.2, 9) });
    expect(d.pastLength).toBe(1);
    d.undo();
    expect(d.shapes).toEqual([]);
  });

  it('never pushes the real steps out of a full history', () => {
    const d = new TestDesigner();
    const id = d.add('text');
    for (let i = 0; i < 120; i++) {
      d.advance(3000).update(id, { x: i });
      autoSizeSelectedText(d.store, () => ({ width: 60 + (i % 2) * 10, height: 14.4 }));
    }
    const updates = d.state.history.past.entries.filter((r) => r.command === 'update');
    expect(updates).toHaveLength(100);
    expect(updates.every((r) => r.data.every((e) => Object.keys(e.update).join() === 'x'))).toBe(true);
  });

  it('does nothing unless exactly one text is selected and measured', () => {
    const d = new TestDesigner();
    const text = d.add('text', { width: 50, height: 50 });
    const rect = d.add('rectangle');
    const measure = () => ({ width: 99, height: 99 });
    d.select(text, rect);
    autoSizeSelectedText(d.store, measure);
    d.select(rect);
    autoSizeSelectedText(d.store, measure);
    d.select(text);
    autoSizeSelectedText(d.store, () => null);
    autoSizeSelectedText(d.store, () => {
      throw new Error('no canvas');
    });
    expect(d.shape(text)).toMatchObject({ width: 50, height: 50 });
  });
});
