import { describe, expect, it } from 'vitest';
import { TestDesigner } from '../testDesigner';
import { autoSizeSelectedText, fitTextBox } from './textFit';

describe('fitting a text box to its text', () => {
  it('takes the measured size and keeps the top-left corner', () => {
    expect(fitTextBox({ x: 50, y: 20, width: 40, height: 14.4 }, { width: 60, height: 28.8 })).toEqual({
      width: 60,
      height: 28.8,
      x: 60,
      y: expect.closeTo(27.2, 9),
    });
  });

  it('leaves a box within half a pixel alone, and never goes below the minimum size', () => {
    expect(fitTextBox({ x: 0, y: 0, width: 40, height: 14.4 }, { width: 40.5, height: 13.9 })).toBeNull();
    expect(fitTextBox({ x: 10, y: 10, width: 20, height: 20 }, { width: 0, height: 1 })).toMatchObject({ width: 2.01, height: 2.01 });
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
