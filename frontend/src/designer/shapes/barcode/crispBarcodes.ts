// Barcodes in a picture of the label at a resolution (print, export, thumbnail). The canvas stretches the
// symbol to its box, which gives bars of fractional width with soft edges; a printer's 1-bit threshold
// then prints bars of one width one dot apart. For the picture, each barcode is drawn instead on a whole
// number of dots per module, centred in its box, pixel for pixel onto the picture's dots.

import type Konva from 'konva';
import { svgDataUrl } from '../image/pictureUrl';
import type { Shape, ShapeOf } from '../types';
import { barcodeDotsPicture } from './barcodePicture';

interface Prepared {
  /** The record the picture was made from; a shape changed since is drawn as on the canvas. */
  shape: Shape;
  picture: HTMLImageElement;
  /** The background of the box, which the picture of the symbol alone may not cover. */
  fill: string;
}

export type CrispBarcodes = ReadonlyMap<string, Prepared>;

function loadPicture(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const picture = new Image();
    picture.onload = () => resolve(picture);
    picture.onerror = () => reject(new Error('The barcode picture could not be loaded'));
    picture.src = url;
  });
}

/**
 * Makes the pictures of the barcodes among `shapes` (the records, `drawn` their fields as the canvas draws
 * them) for `dotsPerPixel` picture pixels per canvas pixel. A barcode that cannot be drawn on whole dots
 * (an invalid value, a box too narrow for one dot per module) gets none and is drawn as on the canvas.
 */
export async function prepareCrispBarcodes(
  shapes: readonly Shape[],
  drawn: (shape: Shape) => Shape,
  dotsPerPixel: number,
): Promise<CrispBarcodes> {
  const prepared = new Map<string, Prepared>();
  await Promise.all(
    shapes.map(async (shape) => {
      if (shape.type !== 'barcode' || shape.visible === false) return;
      try {
        const fields = drawn(shape) as ShapeOf<'barcode'>;
        const dots = barcodeDotsPicture(fields, dotsPerPixel);
        if (dots) prepared.set(shape.id, { shape, picture: await loadPicture(svgDataUrl(dots.markup)), fill: String(fields.fill ?? '') });
      } catch {
        // Drawn as on the canvas: its placeholder says what is wrong.
      }
    }),
  );
  return prepared;
}

/** The picture's axes in dots when the node lies on the picture's grid (turned by a multiple of 90°, unscaled). */
function gridAxes(m: DOMMatrix, dotsPerPixel: number): [number, number, number, number] | null {
  const axes = [m.a, m.b, m.c, m.d].map((v) => v / dotsPerPixel);
  const rounded = axes.map(Math.round);
  if (axes.some((v, i) => Math.abs(v - rounded[i]!) > 1e-6)) return null;
  const [a, b, c, d] = rounded as [number, number, number, number];
  // One of the two forms of a quarter turn, never mirrored.
  return a * d - b * c === 1 && Math.abs(a) + Math.abs(b) === 1 ? [a, b, c, d] : null;
}

function drawOnDots(node: Konva.Image, { picture, fill }: Prepared, dotsPerPixel: number, context: Konva.Context): boolean {
  const native = (context as unknown as { _context?: CanvasRenderingContext2D })._context;
  if (!native || typeof native.getTransform !== 'function') return false;
  const m = native.getTransform();
  const axes = gridAxes(m, dotsPerPixel);
  if (!axes) return false;
  const [a, b, c, d] = axes;
  const width = node.width();
  const height = node.height();
  if (fill && fill !== 'transparent') {
    native.fillStyle = fill;
    native.fillRect(0, 0, width, height);
  }
  // The box's centre in dots, and from it the picture's corner, on a whole dot.
  const cx = m.a * (width / 2) + m.c * (height / 2) + m.e;
  const cy = m.b * (width / 2) + m.d * (height / 2) + m.f;
  const ox = Math.round(cx - (a * picture.width + c * picture.height) / 2);
  const oy = Math.round(cy - (b * picture.width + d * picture.height) / 2);
  native.setTransform(a, b, c, d, ox, oy);
  native.imageSmoothingEnabled = false;
  native.drawImage(picture, 0, 0);
  return true;
}

/**
 * Runs one synchronous rendering of `layer` at `dotsPerPixel` with the prepared barcodes drawn on whole
 * dots; a node turned by an angle that is no multiple of 90° is drawn as on the canvas. Restores the
 * nodes afterwards, whatever happens.
 */
export function withCrispBarcodes<T>(
  layer: Konva.Layer,
  prepared: CrispBarcodes,
  current: ReadonlyMap<string, Shape>,
  dotsPerPixel: number,
  render: () => T,
): T {
  const changed: Array<{ node: Konva.Image; sceneFunc: Konva.ShapeConfig['sceneFunc'] }> = [];
  try {
    for (const node of layer.getChildren()) {
      const entry = prepared.get(node.id());
      if (!entry || current.get(node.id()) !== entry.shape || node.getClassName() !== 'Image') continue;
      const image = node as Konva.Image;
      changed.push({ node: image, sceneFunc: image.getAttr('sceneFunc') as Konva.ShapeConfig['sceneFunc'] });
      image.sceneFunc(function (this: Konva.Image, context) {
        if (!drawOnDots(this, entry, dotsPerPixel, context)) {
          (this as unknown as { _sceneFunc(context: Konva.Context): void })._sceneFunc(context);
        }
      });
    }
    return render();
  } finally {
    for (const { node, sceneFunc } of changed) {
      node.setAttr('sceneFunc', sceneFunc);
    }
  }
}
