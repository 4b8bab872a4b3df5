import { act, createElement, useCallback } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '../../kit/testing';
import { useDesignStore } from '../designStore';
import { addShape, resetStores } from '../storeTesting';
import type { ShapeChanges } from '../shapes/types';
import { GestureFrames, gestureMoves, sameButPlace } from './gestureFrames';
import { shapeById } from '../shapeIndex';
import { idsEnteringOrLeaving, selectSelectedRecords, subscribeToShape, useCanvasScale, useHeldDuringGestures, useIsSelected } from './storeHooks';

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

describe('following the record of one shape', () => {
  beforeEach(() => resetStores());
  afterEach(cleanup);

  const renders = new Map<string, number>();
  /** Shows a shape's x and fill, following only its own record, and counts its renders. */
  function Probe({ id }: { id: string }) {
    const subscribe = useCallback((listener: () => void) => subscribeToShape(id, listener), [id]);
    const shape = useHeldDuringGestures((state) => shapeById(state.shapes, id), () => false, subscribe);
    renders.set(id, (renders.get(id) ?? 0) + 1);
    return createElement('span', { 'data-probe': id }, shape ? `${shape.x} ${shape.fill}` : 'none');
  }

  it('hears of every change of its record, through reordering, deleting and undoing, and not of the others', () => {
    const [a, b, c] = [10, 20, 30].map((x) => addShape('rectangle', { x, fill: '#ffffff' }));
    renders.clear();
    const { container } = render(createElement('div', null, ...[a, b, c].map((id) => createElement(Probe, { id }))));
    const shown = () => [a, b, c].map((id) => container.querySelector(`[data-probe="${id}"]`)?.textContent);
    const rendered = () => [a, b, c].map((id) => renders.get(id));
    const d = () => useDesignStore.getState();
    const steps: [string, () => void, (string | undefined)[], number[]][] = [
      ['mounted', () => undefined, ['10 #ffffff', '20 #ffffff', '30 #ffffff'], [1, 1, 1]],
      ['another record changed', () => d().updateShapes([{ id: b, props: { fill: '#000000' } }]), ['10 #ffffff', '20 #000000', '30 #ffffff'], [1, 2, 1]],
      ['its own record changed', () => d().updateShapes([{ id: a, props: { x: 15 } }]), ['15 #ffffff', '20 #000000', '30 #ffffff'], [2, 2, 1]],
      ['the drawing order changed', () => d().moveShapesToLayer([c], 0), ['15 #ffffff', '20 #000000', '30 #ffffff'], [2, 2, 1]],
      ['changed after the reordering', () => d().updateShapes([{ id: c, props: { x: 35 } }]), ['15 #ffffff', '20 #000000', '35 #ffffff'], [2, 2, 2]],
      ['deleted', () => d().deleteShapes([c]), ['15 #ffffff', '20 #000000', 'none'], [2, 2, 3]],
      ['brought back by undo', () => d().history.undo(), ['15 #ffffff', '20 #000000', '35 #ffffff'], [2, 2, 4]],
      ['replaced by as many others', () => d().loadDesign(d().shapes.map((shape, i) => ({ ...shape, id: `other-${i}` }))), ['none', 'none', 'none'], [3, 3, 5]],
    ];
    for (const [step, change, texts, counts] of steps) {
      act(change);
      expect([step, shown(), rendered()]).toEqual([step, texts, counts]);
    }
  });
});

describe('whether a shape is selected, and the zoom, as the drawing of each shape follows them', () => {
  beforeEach(() => resetStores());
  afterEach(cleanup);

  const renders = new Map<string, number>();
  function Probe({ id }: { id: string }) {
    const selected = useIsSelected(id);
    const scale = useCanvasScale();
    renders.set(id, (renders.get(id) ?? 0) + 1);
    return createElement('span', { 'data-probe': id }, `${selected ? 'selected' : '-'} ${scale}`);
  }

  it('draws a shape again when it comes into the selection or leaves it, or the zoom changes, and only then', () => {
    const [a, b, c] = [10, 20, 30].map((x) => addShape('rectangle', { x }));
    act(() => useDesignStore.getState().clearSelection());
    renders.clear();
    const { container } = render(createElement('div', null, ...[a, b, c].map((id) => createElement(Probe, { id }))));
    const shown = () => [a, b, c].map((id) => container.querySelector(`[data-probe="${id}"]`)?.textContent);
    const rendered = () => [a, b, c].map((id) => renders.get(id));
    const d = () => useDesignStore.getState();
    const steps: [string, () => void, (string | undefined)[], number[]][] = [
      ['mounted', () => undefined, ['- 1', '- 1', '- 1'], [1, 1, 1]],
      ['one selected', () => d().selectShape(b), ['- 1', 'selected 1', '- 1'], [1, 2, 1]],
      ['another added to the selection', () => d().selectShape(c, true), ['- 1', 'selected 1', 'selected 1'], [1, 2, 2]],
      ['the selected shapes moved', () => d().updateShapes([{ id: b, props: { x: 25 } }, { id: c, props: { x: 35 } }]), ['- 1', 'selected 1', 'selected 1'], [1, 2, 2]],
      ['the selection replaced', () => d().selectShape(a), ['selected 1', '- 1', '- 1'], [2, 3, 3]],
      ['zoomed', () => d().setCanvasScale(2), ['selected 2', '- 2', '- 2'], [3, 4, 4]],
      ['the selection cleared', () => d().clearSelection(), ['- 2', '- 2', '- 2'], [4, 4, 4]],
    ];
    for (const [step, change, texts, counts] of steps) {
      act(change);
      expect([step, shown(), rendered()]).toEqual([step, texts, counts]);
    }
  });
});

describe('the selected records, as one list for as long as they stay', () => {
  beforeEach(() => resetStores());

  it('answers a new list when a selected record, the selection or the drawing order changes, and only then', () => {
    const [a, b, c] = [10, 20, 30].map((x) => addShape('rectangle', { x }));
    const select = selectSelectedRecords();
    const d = () => useDesignStore.getState();
    act(() => d().selectShape(c));
    act(() => d().selectShape(a, true));
    let last = select(d());
    const steps: [string, () => void, boolean, number[]][] = [
      ['nothing changed', () => undefined, false, [10, 30]],
      ['an unselected shape changed', () => d().updateShapes([{ id: b, props: { x: 25 } }]), false, [10, 30]],
      ['a selected shape changed', () => d().updateShapes([{ id: c, props: { x: 35 } }]), true, [10, 35]],
      ['the selected shapes swapped in the drawing order', () => d().moveShapesToLayer([c], 0), true, [35, 10]],
      [
        'another shape selected and let go again',
        () => {
          d().selectShape(b, true);
          d().selectShape(b, true);
        },
        false,
        [35, 10],
      ],
      ['one shape left the selection', () => d().selectShape(a, true), true, [35]],
    ];
    for (const [step, change, renewed, xs] of steps) {
      act(change);
      const records = select(d());
      expect([step, records !== last, records.map((shape) => shape.x)]).toEqual([step, renewed, xs]);
      last = records;
    }
  });
});
