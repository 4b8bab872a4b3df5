// The design content text: the shapes of a design as a stage with one layer, the form in which the library
// stores a design and the core of the exported design file. The layout mirrors a scene-graph stage so that
// readers find the shapes where a stage keeps its nodes.

import type { CanvasSize } from '../designer/designStore';
import type { Shape, ShapeType } from '../designer/shapes/types';
import { buildDescription } from './designDescription';

/** Ids of canvas furniture that may sit in the shape list but are never part of a design. */
export const UNSAVED_SHAPE_IDS: ReadonlySet<string> = new Set(['canvas-background', 'grid-layer']);

/** Types drawn from a picture; their nodes are "Image", every other type's "Rect". */
const PICTURE_TYPES: ReadonlySet<ShapeType> = new Set<ShapeType>(['barcode', 'qrcode', 'image']);

export type ShapeNodeClass = 'Image' | 'Rect';

/** One saved shape. Readers take the type from `attrs.type`; the class only tells pictures apart. */
export interface StageShapeNode {
  className: ShapeNodeClass;
  attrs: Shape;
}

export interface StageLayerNode {
  className: 'Layer';
  attrs: Record<string, never>;
  children: StageShapeNode[];
}

/** The stored design: a stage of the label's canvas size holding one layer of shape nodes. */
export interface StageJson {
  className: 'Stage';
  attrs: CanvasSize;
  children: [StageLayerNode];
}

/** What the content is built from: the document store's state, or any record with the same two members. */
export interface DesignSnapshot {
  shapes: readonly Shape[];
  canvasSizePixels: CanvasSize;
}

/** The shapes that a save or an export writes, in drawing order. */
export function selectSavedShapes(shapes: readonly Shape[]): Shape[] {
  return shapes.filter((shape) => !UNSAVED_SHAPE_IDS.has(shape.id));
}

export function shapeNodeClass(type: unknown): ShapeNodeClass {
  return PICTURE_TYPES.has(type as ShapeType) ? 'Image' : 'Rect';
}

function shapeNode(shape: Shape): StageShapeNode {
  // Every field of the record travels; the geometry is written from the shape itself so that it is present
  // in the node even where a copy of the record would lose it. Keys keep the record's own order.
  const attrs: Shape = {
    ...shape,
    id: shape.id,
    x: shape.x,
    y: shape.y,
    width: shape.width,
    height: shape.height,
  };
  return { className: shapeNodeClass(shape.type), attrs };
}

/** The stage of a design; shapes that are never saved are left out, the rest keep their order. */
export function buildStageJson(shapes: readonly Shape[], canvasSizePixels: CanvasSize): StageJson {
  return {
    className: 'Stage',
    attrs: { width: canvasSizePixels.width, height: canvasSizePixels.height },
    children: [{ className: 'Layer', attrs: {}, children: selectSavedShapes(shapes).map(shapeNode) }],
  };
}

/**
 * The compact stored text: no whitespace outside strings, undefined fields left out, non-finite numbers as
 * null, numbers in shortest round-trip form and characters outside ASCII as they are.
 */
export function stageJsonText(stage: StageJson): string {
  return JSON.stringify(stage);
}

/** What a save stores of a design besides its name, size and key. */
export interface SavedContent {
  /** The compact design content text. */
  content: string;
  /** The search words of the saved shapes. */
  description: string;
}

/** The stored content text and description of a design, both from the same saved shapes. */
export function buildSavedContent(design: DesignSnapshot): SavedContent {
  const saved = selectSavedShapes(design.shapes);
  return {
    content: stageJsonText(buildStageJson(saved, design.canvasSizePixels)),
    description: buildDescription(saved),
  };
}
