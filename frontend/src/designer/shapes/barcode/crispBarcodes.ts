// Barcodes and QR codes in a picture of the label at a resolution (print, export, thumbnail): each is drawn
// on a whole number of dots per module at the picture's own resolution, centred in its box, pixel for pixel
// onto the picture's dots. The canvas draws the same dots for the print dialog's resolution; a picture at
// another resolution gets dots of its own.

import type Konva from 'konva';
import type { Shape, ShapeOf } from '../types';
import { qrDotsRaster } from '../qrcode/qrDots';
import { barcodeDotsRaster, placeOnDots } from './barcodeDots';

interface Prepared {
  /** The record the dots were made from; a shape changed since is drawn as on the canvas. */
  shape: Shape;
  dots: CanvasImageSource & { width: number; height: number };
  /** The background of the box, which the dots alone do not cover. */
  fill: string;
}

export type CrispBarcodes = ReadonlyMap<string, Prepared>;

/** A code's dots for `dotsPerPixel` dots per canvas pixel; null for other shapes and codes that do not fit. */
function codeDots(fields: Shape, dotsPerPixel: number) {
  if (fields.type === 'barcode') return barcodeDotsRaster(fields as ShapeOf<'barcode'>, dotsPerPixel);
  if (fields.type === 'qrcode') return qrDotsRaster(fields as ShapeOf<'qrcode'>, dotsPerPixel);
  return null;
}

/**
 * Paints the dots of the barcodes and QR codes among `shapes` (the records, `drawn` their fields as the
 * canvas draws them) for `dotsPerPixel` picture pixels per canvas pixel. A code that cannot be drawn on
 * whole dots (an invalid value, a box too small for one dot per module) gets none and is drawn as on the
 * canvas.
 */
export function prepareCrispBarcodes(shapes: readonly Shape[], drawn: (shape: Shape) => Shape, dotsPerPixel: number): CrispBarcodes {
  const prepared = new Map<string, Prepared>();
  for (const shape of shapes) {
    if ((shape.type !== 'barcode' && shape.type !== 'qrcode') || shape.visible === false) continue;
    const fields = drawn(shape);
    const dots = codeDots(fields, dotsPerPixel);
    if (dots) prepared.set(shape.id, { shape, dots: dots as unknown as Prepared['dots'], fill: String(fields.fill ?? '') });
  }
  return prepared;
}

/**
 * Draws `dots` (one pixel a dot at `dotsPerUnit` dots per unit of the node's box) centred in the node's box
 * as the printer gets them: the box's fill first, then the dots with their corner on a whole dot of the
 * label. `native` draws in the node's own units; `m` is the node's transform to the label's dots. False,
 * with nothing drawn, when the node does not lie on the dot grid.
 */
export function drawDotsInBox(
  native: CanvasRenderingContext2D,
  m: readonly number[],
  dotsPerUnit: number,
  box: { width: number; height: number },
  dots: CanvasImageSource & { width: number; height: number },
  fill: string,
): boolean {
  const place = placeOnDots(m, dotsPerUnit, box.width, box.height, dots.width, dots.height);
  if (!place) return false;
  if (fill && fill !== 'transparent') {
    native.fillStyle = fill;
    native.fillRect(0, 0, box.width, box.height);
  }
  // The corner back in the node's units: the inverse of the node's transform at the dot (x, y).
  const [a, b, c, d, e, f] = m as [number, number, number, number, number, number];
  const det = a * d - b * c;
  const px = (d * (place.x - e) - c * (place.y - f)) / det;
  const py = (a * (place.y - f) - b * (place.x - e)) / det;
  native.drawImage(dots, px, py, dots.width / dotsPerUnit, dots.height / dotsPerUnit);
  return true;
}

/**
 * Draws a code's dots into its node on the canvas (`native` in the node's units, `dotsPerPixel` dots per
 * canvas pixel): on the label's dot grid where the node lies on it, otherwise (turned by an odd angle)
 * centred in the box, as a picture of the label draws it then; the box's fill under them. Dots larger than
 * a screen pixel show as the squares they print as; smaller ones are averaged.
 */
export function drawDotsOnCanvas(
  native: CanvasRenderingContext2D,
  node: Konva.Node,
  dots: CanvasImageSource & { width: number; height: number },
  dotsPerPixel: number,
  fill: string,
): void {
  const box = { width: node.width(), height: node.height() };
  const screen = native.getTransform();
  native.imageSmoothingEnabled = Math.hypot(screen.a, screen.b) < dotsPerPixel;
  const toDots = node.getTransform().getMatrix().map((v) => v * dotsPerPixel);
  if (drawDotsInBox(native, toDots, dotsPerPixel, box, dots, fill)) return;
  if (fill && fill !== 'transparent') {
    native.fillStyle = fill;
    native.fillRect(0, 0, box.width, box.height);
  }
  const width = dots.width / dotsPerPixel;
  const height = dots.height / dotsPerPixel;
  native.drawImage(dots, (box.width - width) / 2, (box.height - height) / 2, width, height);
}

function drawOnDots(node: Konva.Image, { dots, fill }: Prepared, dotsPerPixel: number, context: Konva.Context): boolean {
  const native = (context as unknown as { _context?: CanvasRenderingContext2D })._context;
  if (!native || typeof native.getTransform !== 'function') return false;
  const t = native.getTransform();
  native.save();
  native.imageSmoothingEnabled = false;
  const drawn = drawDotsInBox(native, [t.a, t.b, t.c, t.d, t.e, t.f], dotsPerPixel, { width: node.width(), height: node.height() }, dots, fill);
  native.restore();
  return drawn;
}

/**
 * Runs one synchronous rendering of `nodes` (top nodes of the layer) at `dotsPerPixel` with the prepared
 * barcodes among them drawn on whole dots; a node turned by an angle that is no multiple of 90° is drawn as
 * on the canvas. Restores the nodes afterwards, whatever happens.
 */
export function withCrispBarcodes<T>(
  nodes: readonly Konva.Node[],
  prepared: CrispBarcodes,
  current: ReadonlyMap<string, Shape>,
  dotsPerPixel: number,
  render: () => T,
): T {
  const changed: Array<{ node: Konva.Image; sceneFunc: Konva.ShapeConfig['sceneFunc'] }> = [];
  try {
    for (const node of nodes) {
      const entry = prepared.get(node.id());
      if (!entry || current.get(node.id()) !== entry.shape || node.getClassName() !== 'Image') continue;
      const image = node as Konva.Image;
      const canvasDrawing = image.getAttr('sceneFunc') as Konva.ShapeConfig['sceneFunc'];
      changed.push({ node: image, sceneFunc: canvasDrawing });
      image.sceneFunc(function (this: Konva.Image, context) {
        if (drawOnDots(this, entry, dotsPerPixel, context)) return;
        if (canvasDrawing) canvasDrawing.call(this, context, this);
        else (this as unknown as { _sceneFunc(context: Konva.Context): void })._sceneFunc(context);
      });
    }
    return render();
  } finally {
    for (const { node, sceneFunc } of changed) {
      node.setAttr('sceneFunc', sceneFunc);
    }
  }
}
