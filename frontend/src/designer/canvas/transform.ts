// The selection transformer's rules: its anchors, the bound box, and folding node transforms into shapes.

import type { ShapeUpdate } from '../designStore';
import { MIN_SHAPE_SIZE } from '../shapes/base';
import { wrapDegrees } from '../shapes/numbers';
import type { Shape, ShapeChanges } from '../shapes/types';

export const ALL_ANCHORS = [
  'top-left',
  'top-center',
  'top-right',
  'middle-left',
  'middle-right',
  'bottom-left',
  'bottom-center',
  'bottom-right',
] as const;

/** A line has a length only, so only its two ends are handles. */
export const LINE_ANCHORS = ['middle-left', 'middle-right'] as const;

export const ROTATION_SNAPS = [0, 45, 90, 135, 180, 225, 270, 315];
export const ROTATION_SNAP_TOLERANCE = 5;
/** The rotation handle's distance above the box, screen pixels. */
export const ROTATE_ANCHOR_OFFSET = 25;

/** Whether every selected shape is a line (also true for an empty selection). */
export function selectionIsAllLines(shapes: readonly Pick<Shape, 'type'>[]): boolean {
  return shapes.every((shape) => shape.type === 'line');
}

export function anchorsFor(allLines: boolean): string[] {
  return allLines ? [...LINE_ANCHORS] : [...ALL_ANCHORS];
}

/**
 * The bound box rule: a proposed box (screen pixels) whose smaller side is below the minimum shape size
 * in canvas pixels is refused; a box turned inside out has a negative side and is refused the same way.
 * Lines have no bound: an end dragged past the other turns the line round.
 */
export function isBoxAllowed(box: { width: number; height: number }, scale: number, allLines: boolean): boolean {
  if (allLines) return true;
  return Math.min(box.width, box.height) / scale >= MIN_SHAPE_SIZE;
}

/** A node's transform as the tool left it; x and y are the shape's centre. */
export interface NodeTransform {
  id: string;
  x: number;
  y: number;
  scaleX: number;
  scaleY: number;
  rotation: number;
}

/** Folds a scale into a shape's own fields; a table scales its columns and rows instead of its box. */
export type ResizeFold = (shape: Shape, kx: number, ky: number) => ShapeChanges;

export const scaleBox: ResizeFold = (shape, kx, ky) => ({ width: shape.width * kx, height: shape.height * ky });

/**
 * The updates that fold every node's scale into its shape, keep its centre and store its rotation within
 * one turn. Nodes whose shape is gone are left out.
 */
export function foldTransforms(
  nodes: readonly NodeTransform[],
  shapes: readonly Shape[],
  resizeFor: (shape: Shape) => ResizeFold = () => scaleBox,
): ShapeUpdate[] {
  const byId = new Map(shapes.map((shape) => [shape.id, shape]));
  const updates: ShapeUpdate[] = [];
  for (const node of nodes) {
    const shape = byId.get(node.id);
    if (!shape) continue;
    updates.push({
      id: node.id,
      props: {
        x: node.x,
        y: node.y,
        ...resizeFor(shape)(shape, node.scaleX, node.scaleY),
        rotation: wrapDegrees(node.rotation),
      },
    });
  }
  return updates;
}
