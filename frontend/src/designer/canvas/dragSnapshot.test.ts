import { describe, expect, it } from 'vitest';
import { stillShapesChanged } from './dragSnapshot';

describe('when the still pictures of a drag are out of date', () => {
  const a = { id: 'a' };
  const b = { id: 'b' };
  const c = { id: 'c' };
  const moving = new Set(['b']);
  it.each([
    ['the same list', [a, b, c], null, false],
    ['only a moving shape changed', [a, b, c], [a, { id: 'b' }, c], false],
    ['a still shape changed', [a, b, c], [{ id: 'a' }, b, c], true],
    ['a shape was added', [a, b, c], [a, b, c, { id: 'd' }], true],
    ['two shapes changed places', [a, b, c], [a, c, b], true],
  ])('%s: %s', (_, before, after, changed) => {
    expect(stillShapesChanged(before, after ?? before, moving)).toBe(changed);
  });
});
