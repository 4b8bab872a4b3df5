// The renderer of every shape type, registered once; a type without one draws nothing, and adding one is a
// single entry here.

import { memo, useCallback, useMemo, type ComponentType } from 'react';
import { BarcodeShape } from '../shapes/barcode/BarcodeShape';
import { CircleShape } from '../shapes/circle/CircleShape';
import { GeometryShape } from '../shapes/geometry/GeometryShape';
import { ImageShape } from '../shapes/image/ImageShape';
import { LineShape } from '../shapes/line/LineShape';
import { getShapeDefaults } from '../shapes/model';
import { PolygonShape } from '../shapes/polygon/PolygonShape';
import { QrCodeShape } from '../shapes/qrcode/QrCodeShape';
import { RectangleShape } from '../shapes/rectangle/RectangleShape';
import { scaleTable, tableSizedTo } from '../shapes/table/resize';
import { shapeById } from '../shapeIndex';
import type { Shape, ShapeChanges, ShapeOf, ShapeType } from '../shapes/types';
import { NodeRedrawContext } from '../drawing/canvasFonts';
import { gestureMoves, sameButPlace } from './gestureFrames';
import { redrawChanged } from './layerDrawing';
import { BoundPathTextShape, BoundTableShape, BoundTextShape } from './rendererBindings';
import type { ShapeRendererProps } from '../shapes/contract';
import { shapeLabel } from '../loadValidation';
import { ShapeFaultBoundary } from './shapeFault';
import { subscribeToShape, useHeldDuringGestures } from './storeHooks';
import { scaleBox, type ResizeFold } from './transform';

export interface ShapeRendering<T extends ShapeType = ShapeType> {
  /** Draws the shape; null while the type has no renderer. */
  component: ComponentType<ShapeRendererProps<T>> | null;
  /** Folds the transformer's scale into the shape's fields (the box by default). */
  resize?: ResizeFold;
  /** The fields that give the shape a typed width or height (the box by default). */
  sizeTo?: (shape: Shape, size: { width?: number; height?: number }) => ShapeChanges;
}

export const shapeRenderings: { readonly [T in ShapeType]: ShapeRendering<T> } = {
  line: { component: LineShape },
  geometry: { component: GeometryShape },
  rectangle: { component: RectangleShape },
  circle: { component: CircleShape },
  polygon: { component: PolygonShape },
  text: { component: BoundTextShape },
  'path-text': { component: BoundPathTextShape },
  image: { component: ImageShape },
  barcode: { component: BarcodeShape },
  qrcode: { component: QrCodeShape },
  table: { component: BoundTableShape, resize: scaleTable, sizeTo: tableSizedTo },
};

function renderingOf(type: unknown): ShapeRendering | undefined {
  return typeof type === 'string' && Object.prototype.hasOwnProperty.call(shapeRenderings, type)
    ? (shapeRenderings[type as ShapeType] as unknown as ShapeRendering)
    : undefined;
}

/** How the transformer folds a scale into a shape of this type. */
export function resizeFoldFor(shape: Pick<Shape, 'type'>): ResizeFold {
  return renderingOf(shape.type)?.resize ?? scaleBox;
}

/** The fields that give a shape a typed width or height. */
export function sizedTo(shape: Shape, size: { width?: number; height?: number }): ShapeChanges {
  return renderingOf(shape.type)?.sizeTo?.(shape, size) ?? { ...size };
}

/** A shape's fields laid over its type's defaults, as every renderer receives them. */
export function withDefaults<T extends ShapeType>(shape: Shape & { type: T }): ShapeOf<T> {
  return { ...getShapeDefaults(shape.type), ...shape } as ShapeOf<T>;
}

/**
 * Draws one shape of the page's design through the renderer of its type; a hidden shape, or one of an
 * unknown type, draws nothing. Each node follows its own record, so a move redraws the moved shapes only,
 * not the whole list. While a drag or a transform moves the node itself, a record that only lies elsewhere
 * is not drawn again: the node is there already. The gesture's end draws it from the store again.
 */
export const ShapeNode = memo(function ShapeNode({ id }: { id: string }) {
  const subscribe = useCallback((listener: () => void) => subscribeToShape(id, listener), [id]);
  const shape = useHeldDuringGestures(
    (state) => shapeById(state.shapes, id),
    (held, next) => held !== undefined && next !== undefined && gestureMoves(id) && sameButPlace(held, next),
    subscribe,
  );
  const merged = useMemo(() => (shape ? withDefaults(shape) : undefined), [shape]);
  const Renderer = renderingOf(shape?.type)?.component as ComponentType<ShapeRendererProps> | null | undefined;
  if (!merged || merged.visible === false || !Renderer) return null;
  return (
    <NodeRedrawContext.Provider value={redrawChanged}>
      <ShapeFaultBoundary shape={merged} name={shapeLabel(merged)}>
        <Renderer shapeProps={merged} isBackground={false} />
      </ShapeFaultBoundary>
    </NodeRedrawContext.Provider>
  );
});

/** `renderShape`: the node of one shape, keyed by its id. */
export function renderShape(shape: Pick<Shape, 'id'>) {
  return <ShapeNode key={shape.id} id={shape.id} />;
}
