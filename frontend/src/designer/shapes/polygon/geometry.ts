/**
 * The n vertices of a regular polygon in the box 2rx × 2ry, as a flat list [x0, y0, x1, y1, …]: the first at
 * the top centre, the others following clockwise on screen. Fewer than three vertices make no polygon.
 */
export function regularPolygonPoints(n: number, rx: number, ry: number): number[] {
  const count = Math.round(n);
  if (!Number.isFinite(count) || count < 3) return [];
  const step = (2 * Math.PI) / count;
  const points: number[] = [];
  for (let i = 0; i < count; i++) points.push(rx + rx * Math.sin(i * step), ry - ry * Math.cos(i * step));
  return points;
}

/** Vertex counts a polygon is drawn with; the panel offers 4 to 20, a hand-made design may hold anything. */
export const MAX_POLYGON_SIDES = 1000;

export function drawableSides(sides: number): number {
  const n = Math.round(sides);
  return Number.isFinite(n) ? Math.min(MAX_POLYGON_SIDES, n) : 0;
}
