// The label as a PNG picture: only the design's shapes (and, on request, the label's background), over
// exactly the label's rectangle, at a chosen resolution, drawn by the live canvas so that what is printed
// is what the renderers draw on screen.

import Konva from 'konva';
import type { SceneCanvas } from 'konva/lib/Canvas';
import { useDesignStore } from '../designStore';
import { CANVAS_DPI, getLabelSize, getLabelType, MM_PER_INCH } from '../labelParameters';
import { prepareCrispBarcodes, withCrispBarcodes } from '../shapes/barcode/crispBarcodes';
import { getShapeDefaults } from '../shapes/model';
import type { Shape } from '../shapes/types';
import { whenAssetsSettled } from '../drawing/assetLoads';
import { BACKGROUND_STROKE_WIDTH } from './decorations';
import { unseenChanges } from './layerDrawing';
import { DotPictureWriter } from './printDots';
import { BACKGROUND_ID, EDITING_AID_NAME } from '../shapes/contract';
import { getDesignStage } from './stageAccess';

/** None: transparent where no shape is; label: the label's white background, without its outline; white: opaque white. */
export type LabelBackground = 'none' | 'label' | 'white';

export interface RenderLabelImageOptions {
  /**
   * Printer dots per inch: the picture then has one pixel per dot, round(mm / 25.4 × dpi) on each side,
   * the figure the native print side computes. Takes the place of `pixelRatio`.
   */
  dpi?: number;
  /** Picture pixels per canvas pixel (dpi / 96 for a printer); used when no dpi is given. */
  pixelRatio?: number;
  background?: LabelBackground;
  /** Raise each side to at least 1 pixel (the library's thumbnail). */
  minimumArea?: boolean;
}

export const STAGE_NOT_FOUND = 'Stage is not found!';
export const LAYER_NOT_FOUND = 'Layer is not found!';

export interface PictureGeometry {
  pixelRatio: number;
  /** The picture's size in pixels. */
  width: number;
  height: number;
}

/**
 * The resolution and pixel size of a picture of a label of `canvasSize` canvas pixels and `labelMm`
 * millimetres. Sizes are rounded, never cut, so a 60 mm label at 300 dpi is 709 pixels wide.
 */
export function pictureGeometry(
  canvasSize: { width: number; height: number },
  labelMm: { width: number; height: number },
  options: Pick<RenderLabelImageOptions, 'dpi' | 'pixelRatio' | 'minimumArea'>,
): PictureGeometry {
  const floor = options.minimumArea ? 1 : 0;
  if (options.dpi !== undefined) {
    const dpi = options.dpi;
    if (!(Number.isFinite(dpi) && dpi > 0)) throw new Error(`Invalid resolution: ${dpi} dpi`);
    return {
      pixelRatio: dpi / CANVAS_DPI,
      width: Math.max(floor, Math.round((labelMm.width / MM_PER_INCH) * dpi)),
      height: Math.max(floor, Math.round((labelMm.height / MM_PER_INCH) * dpi)),
    };
  }
  const ratio = options.pixelRatio ?? 1;
  if (!(Number.isFinite(ratio) && ratio > 0)) throw new Error(`Invalid pixel ratio: ${ratio}`);
  return {
    pixelRatio: ratio,
    width: Math.max(floor, Math.round(canvasSize.width * ratio)),
    height: Math.max(floor, Math.round(canvasSize.height * ratio)),
  };
}

interface Remembered {
  node: Konva.Node;
  visible: boolean;
}

