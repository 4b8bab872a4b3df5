import { describe, expect, it } from 'vitest';
import { shapeById, withRecords } from '../shapeIndex';
import { computeSnap, SnapIndex, SnapSession, type HeldSnaps, type SnapTargets, type SnapTargetShape } from './snapping';

const W = 226.77168;
const H = 113.38584;

function targets(shapes: SnapTargetShape[] = [], extra: Partial<SnapTargets> = {}): SnapTargets {
  return { labelWidth: W, labelHeight: H, margin: 0, shapes, exclude: new Set(), ...extra };
}

const box = { width: 50, height: 50 };

describe('snapping a dragged shape', () => {
  it('snaps a centre within 3 px to the label centre, then holds it there until 6 px away', () => {
    const session = new SnapSession(() => targets());
    const first = session.snapToGuides('a', box, { x: 114, y: 20 });
    expect(first.snap.x).toBeCloseTo(W / 2, 9);
    expect(first.guides.vertical).toEqual([W / 2]);
    expect(first.snap.y).toBeNull();
    // Held: still at the centre while the raw centre is within 6.
    expect(session.snapToGuides('a', box, { x: W / 2 + 5.9, y: 20 }).snap.x).toBeCloseTo(W / 2, 9);
    expect(session.snapToGuides('a', box, { x: W / 2 + 6.01, y: 20 }).snap.x).toBeNull();
    // Free again, it needs to come within 3 to snap.
    expect(session.snapToGuides('a', box, { x: W / 2 + 4, y: 20 }).snap.x).toBeNull();
  });

  it('on a tie the earlier test wins (the label edge before another shape), and both guides show', () => {
    const other = { id: 'b', x: 29, y: 90, width: 10, height: 10 };
    // Left edge 2 px from the label's left edge; centre 2 px from the other shape's centre.
    const { result } = computeSnap('a', box, { x: 27, y: 40 }, targets([other]), { x: null, y: null });
    expect(result.snap.x).toBe(25);
    expect(result.guides.vertical).toEqual([0, 29]);
  });

  it('tests the margin lines when there is a margin', () => {
    const m = 7.559056;
    const { result } = computeSnap('a', box, { x: 40 - 7, y: 60 }, targets([], { margin: m }), { x: null, y: null });
    expect(result.snap.x).toBeCloseTo(m + 25, 9);
    expect(result.guides.vertical).toEqual([m]);
  });

  it('ignores rotation, hidden shapes and the shape itself, but snaps to locked shapes', () => {
    const shapes = [
      { id: 'a', x: 100, y: 60, width: 50, height: 50 },
      { id: 'hidden', x: 101, y: 60, width: 50, height: 50, visible: false },
      { id: 'locked', x: 180, y: 80, width: 20, height: 20, locked: true },
    ];
    const rotated = { ...box, rotation: 45 };
    const { result } = computeSnap('a', rotated, { x: 101, y: 40 }, targets(shapes), { x: null, y: null });
    expect(result.snap.x).toBeNull();
    // The box's right edge (171) 1 px from the locked shape's left edge (170).
    const near = computeSnap('a', rotated, { x: 146, y: 40 }, targets(shapes), { x: null, y: null });
    expect(near.result.snap.x).toBe(145);
    expect(near.result.guides.vertical).toEqual([170]);
  });

  it('snaps a group only to the label, the margin and unselected shapes, never to its own members', () => {
    const member = { id: 'b', x: 80, y: 60, width: 50, height: 50 };
    const outsider = { id: 'c', x: 160, y: 60, width: 50, height: 50 };
    const group = targets([member, outsider], { exclude: new Set(['a', 'b']) });
    // The dragged shape sits exactly on its fellow member's centre: no snap to it.
    expect(computeSnap('a', box, { x: 80.5, y: 20 }, group, { x: null, y: null }).result.guides.vertical).toEqual([]);
    expect(computeSnap('a', box, { x: 161, y: 20 }, group, { x: null, y: null }).result.snap.x).toBe(160);
  });

  it('answers no snap for a missing shape record', () => {
    const { result } = computeSnap('a', undefined, { x: 0, y: 0 }, targets(), { x: null, y: null });
    expect(result).toEqual({ guides: { vertical: [], horizontal: [] }, snap: { x: null, y: null } });
  });
});

/** A small generator of repeatable random numbers, so that a failing layout can be made again. */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

/**
 * `count` shapes, some on the same spots and edges as others (as shapes laid out by snapping are), some
 * hidden, some with no centre of their own or a size of 0.
 */
function layout(seed: number, count: number, spread: number): SnapTargetShape[] {
  const r = random(seed);
  const shapes: SnapTargetShape[] = [];
  for (let i = 0; i < count; i++) {
    const twin = shapes.length > 0 && r() < 0.3 ? shapes[Math.floor(r() * shapes.length)] : null;
    const shape: SnapTargetShape = {
      id: `s${i}`,
      x: twin && r() < 0.5 ? twin.x : Math.round(r() * spread * 4) / 4,
      y: twin && r() < 0.5 ? twin.y : r() * spread,
      width: r() < 0.05 ? 0 : 2 + r() * 60,
      height: 2 + r() * 40,
    };
    if (r() < 0.1) shape.visible = false;
    if (r() < 0.02) delete shape.x;
    if (r() < 0.01) shape.y = -0;
    shapes.push(shape);
  }
  return shapes;
}

/** A grid of `columns` x `rows` shapes of one size, as the benchmarks lay them out: columns share their edges and centres. */
function grid(columns: number, rows: number, step: number, size: number): SnapTargetShape[] {
  return Array.from({ length: columns * rows }, (_, i) => ({
    id: `g${i}`,
    x: 10 + (i % columns) * step,
    y: 10 + Math.floor(i / columns) * step,
    width: size,
    height: size,
    ...(i % 13 === 0 ? { visible: false } : {}),
  }));
}

