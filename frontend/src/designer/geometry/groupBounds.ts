import type { Shape } from '../shapes/types';

export interface GroupBounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

// Placeholder signature; the side-panel work builds it: the upright box around several rotated shapes.
export function getGroupBounds(_shapes: readonly Shape[]): GroupBounds {
  return { left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0 };
}
