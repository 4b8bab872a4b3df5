import { defineShape } from '../schema';
import { toFiniteNumber } from '../numbers';
import type { Shape } from '../types';

/** Ten thousand vertices: far above the gallery's largest outline (360), low enough to draw at once. */
export const MAX_OUTLINE_VALUES = 20_000;

/** A stored outline as the renderer can use it: finite numbers in x, y pairs, of bounded length. */
export function repairOutline(points: unknown): number[] {
  if (!Array.isArray(points)) return [];
  const values = points.slice(0, MAX_OUTLINE_VALUES).map(toFiniteNumber);
  const pairs: number[] = [];
  for (let i = 0; i + 1 < values.length; i += 2) {
    if (Number.isFinite(values[i]) && Number.isFinite(values[i + 1])) pairs.push(values[i], values[i + 1]);
  }
  return pairs;
}

export const geometrySchema = defineShape<'geometry'>({
  type: 'geometry',
  displayName: { singular: 'Geometry', plural: 'Geometries' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: false, fixedHeight: false },
  ownDefaults: () => ({ points: [] }),
  ranges: {},
  repairLoaded: (shape: Shape): Shape => ('points' in shape ? { ...shape, points: repairOutline(shape.points) } : shape),
});