/** Shows the shapes alone (and the background if asked) for one synchronous rendering, then restores. */
function withDesignOnly<T>(stage: Konva.Stage, layer: Konva.Layer, background: LabelBackground, render: () => T): T {
  const shapeIds = new Set(useDesignStore.getState().shapes.map((shape) => shape.id));
  const scale = stage.scale();
  const position = stage.position();
  const children = layer.getChildren().slice();
  const remembered: Remembered[] = children.map((node) => ({ node, visible: node.visible() }));
  // Editing aids drawn inside a shape's node (a selected path text's curve) are no part of the design.
  const aids: Remembered[] = layer
    .find(`.${EDITING_AID_NAME}`)
    .map((node) => ({ node, visible: node.visible() }));
  const backdrop = children.find((node) => node.id() === BACKGROUND_ID) as Konva.Shape | undefined;
  const backdropStroke = backdrop?.strokeWidth();
  try {
    stage.scale({ x: 1, y: 1 });
    stage.position({ x: 0, y: 0 });
    for (const node of children) {
      // A shape hidden while its text is edited in place is still part of the design. The background is
      // painted under the picture afterwards, to its very edges.
      node.visible(shapeIds.has(node.id()));
    }
    for (const { node } of aids) node.visible(false);
    if (backdrop && background !== 'none') backdrop.strokeWidth(0);
    return render();
  } finally {
    stage.scale(scale);
    stage.position(position);
    for (const { node, visible } of remembered) node.visible(visible);
    for (const { node, visible } of aids) node.visible(visible);
    if (backdrop && background !== 'none') backdrop.strokeWidth(backdropStroke ?? BACKGROUND_STROKE_WIDTH);
  }
}

/**
 * Opaque white under what is drawn, on the same raster: the whole picture, or for a round label's own
 * background the disc that touches its four edges, the corners left clear. The canvas's background node
 * is inset by its outline and ends short of a fractional last dot, which would leave the picture a frame
 * of clear and half-clear pixels.
 */
function paintBackground(raster: HTMLCanvasElement, disc: boolean): void {
  const context = raster.getContext('2d');
  if (!context) throw new Error('No raster could be made for the picture');
  context.save();
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.globalCompositeOperation = 'destination-over';
  context.fillStyle = '#FFFFFF';
  if (disc) {
    context.beginPath();
    context.ellipse(raster.width / 2, raster.height / 2, raster.width / 2, raster.height / 2, 0, 0, 2 * Math.PI);
    context.fill();
  } else {
    context.fillRect(0, 0, raster.width, raster.height);
  }
  context.restore();
}

/**
 * Text a little heavier for one rendering at a printer resolution: each letter's outline widened by half a
 * dot, so that a stroke thinner than a dot still darkens some dot past the printer's threshold instead of
 * greying two and vanishing. Text with an outline of its own keeps it.
 */
function withHeavierText<T>(roots: readonly Konva.Node[], dotsPerPixel: number, render: () => T): T {
  const changed: Array<{ node: Konva.Shape; attrs: Record<string, unknown> }> = [];
  const isText = (n: Konva.Node) => n.getClassName() === 'Text' || n.getClassName() === 'TextPath';
  const texts = roots.flatMap((root) => [
    ...(isText(root) ? [root as Konva.Shape] : []),
    ...('find' in root ? (root as Konva.Container).find<Konva.Shape>(isText) : []),
  ]);
  try {
    for (const node of texts) {
      if (node.strokeEnabled() && node.stroke() && node.strokeWidth() > 0) continue;
      const fill = node.fill();
      if (typeof fill !== 'string' || fill === '') continue;
      changed.push({
        node,
        attrs: {
          stroke: node.getAttr('stroke'),
          strokeWidth: node.getAttr('strokeWidth'),
          strokeEnabled: node.getAttr('strokeEnabled'),
          dashEnabled: node.getAttr('dashEnabled'),
          lineJoin: node.getAttr('lineJoin'),
        },
      });
      node.setAttrs({ stroke: fill, strokeWidth: TEXT_GROWTH_DOTS / dotsPerPixel, strokeEnabled: true, dashEnabled: false, lineJoin: 'round' });
    }
    return render();
  } finally {
    for (const { node, attrs } of changed) node.setAttrs(attrs);
  }
}

/** How much wider a letter's strokes are drawn in a picture at a printer resolution, in dots. */
const TEXT_GROWTH_DOTS = 0.5;

/** A shape's fields as the renderers draw them: laid over its type's defaults. */
const asDrawn = (shape: Shape) => ({ ...getShapeDefaults(shape.type), ...shape }) as Shape;

function encode(canvas: HTMLCanvasElement): string {
  const url = canvas.toDataURL('image/png');
  if (!url.startsWith('data:image/png;base64,')) throw new Error('The picture could not be encoded');
  return url;
}

