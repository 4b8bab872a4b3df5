// Snapping of a dragged shape's unrotated box to the label's edges and centre, the margin lines and the
// other shapes, with a held snap that keeps a snapped shape at its guide a little longer.

import type { Point } from './fit';

export interface Guides {
  /** x values of vertical guide lines, canvas pixels. */
  vertical: number[];
  /** y values of horizontal guide lines. */
  horizontal: number[];
}

export const noGuides = (): Guides => ({ vertical: [], horizontal: [] });

const sameValues = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((v, i) => v === b[i]);

/** Whether two sets of guides draw the same lines. */
export const sameGuides = (a: Guides, b: Guides): boolean =>
  sameValues(a.vertical, b.vertical) && sameValues(a.horizontal, b.horizontal);

/** The guide value at which an axis is held. */
export interface HeldSnap {
  target: number;
  snapped: boolean;
}

export interface HeldSnaps {
  x: HeldSnap | null;
  y: HeldSnap | null;
}

export interface SnapResult {
  /** Every target within reach, without repeats, in the order found. */
  guides: Guides;
  /** The snapped centre of each axis, or null where it does not snap. */
  snap: { x: number | null; y: number | null };
}

export interface SnapBox {
  x?: number;
  y?: number;
  width: number;
  height: number;
  visible?: boolean;
}

export interface SnapTargetShape extends SnapBox {
  id: string;
}

export interface SnapTargets {
  /** Label size and margin in canvas pixels. */
  labelWidth: number;
  labelHeight: number;
  margin: number;
  shapes: readonly SnapTargetShape[];
  /**
   * Shapes that are no targets: the dragged selection. Its members move together, so snapping to one of
   * them would only hold the group to itself.
   */
  exclude: ReadonlySet<string>;
}

/** Reach of a target, canvas pixels; the larger one while the axis is held at that target. */
export const SNAP_REACH = 3;
export const HELD_SNAP_REACH = 6;
/** A held snap stays with a target this close to it. */
const HELD_TARGET_TOLERANCE = 0.5;
/** A guide this close to the snapped box becomes the held snap. */
const HOLD_TOLERANCE = 1;

type Edge = 'start' | 'end' | 'centre';
/** Calls `visit` with every test of one axis, in order: a target value and the edge of the box it is for. */
type Tests = (visit: (target: number, edge: Edge) => void) => void;

interface AxisResult {
  guides: number[];
  snap: number | null;
  held: HeldSnap | null;
}

// Runs on every pointer move of a drag over every shape: the tests are visited, not collected.
function snapAxis(tests: Tests, centre: number, size: number, held: HeldSnap | null): AxisResult {
  const half = size / 2;
  const start = centre - half;
  const end = centre + half;
  const guides: number[] = [];
  let best = Infinity;
  let snap: number | null = null;
  tests((t, edge) => {
    const reach = held && Math.abs(held.target - t) <= HELD_TARGET_TOLERANCE ? HELD_SNAP_REACH : SNAP_REACH;
    const delta = Math.abs((edge === 'centre' ? centre : edge === 'start' ? start : end) - t);
    if (!(delta < reach)) return;
    if (!guides.includes(t)) guides.push(t);
    // Strictly smaller: on a tie the earlier test wins.
    if (delta < best) {
      best = delta;
      snap = edge === 'centre' ? t : edge === 'start' ? t + half : t - half;
    }
  });
  let nextHeld: HeldSnap | null = null;
  if (snap !== null) {
    const c: number = snap;
    const near = (g: number) =>
      Math.abs(g - c) <= HOLD_TOLERANCE || Math.abs(g - (c - half)) <= HOLD_TOLERANCE || Math.abs(g - (c + half)) <= HOLD_TOLERANCE;
    const g = guides.find(near);
    if (g !== undefined) nextHeld = { target: g, snapped: true };
  }
  return { guides, snap, held: nextHeld };
}

/**
 * Snaps a shape whose centre is proposed at `position`, answering the result and the held snaps for the
 * next step. Rotation is ignored: boxes are the unrotated ones.
 */
export function computeSnap(
  shapeId: string,
  shape: SnapBox | undefined,
  position: Point,
  targets: SnapTargets,
  held: HeldSnaps,
): { result: SnapResult; held: HeldSnaps } {
  if (!shape) return { result: { guides: noGuides(), snap: { x: null, y: null } }, held: { x: null, y: null } };
  const m = targets.margin;
  const axisTests =
    (size: number, centreOf: (s: SnapTargetShape) => number, sideOf: (s: SnapTargetShape) => number): Tests =>
    (visit) => {
      visit(0, 'start');
      visit(size, 'end');
      visit(size / 2, 'centre');
      if (m > 0) {
        visit(m, 'start');
        visit(size - m, 'end');
      }
      for (const other of targets.shapes) {
        if (other.id === shapeId || other.visible === false || targets.exclude.has(other.id)) continue;
        const c = centreOf(other);
        const lo = c - sideOf(other) / 2;
        const hi = c + sideOf(other) / 2;
        visit(lo, 'start');
        visit(hi, 'end');
        visit(c, 'centre');
        visit(hi, 'start');
        visit(lo, 'end');
      }
    };
  const x = snapAxis(axisTests(targets.labelWidth, (o) => o.x ?? 0, (o) => o.width), position.x, shape.width, held.x);
  const y = snapAxis(axisTests(targets.labelHeight, (o) => o.y ?? 0, (o) => o.height), position.y, shape.height, held.y);
  return {
    result: { guides: { vertical: x.guides, horizontal: y.guides }, snap: { x: x.snap, y: y.snap } },
    held: { x: x.held, y: y.held },
  };
}

/** The snapping of one drag: keeps the held snap of each axis between moves. */
export class SnapSession {
  private held: HeldSnaps = { x: null, y: null };

  constructor(private readonly targets: () => SnapTargets) {}

  snapToGuides(shapeId: string, shape: SnapBox | undefined, position: Point): SnapResult {
    const { result, held } = computeSnap(shapeId, shape, position, this.targets(), this.held);
    this.held = held;
    return result;
  }

  get heldSnaps(): HeldSnaps {
    return this.held;
  }

  clear(): void {
    this.held = { x: null, y: null };
  }
}
