// Aligning the selection: one shape to the printable area of the label, several to one another.

import type { ShapeUpdate } from '../designStore';
import { getGroupBounds, type GroupBounds } from '../geometry/groupBounds';
import type { Shape } from '../shapes/types';

export type AlignButton = 'left' | 'center' | 'right' | 'top' | 'middle' | 'bottom';

/** The box to align to: the label inside its margin for one shape, the group's box for several. */
export function alignmentReferenceBox(selected: readonly Shape[], canvasSizePixels: { width: number; height: number }, marginPx: number): GroupBounds {
  if (selected.length > 1) return getGroupBounds(selected);
  const m = marginPx;
  const { width, height } = canvasSizePixels;
  return { left: m, top: m, right: width - m, bottom: height - m, width: width - 2 * m, height: height - 2 * m };
}

/**
 * The centre each shape gets, from its own rotated box. The reference box is taken once, before any shape
 * moves, and all shapes go in one update so one undo reverts the alignment.
 */
export function alignmentUpdates(
  selected: readonly Shape[],
  button: AlignButton,
  canvasSizePixels: { width: number; height: number },
  marginPx: number,
): ShapeUpdate[] {
  const r = alignmentReferenceBox(selected, canvasSizePixels, marginPx);
  return selected.map((shape) => {
    const b = getGroupBounds([shape]);
    switch (button) {
      case 'left':
        return { id: shape.id, props: { x: r.left + b.width / 2 } };
      case 'center':
        return { id: shape.id, props: { x: r.left + r.width / 2 } };
      case 'right':
        return { id: shape.id, props: { x: r.right - b.width / 2 } };
      case 'top':
        return { id: shape.id, props: { y: r.top + b.height / 2 } };
      case 'middle':
        return { id: shape.id, props: { y: r.top + r.height / 2 } };
      case 'bottom':
        return { id: shape.id, props: { y: r.bottom - b.height / 2 } };
    }
  });
}
