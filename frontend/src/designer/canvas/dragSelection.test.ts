import { describe, expect, it } from 'vitest';
import { TestDesigner } from '../testDesigner';
import { SelectionDrag, type DragNode } from './dragSelection';
import type { Guides } from './snapping';

/** The batch the host runs node changes in, and every node write made outside of one. */
const batching = { depth: 0, batches: 0, unbatched: 0 };

class FakeNode implements DragNode {
  constructor(public px: number, public py: number) {}
  x() {
    return this.px;
  }
  y() {
    return this.py;
  }
  position(p: { x: number; y: number }) {
    if (batching.depth === 0) batching.unbatched += 1;
    this.px = p.x;
    this.py = p.y;
  }
}

/** A canvas of 226.77 x 113.39 px with a node per visible shape and a pointer the test moves. */
function setup() {
  const d = new TestDesigner({ width: 226.77168, height: 113.38584 });
  const nodes = new Map<string, FakeNode>();
  let pointer = { x: 0, y: 0 };
  let guides: Guides = { vertical: [], horizontal: [] };
  const frames: Array<() => void> = [];
  const handles = new Map<number, () => void>();
  let nextHandle = 0;
  const drag = new SelectionDrag({
    store: d.store,
    findNode: (id) => nodes.get(id),
    pointer: () => pointer,
    label: () => ({ labelWidth: 226.77168, labelHeight: 113.38584, margin: 0 }),
    setGuides: (g) => (guides = g),
    setCursor: () => undefined,
    requestFrame: (cb) => {
      const handle = ++nextHandle;
      const run = () => {
        if (handles.delete(handle)) cb();
      };
      handles.set(handle, run);
      frames.push(run);
      return handle;
    },
    cancelFrame: (handle) => handles.delete(handle),
    batch: (changes) => {
      batching.batches += 1;
      batching.depth += 1;
      try {
        changes();
      } finally {
        batching.depth -= 1;
      }
    },
  });
  const add = (props: Record<string, unknown>) => {
    const id = d.add('rectangle', props);
    const shape = d.shape(id);
    if (shape.visible !== false) nodes.set(id, new FakeNode(shape.x, shape.y));
    return id;
  };
  const flush = () => frames.splice(0).forEach((f) => f());
  /** One pointer move, and the animation frame after it. */
  const moveTo = (x: number, y: number) => {
    pointer = { x, y };
    d.advance(16);
    drag.move();
    flush();
  };
  return {
    d,
    nodes,
    drag,
    add,
    moveTo,
    flush,
    guides: () => guides,
    setPointer: (x: number, y: number) => (pointer = { x, y }),
    pendingFrames: () => handles.size,
  };
}

