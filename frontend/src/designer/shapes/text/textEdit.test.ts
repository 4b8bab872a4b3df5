import { describe, expect, it } from 'vitest';
import { TestDesigner } from '../../testDesigner';
import { pathTextEditHandler, textBoxEditHandler } from './textEdit';

describe('committing an in-place edit', () => {
  it('records one step that undoes the text, the box and its place to before the edit, and redoes it', () => {
    const d = new TestDesigner();
    const id = d.add('text', { x: 50, y: 30, width: 40, height: 14.4, text: 'one' });
    const before = { ...d.shape(id) };
    const onChange = textBoxEditHandler(() => d.state, before);
    onChange('one', { width: 30, height: 14.4 }, true);
    onChange('one\ntwo', { width: 30, height: 28.8 }, true);
    expect(d.pastLength).toBe(1);
    onChange('one\ntwo', { width: 30, height: 28.8 }, false);
    expect(d.pastLength).toBe(2);
    // The top-left corner stays at (30, 22.8).
    const edited = { text: 'one\ntwo', width: 30, height: 28.8, x: 45, y: expect.closeTo(37.2, 9) };
    expect(d.shape(id)).toMatchObject(edited);
    d.undo();
    expect(d.shape(id)).toMatchObject({ text: 'one', width: 40, height: 14.4, x: 50, y: 30 });
    d.redo();
    expect(d.shape(id)).toMatchObject(edited);
  });

  it('a commit without a size restores the box the running updates changed', () => {
    const d = new TestDesigner();
    const id = d.add('text', { x: 50, y: 30, width: 40, height: 14.4, text: 'one' });
    const onChange = textBoxEditHandler(() => d.state, { ...d.shape(id) });
    onChange('one more', { width: 70, height: 14.4 }, true);
    onChange('one more', null, false);
    expect(d.shape(id)).toMatchObject({ text: 'one more', width: 40, x: 50 });
    d.undo();
    expect(d.shape(id).text).toBe('one');
  });

  it('a path text changes only its text, and undo brings the text from before the edit back', () => {
    const d = new TestDesigner();
    const id = d.add('path-text', { text: 'round', width: 80, height: 80 });
    const onChange = pathTextEditHandler(() => d.state, { ...d.shape(id) });
    onChange('roun', null, true);
    onChange('rounder', { width: 5, height: 5 }, false);
    expect(d.shape(id)).toMatchObject({ text: 'rounder', width: 80, height: 80 });
    d.undo();
    expect(d.shape(id).text).toBe('round');
  });

  it('a commit that keys arriving after the click add to is still one undo step', () => {
    const d = new TestDesigner();
    const id = d.add('text', { x: 50, y: 30, width: 40, height: 14.4, text: 'x' });
    const depth = d.pastLength;
    const onChange = textBoxEditHandler(() => d.state, { ...d.shape(id) });
    onChange('TO: Alice', { width: 54, height: 14.4 }, false);
    d.advance(300);
    onChange('TO: Alice Smith', { width: 90, height: 14.4 }, false);
    expect(d.pastLength).toBe(depth + 1);
    d.undo();
    expect(d.shape(id)).toMatchObject({ text: 'x', width: 40 });
  });
});
