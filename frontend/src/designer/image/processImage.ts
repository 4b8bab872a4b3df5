// The import's pipeline on raster surfaces of the page: the cropped region scaled into the working raster,
// then the two-tone passes.

import { cropInPicture, workingRasterSize, type Area, type Size } from './cropGeometry';
import { twoTone, type ProcessingOptions, type Raster } from './rasterPasses';

export interface ProcessInput {
  source: CanvasImageSource;
  /** The picture's own size in pixels. */
  natural: Size;
  /** The completed crop in pixels of the shown picture; null for the whole picture. */
  crop: Area | null;
  /** The shown picture's size the crop was made on. */
  shown: Size | null;
  /** The label's size in canvas pixels. */
  canvasSize: Size;
  options: ProcessingOptions;
}

function surface(size: Size): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  // Read back pixel by pixel.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('No raster could be made');
  return { canvas, context };
}

/** The region of the source to work on, in the picture's own pixels: the crop, or the whole picture. */
function sourceRegion(input: ProcessInput): Area {
  const whole = { x: 0, y: 0, width: input.natural.width, height: input.natural.height };
  return input.crop ? cropInPicture(input.crop, input.shown ?? input.natural, input.natural) : whole;
}

/**
 * The processed raster: black on transparent, trimmed when asked. The region is drawn straight into the
 * working raster, so no raster larger than that is ever made, whatever the size of the picture.
 */
export function processImage(input: ProcessInput): Raster {
  const region = sourceRegion(input);
  const working = workingRasterSize(input.canvasSize, region);
  const { context } = surface(working);
  context.drawImage(input.source, region.x, region.y, region.width, region.height, 0, 0, working.width, working.height);
  const pixels = context.getImageData(0, 0, working.width, working.height);
  return twoTone({ width: working.width, height: working.height, data: pixels.data }, input.options);
}

/** A raster as a PNG data URL; fails when the engine cannot encode it. */
export function rasterToPngDataUrl(raster: Raster): string {
  const { canvas, context } = surface(raster);
  const image = context.createImageData(raster.width, raster.height);
  image.data.set(raster.data);
  context.putImageData(image, 0, 0);
  const url = canvas.toDataURL('image/png');
  // An engine that cannot encode the raster answers an empty data URL, which would show a broken picture.
  if (!url.startsWith('data:image/png')) throw new Error('The processed picture could not be encoded.');
  return url;
}