/**
 * Renders the label as a PNG data URL. Waits first until every picture and font of the label has arrived;
 * the stage is then changed and restored within one synchronous step, so the screen never shows it.
 * Barcodes are drawn on whole picture pixels per module, so that they scan after a printer's threshold.
 */
export async function renderLabelImage(options: RenderLabelImageOptions = {}): Promise<string> {
  await whenAssetsSettled();
  const stage = getDesignStage();
  if (!stage) throw new Error(STAGE_NOT_FOUND);
  const layer = stage.getLayers()[0];
  if (!layer) throw new Error(LAYER_NOT_FOUND);
  const background = options.background ?? 'none';
  const canvasSize = useDesignStore.getState().canvasSizePixels;
  const geometry = pictureGeometry(canvasSize, getLabelSize('mm'), options);
  if (geometry.width < 1 || geometry.height < 1) throw new Error('The label has no area to render');
  const ratio = geometry.pixelRatio;
  const barcodes = prepareCrispBarcodes(useDesignStore.getState().shapes, asDrawn, ratio);
  const current = new Map(useDesignStore.getState().shapes.map((shape) => [shape.id, shape]));
  // Only pictures for a printer are thresholded; a thumbnail keeps its text as drawn.
  const forPrinter = options.dpi !== undefined;
  const heavier = <T,>(render: () => T) => (forPrinter ? withHeavierText(layer.getChildren(), ratio, render) : render());

  return withDesignOnly(stage, layer, background, () =>
    heavier(() => withCrispBarcodes(layer.getChildren(), barcodes, current, ratio, () => {
      // The scene graph cuts a fractional canvas size down; half a pixel more gives exactly the rounded size.
      const rendered = stage.toCanvas({
        x: 0,
        y: 0,
        width: (geometry.width + 0.5) / ratio,
        height: (geometry.height + 0.5) / ratio,
        pixelRatio: ratio,
      });
      if (background !== 'none') paintBackground(rendered, background === 'label' && getLabelType() === 'circle');
      return encode(rendered);
    })),
  );
}

/**
 * A top node of the design as the picture shows it, for one synchronous drawing: shown (a shape hidden while
 * its text is edited in place is still part of the design), without the editing aids drawn inside it.
 */
function withPrintedLook(node: Konva.Node, draw: () => void): void {
  const hidden = !node.visible();
  const aids: Remembered[] = 'find' in node ? (node as Konva.Container).find(`.${EDITING_AID_NAME}`).map((aid) => ({ node: aid, visible: aid.visible() })) : [];
  try {
    if (hidden) node.visible(true);
    for (const aid of aids) aid.node.visible(false);
    draw();
  } finally {
    for (const aid of aids) aid.node.visible(aid.visible);
    if (hidden) node.visible(false);
  }
}

/** How long one task of the print picture works before it lets the page go on: frames and keys come between. */
const SLICE_MS = 8;

/** Posted as a message: unlike a timer, it is not held back after a few in a row. */
const nextTask = () =>
  new Promise<void>((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });

export const PICTURE_SUPERSEDED = 'The design changed while its print picture was drawn';

export interface PrintPictureOptions {
  /** Ends the drawing at its next step, which then rejects with the signal's reason. */
  signal?: AbortSignal;
  /**
   * Asked before each step: true once someone waits for the picture (a click on Print), from when on the
   * rest is drawn in one piece, without letting the page go on between the steps.
   */
  awaited?: () => boolean;
  /**
   * Settles once someone waits for the picture: the pause between two steps then ends at once, rather than
   * after the page's frames and tasks queued meanwhile.
   */
  whenAwaited?: Promise<unknown>;
}

/**
 * The print picture: the label at one pixel per printer dot over opaque white, as renderLabelImage draws it
 * for a printer, turned into the printer's dots by the rule of isDot (none outside a round label's disc, which
 * the canvas shades) and written as a 1-bit grey PNG data URL, which the native side takes row by row as it
 * is. Until it is awaited, the work is done a few milliseconds at a time, in tasks of its own, so that the
 * page goes on meanwhile; each step changes and restores the nodes it draws within itself, unseen by the
 * screen. It rejects with PICTURE_SUPERSEDED when the design changes before it is done.
 */