describe('snapping among many shapes, from the index of their targets', () => {
  // [what, seed, shapes, spread of the layout in canvas pixels, dragged box, margin]
  const cases: Array<[string, number, number, number, { width: number; height: number }, number]> = [
    ['a sparse layout', 1, 200, 2000, { width: 50, height: 50 }, 0],
    ['a crowded layout', 2, 2000, 300, { width: 14, height: 14 }, 7.559056],
    ['shapes piled on few spots', 3, 1000, 20, { width: 30, height: 10 }, 0],
    ['a dragged box of no width', 4, 500, 400, { width: 0, height: 20 }, 3],
    ['a large dragged box', 5, 3000, 1000, { width: 400, height: 300 }, 0],
    ['a fine grid, whose columns and rows share their targets', 6, 4800, 330, { width: 40, height: 30 }, 7.559056],
  ];
  it.each(cases)('%s: every step snaps as testing every shape does', (_what, seed, count, spread, box, margin) => {
    const shapes = seed === 6 ? grid(80, 60, 4.1, 3.1) : layout(seed, count, spread);
    const r = random(seed + 100);
    const dragged = shapes[Math.floor(r() * shapes.length)].id;
    // The dragged shape and a few others are the selection, which moves and is no target.
    const exclude = new Set([dragged, shapes[1].id, shapes[2].id]);
    const targets: SnapTargets = { labelWidth: spread, labelHeight: spread * 0.7, margin, shapes, exclude };
    const indexed = new SnapSession(() => targets);
    let heldByScan: HeldSnaps = { x: null, y: null };
    // A walk of small steps (snaps taken and held), with jumps to other shapes' edges and centres.
    let at = { x: spread / 2, y: spread / 3 };
    let snapped = 0;
    for (let step = 0; step < 400; step++) {
      if (r() < 0.2) {
        const other = shapes[Math.floor(r() * shapes.length)];
        at = { x: (other.x ?? 0) + (r() - 0.5) * 8, y: (other.y ?? 0) + (other.height / 2) * (r() < 0.5 ? 1 : -1) + (r() - 0.5) * 8 };
      } else {
        at = { x: at.x + (r() - 0.5) * 5, y: at.y + (r() - 0.5) * 5 };
      }
      const scan = computeSnap(dragged, box, at, targets, heldByScan);
      heldByScan = scan.held;
      const result = indexed.snapToGuides(dragged, box, at);
      expect(result, `step ${step} at ${at.x}, ${at.y}`).toEqual(scan.result);
      expect(indexed.heldSnaps).toEqual(scan.held);
      if (result.snap.x !== null || result.snap.y !== null) snapped += 1;
    }
    // The walk has to have met targets for the comparison to say anything.
    expect(snapped).toBeGreaterThan(40);
  });

  it('follows changes of the targets between moves, and of which shapes are the dragged ones', () => {
    const shapes = layout(7, 300, 500);
    const index = new SnapIndex();
    const box = { width: 20, height: 20 };
    const snapAt = (list: SnapTargetShape[], exclude: ReadonlySet<string>, at: { x: number; y: number }) => {
      const targets: SnapTargets = { labelWidth: 500, labelHeight: 350, margin: 0, shapes: list, exclude };
      const held = { x: null, y: null };
      expect(computeSnap('drag', box, at, targets, held, index)).toEqual(computeSnap('drag', box, at, targets, held));
      return computeSnap('drag', box, at, targets, held, index).result;
    };
    const selection = new Set(['s5']);
    // Lists made from each other as the design store makes them, each change replacing a record.
    const replaced = (list: SnapTargetShape[], id: string, fields: Partial<SnapTargetShape>) =>
      withRecords(list, new Map([[id, { ...list.find((s) => s.id === id)!, ...fields }]]));
    shapeById(shapes, 's0');
    snapAt(shapes, selection, { x: 250, y: 170 });
    // The dragged shape moves on every frame; the index still answers, without it.
    const frame = replaced(shapes, 's5', { x: 600, y: 600 });
    snapAt(frame, selection, { x: 600, y: 600 });
    // A target moved next to the box, as another hand (an undo, a text fitted) may move it mid-drag.
    const moved = replaced(frame, 's9', { x: 303, y: 405 });
    expect(snapAt(moved, selection, { x: 304, y: 405 }).guides.vertical).toContain(303);
    const dragged = replaced(moved, 's5', { x: 700, y: 700 });
    snapAt(dragged, selection, { x: 700, y: 700 });
    // Let go of the selection: the shape where the drag left it is a target again.
    const released = snapAt(dragged, new Set(), { x: 701, y: 702 });
    expect([released.guides.vertical, released.guides.horizontal]).toEqual([expect.arrayContaining([700]), expect.arrayContaining([700])]);
    // A shape hidden, a shape taken away, a shape added.
    expect(snapAt(dragged.map((s) => (s.id === 's9' ? { ...s, visible: false } : s)), selection, { x: 304, y: 405 }).guides.vertical).not.toContain(303);
    expect(snapAt(dragged.filter((s) => s.id !== 's9'), selection, { x: 304, y: 405 }).guides.vertical).not.toContain(303);
    const added = snapAt([...dragged, { id: 'late', x: 40, y: 40, width: 10, height: 10 }], selection, { x: 41, y: 41 });
    expect([added.guides.vertical, added.guides.horizontal]).toEqual([expect.arrayContaining([40]), expect.arrayContaining([40])]);
  });
});
