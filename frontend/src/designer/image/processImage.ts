// The import's pipeline on raster surfaces of the page: crop at the picture's own resolution, scale to the
// working raster, then the two-tone passes.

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

/** The region of the source to work on, at the picture's own resolution. */
function croppedSource(input: ProcessInput): { image: CanvasImageSource; size: Size } {
  const whole = { image: input.source, size: input.natural };
  if (!input.crop) return whole;
  try {
    const region = cropInPicture(input.crop, input.shown ?? input.natural, input.natural);
    const size = { width: Math.max(1, Math.round(region.width)), height: Math.max(1, Math.round(region.height)) };
    const { canvas, context } = surface(size);
    context.drawImage(input.source, region.x, region.y, region.width, region.height, 0, 0, size.width, size.height);
    return { image: canvas, size };
  } catch (error) {
    console.error('Error creating cropped image:', error);
    return whole;
  }
}

/** The processed raster: black on transparent, trimmed when asked. */
export function processImage(input: ProcessInput): Raster {
  const { image, size } = croppedSource(input);
  const working = workingRasterSize(input.canvasSize, size);
  const { context } = surface(working);
  context.drawImage(image, 0, 0, working.width, working.height);
  const pixels = context.getImageData(0, 0, working.width, working.height);
  return twoTone({ width: working.width, height: working.height, data: pixels.data }, input.options);
}

/** A raster as a PNG data URL. */
export function rasterToPngDataUrl(raster: Raster): string {
  const { canvas, context } = surface(raster);
  const image = context.createImageData(raster.width, raster.height);
  image.data.set(raster.data);
  context.putImageData(image, 0, 0);
  return canvas.toDataURL('image/png');
}