export async function renderPrintPicture(dpi: number, { signal, awaited = () => false, whenAwaited }: PrintPictureOptions = {}): Promise<string> {
  await whenAssetsSettled();
  const stage = getDesignStage();
  if (!stage) throw new Error(STAGE_NOT_FOUND);
  const layer = stage.getLayers()[0];
  if (!layer) throw new Error(LAYER_NOT_FOUND);
  const design = useDesignStore.getState();
  const geometry = pictureGeometry(design.canvasSizePixels, getLabelSize('mm'), { dpi });
  if (geometry.width < 1 || geometry.height < 1) throw new Error('The label has no area to render');
  const ratio = geometry.pixelRatio;
  const ids = new Set(design.shapes.map((shape) => shape.id));
  const nodes = layer.getChildren().filter((node) => ids.has(node.id()));
  const stillCurrent = () => {
    signal?.throwIfAborted();
    const now = useDesignStore.getState();
    if (now.shapes !== design.shapes || now.canvasSizePixels !== design.canvasSizePixels || stage.getLayers()[0] !== layer) throw new Error(PICTURE_SUPERSEDED);
    if (nodes.some((node) => node.getLayer() !== layer)) throw new Error(PICTURE_SUPERSEDED);
  };
  const current = new Map(design.shapes.map((shape) => [shape.id, shape]));
  // A raster of the kind the layer draws on; the half pixel as in renderLabelImage.
  const Raster = layer.getCanvas().constructor as new (config: { width: number; height: number; pixelRatio: number }) => SceneCanvas;
  const raster = new Raster({ width: (geometry.width + 0.5) / ratio, height: (geometry.height + 0.5) / ratio, pixelRatio: ratio });
  // A step's end, and the pause after it, while nobody waits for the picture; none once somebody does.
  const stepEnd = () => (awaited() ? Infinity : performance.now() + SLICE_MS);
  const pause = () => (awaited() ? Promise.resolve() : whenAwaited ? Promise.race([nextTask(), whenAwaited]) : nextTask());
  try {
    // The nodes in drawing order, each as stage.toCanvas draws it with the stage at scale 1 and at the
    // origin: relative to the layer, which has no transform of its own.
    for (let next = 0; next < nodes.length; ) {
      await pause();
      stillCurrent();
      const until = stepEnd();
      unseenChanges(layer, () => {
        do {
          const node = nodes[next++]!;
          // Each barcode's dots are made in the step that draws it, which keeps every step short.
          const barcodes = prepareCrispBarcodes([current.get(node.id())!], asDrawn, ratio);
          withPrintedLook(node, () =>
            withHeavierText([node], ratio, () => withCrispBarcodes([node], barcodes, current, ratio, () => node.drawScene(raster, layer))),
          );
        } while (next < nodes.length && performance.now() < until);
      });
    }
    (raster as unknown as { _releaseIsolationCanvas?: () => void })._releaseIsolationCanvas?.();
    await pause();
    stillCurrent();
    const context = raster._canvas.getContext('2d');
    if (!context) throw new Error('No raster could be made for the picture');
    const { width, height } = geometry;
    // A round label prints nothing outside its disc: those dots would land beside a die-cut label. The
    // writer takes each pixel as it shows over white, exactly as painting white under the raster would
    // leave it, without painting millions of pixels.
    const writer = new DotPictureWriter(width, height, { round: getLabelType() === 'circle', overWhite: true });
    const band = Math.max(1, Math.floor(BAND_PIXELS / width));
    for (let y = 0; y < height; ) {
      await pause();
      signal?.throwIfAborted();
      const until = stepEnd();
      do {
        const rows = Math.min(band, height - y);
        writer.add(context.getImageData(0, y, width, rows).data, rows);
        y += rows;
      } while (y < height && performance.now() < until);
    }
    await pause();
    signal?.throwIfAborted();
    return writer.finish();
  } finally {
    Konva.Util.releaseCanvas(raster._canvas);
  }
}

/** Pixels read from the raster at a time: a band a few milliseconds' work, whatever the label's width. */
const BAND_PIXELS = 128 * 1024;
