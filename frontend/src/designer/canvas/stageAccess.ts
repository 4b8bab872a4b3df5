// Reaching the design canvas from outside its component: the stage and a shape's node.

import Konva from 'konva';

/** The design canvas's stage: the first of the scene graph's stages (the canvas is the only one). */
export function getDesignStage(): Konva.Stage | undefined {
  return Konva.stages[0];
}

/** The one layer of the canvas, which holds the label background, the shapes and the editing aids. */
export function getDesignLayer(stage: Konva.Stage | undefined = getDesignStage()): Konva.Layer | undefined {
  return stage?.getLayers()[0];
}

/** A shape's top node: the child of the layer whose id is the shape's id. */
export function findShapeNode(layer: Konva.Layer | null | undefined, id: string): Konva.Node | undefined {
  if (!layer || !id) return undefined;
  return layer.getChildren().find((child) => child.id() === id);
}
