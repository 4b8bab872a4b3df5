import { describe, expect, it } from 'vitest';
import { idsEnteringOrLeaving } from './storeHooks';

describe('how many ids enter or leave the canvas in one change', () => {
  it.each([
    ['the same ids', ['a', 'b', 'c'], ['a', 'b', 'c'], 0],
    ['the same ids in another order', ['a', 'b', 'c'], ['c', 'a', 'b'], 0],
    ['one added', ['a', 'b'], ['a', 'b', 'c'], 1],
    ['one removed', ['a', 'b', 'c'], ['a', 'c'], 1],
    ['a design replaced by another', ['a', 'b'], ['x', 'y', 'z'], 5],
    ['a design loaded into an empty canvas', [], ['x', 'y'], 2],
  ])('%s', (_, before, after, count) => {
    expect(idsEnteringOrLeaving(before, after)).toBe(count);
  });
});