describe('dragging the selection', () => {
  it('moves every selected shape by the pointer movement; only the first snaps, the others keep their offsets', () => {
    const { d, nodes, drag, add, moveTo, setPointer } = setup();
    const a = add({ x: 60, y: 40, width: 50, height: 50 });
    const b = add({ x: 20, y: 90, width: 10, height: 10 });
    const c = add({ x: 150, y: 20, width: 10, height: 10, locked: true });
    d.select(a, b, c);
    setPointer(60, 40);
    drag.start();
    moveTo(111.5, 42); // raw centre of a: 111.5 -> snaps to the label centre 113.39
    const applied = d.shape(a);
    expect(applied.x).toBeCloseTo(113.38584, 6);
    expect(applied.y).toBe(42);
    const offset = applied.x - 60;
    expect(d.shape(b)).toMatchObject({ x: 20 + offset, y: 92 });
    expect(d.shape(c)).toMatchObject({ x: 150 + offset, y: 22 });
    expect(nodes.get(c)!.x()).toBe(150 + offset);
    drag.end();
    expect([d.shape(a).x, d.shape(b).x, d.shape(c).x]).toEqual([applied.x, 20 + offset, 150 + offset]);
  });

  it('counts the movement from the press, so the grabbed point stays under the pointer', () => {
    const { d, drag, add, moveTo, setPointer } = setup();
    const a = add({ x: 60, y: 40, width: 20, height: 20 });
    d.select(a);
    setPointer(64, 40); // the drag begins only once the pointer has left the press point
    drag.start({ x: 60, y: 40 });
    moveTo(80, 45);
    expect(d.shape(a)).toMatchObject({ x: 80, y: 45 });
  });

  it('makes one undo step of a whole drag', () => {
    const { d, drag, add, moveTo, setPointer } = setup();
    add({ x: 10, y: 10, width: 20, height: 20 });
    const a = add({ x: 60, y: 40, width: 20, height: 20 });
    d.select(a);
    setPointer(60, 40);
    drag.start();
    for (let i = 1; i <= 30; i++) moveTo(60 + i * 2, 40 + i);
    drag.end();
    expect(d.shape(a)).toMatchObject({ x: 120, y: 70 });
    expect(d.pastLength).toBe(3);
    d.undo();
    expect(d.shape(a)).toMatchObject({ x: 60, y: 40 });
  });

  it('moves the nodes on every pointer move and writes the latest move, with its guides, once per frame', () => {
    const { d, nodes, drag, add, flush, guides, setPointer, pendingFrames } = setup();
    const a = add({ x: 60, y: 40, width: 50, height: 50 });
    const b = add({ x: 20, y: 90, width: 10, height: 10 });
    d.select(a, b);
    setPointer(60, 40);
    drag.start();
    let publishes = 0;
    const stop = d.store.subscribe(() => publishes++);
    const past = d.pastLength;
    for (const x of [70, 90, 112]) {
      setPointer(x, 40);
      d.advance(5);
      drag.move();
    }
    // The nodes are where the pointer put them; the store and the guides wait for the frame.
    expect(nodes.get(a)!.x()).toBeCloseTo(113.38584, 6);
    expect(nodes.get(b)!.x()).toBeCloseTo(20 + 113.38584 - 60, 6);
    expect([d.shape(a).x, d.shape(b).x, publishes]).toEqual([60, 20, 0]);
    expect(guides().vertical).toEqual([]);
    flush();
    expect(publishes).toBe(1);
    expect(d.shape(a).x).toBeCloseTo(113.38584, 6);
    expect(d.shape(b).x).toBeCloseTo(20 + 113.38584 - 60, 6);
    expect(d.pastLength).toBe(past + 1);
    expect(guides().vertical).toEqual([113.38584]);
    // A frame without a move writes nothing.
    flush();
    expect(publishes).toBe(1);
    // A move the last frame did not write is written by the end, where the nodes are; no frame is left.
    setPointer(50, 60);
    drag.move();
    drag.end();
    flush();
    stop();
    expect(pendingFrames()).toBe(0);
    expect(d.shape(a)).toMatchObject({ x: nodes.get(a)!.x(), y: 60 });
    expect(d.shape(b)).toMatchObject({ x: nodes.get(b)!.x(), y: 110 });
    expect(guides()).toEqual({ vertical: [], horizontal: [] });
    d.undo();
    expect([d.shape(a).x, d.shape(b).x]).toEqual([60, 20]);
  });

  it('makes every node change of a pointer move in one batch, snapping included', () => {
    const { d, drag, add, setPointer } = setup();
    const a = add({ x: 60, y: 40, width: 50, height: 50 });
    const b = add({ x: 20, y: 90, width: 10, height: 10 });
    const c = add({ x: 150, y: 20, width: 10, height: 10 });
    d.select(a, b, c);
    setPointer(60, 40);
    drag.start();
    Object.assign(batching, { batches: 0, unbatched: 0 });
    for (const x of [70, 112, 140]) {
      setPointer(x, 40);
      drag.move();
    }
    expect(batching).toMatchObject({ batches: 3, unbatched: 0 });
  });

  it('leaves no undo step when the pointer did not move the shapes (a pan begun on a locked shape)', () => {
    const { d, drag, add, moveTo, setPointer } = setup();
    const locked = add({ x: 60, y: 40, locked: true });
    d.select(locked);
    const before = d.pastLength;
    setPointer(60, 40);
    drag.start();
    moveTo(60, 40);
    drag.end();
    expect(d.pastLength).toBe(before);
  });

  it('writes the centres of moved nodes at the end when the first selected shape has no node', () => {
    const { d, nodes, drag, add, setPointer, moveTo } = setup();
    const hidden = add({ x: 30, y: 30, visible: false });
    const shown = add({ x: 100, y: 50 });
    d.select(hidden, shown);
    setPointer(100, 50);
    drag.start();
    nodes.get(shown)!.position({ x: 130, y: 70 }); // the scene graph drags the pressed node itself
    moveTo(130, 70);
    expect(d.shape(shown)).toMatchObject({ x: 100, y: 50 });
    drag.end();
    expect(d.shape(shown)).toMatchObject({ x: 130, y: 70 });
    expect(d.shape(hidden)).toMatchObject({ x: 30, y: 30 });
  });
});
