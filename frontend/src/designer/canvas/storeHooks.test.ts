import { act, createElement } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '../../kit/testing';
import { useDesignStore } from '../designStore';
import { addShape, resetStores } from '../panels/panelTesting';
import type { ShapeChanges } from '../shapes/types';
import { GestureFrames, gestureMoves, sameButPlace } from './gestureFrames';
import { shapeById } from './renderers';
import { idsEnteringOrLeaving, useHeldDuringGestures } from './storeHooks';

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

describe('a value held while a gesture moves the nodes itself', () => {
  beforeEach(() => resetStores());
  afterEach(cleanup);

  /** Shows a shape's x and fill as the hook hands them on, held while a gesture moves its node. */
  function Probe({ id }: { id: string }) {
    const shape = useHeldDuringGestures(
      (state) => shapeById(state.shapes, id),
      (held, next) => held !== undefined && next !== undefined && gestureMoves(id) && sameButPlace(held, next),
    );
    return createElement('span', { 'data-probe': id }, `${shape?.x} ${shape?.fill}`);
  }
  const shown = (container: Element, id: string) => container.querySelector(`[data-probe="${id}"]`)?.textContent;
  const move = (id: string, props: ShapeChanges) => act(() => useDesignStore.getState().updateShapes([{ id, props }]));

  it('keeps a record that only lies elsewhere, follows other changes, and takes the store up again when the gesture ends', async () => {
    const moved = addShape('rectangle', { x: 10, fill: '#ffffff' });
    const other = addShape('rectangle', { x: 50, fill: '#ffffff' });
    const { container } = render(createElement('div', null, createElement(Probe, { id: moved }), createElement(Probe, { id: other })));
    const drag = new GestureFrames(() => 1, () => undefined, () => undefined);
    drag.start([moved]);
    move(moved, { x: 20 });
    move(other, { x: 60 });
    expect([shown(container, moved), shown(container, other)]).toEqual(['10 #ffffff', '60 #ffffff']);
    move(moved, { fill: '#000000' });
    expect(shown(container, moved)).toBe('20 #000000');
    move(moved, { x: 30 });
    expect(shown(container, moved)).toBe('20 #000000');
    // The end writes nothing more: the last frame wrote where the drag left the shape.
    await act(async () => {
      drag.stop();
      await Promise.resolve();
    });
    expect(shown(container, moved)).toBe('30 #000000');
  });
});
