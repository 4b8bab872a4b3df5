// What every shape renderer follows: one top node whose id is the shape's id, centred on the shape's
// position, turned by its rotation, draggable unless locked or the label background, with a hit band along
// every outline and dashes as the shape says.

import type { Shape, ShapeOf, ShapeType } from './types';

/** Width of the band along an outline that takes a press, canvas pixels (it scales with the zoom). */
export const HIT_BAND = 10;

/** Nodes inside a shape's node that help editing (a path text's curve); pictures of the label leave them out. */
export const EDITING_AID_NAME = 'editing-aid';

export const BACKGROUND_ID = 'canvas-background';

export interface ShapeRendererProps<T extends ShapeType = ShapeType> {
  /** The shape's fields laid over the defaults of its type. */
  shapeProps: ShapeOf<T>;
  /** True only for the label background. */
  isBackground: boolean;
}

/** The common attributes of a top node. */
export function topNodeProps(shape: Shape, isBackground: boolean) {
  return {
    id: shape.id,
    ...(isBackground ? { name: BACKGROUND_ID } : {}),
    x: shape.x,
    y: shape.y,
    rotation: shape.rotation,
    opacity: shape.opacity,
    draggable: !shape.locked && !isBackground,
  };
}

/** Outline figures are drawn this size about the centre, so that the straddling stroke ends at the box. */
export function outlineBox(shape: Pick<Shape, 'width' | 'height' | 'strokeWidth'>): { width: number; height: number } {
  const sw = Number.isFinite(shape.strokeWidth) ? shape.strokeWidth : 0;
  return { width: Math.max(0, shape.width - sw) || 0, height: Math.max(0, shape.height - sw) || 0 };
}

/**
 * The size and centre offset of a node drawn about its position: the shape's x and y are its centre, so
 * that it turns about it.
 */
export function centredBox(width: number, height: number) {
  return { width, height, offsetX: width / 2, offsetY: height / 2 };
}

type StrokeFields = Pick<Shape, 'stroke' | 'strokeWidth' | 'hasStrokeDash' | 'strokeDash'>;

/** Stroke and dash as the shape says; a dash list that is not a list is left out rather than handed on. */
export function dashedStroke(shape: StrokeFields) {
  return {
    stroke: shape.stroke,
    strokeWidth: shape.strokeWidth,
    dash: Array.isArray(shape.strokeDash) ? shape.strokeDash : undefined,
    dashEnabled: shape.hasStrokeDash === true,
  };
}

/** Stroke, dash and hit band of an outline. */
export function outlineStroke(shape: StrokeFields) {
  return { ...dashedStroke(shape), hitStrokeWidth: HIT_BAND };
}
