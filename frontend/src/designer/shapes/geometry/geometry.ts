export interface PointsBounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
  /** One more than the extent: right − left + 1. */
  width: number;
  height: number;
}

/** Bounds of a flat point list [x0, y0, x1, y1, …]; an empty list has the bounds of the single point (0, 0). */
export function getPointsBounds(points: readonly number[]): PointsBounds {
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (let i = 0; i + 1 < points.length; i += 2) {
    left = Math.min(left, points[i]);
    right = Math.max(right, points[i]);
    top = Math.min(top, points[i + 1]);
    bottom = Math.max(bottom, points[i + 1]);
  }
  if (!(left <= right && top <= bottom)) left = top = right = bottom = 0;
  return { left, top, right, bottom, width: right - left + 1, height: bottom - top + 1 };
}

/**
 * Maps the points into a box of bw × bh by their bounds. The mapping is (v − low + 1) / extent × size, so
 * the lowest point lands one step inside the box and the highest on its far edge; every outline figure of
 * the designer lies in its box this way, and stored designs were drawn so.
 */
export function fitPointsToBox(points: readonly number[], bw: number, bh: number): number[] {
  const b = getPointsBounds(points);
  const fitted: number[] = [];
  for (let i = 0; i + 1 < points.length; i += 2) {
    fitted.push(((points[i] - b.left + 1) / b.width) * bw, ((points[i + 1] - b.top + 1) / b.height) * bh);
  }
  return fitted;
}
