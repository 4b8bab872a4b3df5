// The per-pixel passes that turn a picture into black on transparent for a thermal printer: threshold,
// optional smoothing of the edges, and trimming of empty margins. They work on plain RGBA buffers.

export interface Raster {
  width: number;
  height: number;
  /** RGBA, row by row. */
  data: Uint8ClampedArray;
}

/**
 * The luminance of a pixel as it shows over white paper: its colour composited over white by its alpha, so
 * a fully transparent pixel is white and a faint shadow (alpha 20 of black) is a light grey, not black.
 */
export function luminance(data: Uint8ClampedArray, i: number): number {
  const alpha = data[i + 3] / 255;
  const grey = 0.3 * data[i] + 0.59 * data[i + 1] + 0.11 * data[i + 2];
  return grey * alpha + 255 * (1 - alpha);
}

function paint(data: Uint8ClampedArray, i: number, white: boolean): void {
  const v = white ? 255 : 0;
  data[i] = v;
  data[i + 1] = v;
  data[i + 2] = v;
  data[i + 3] = white ? 0 : 255;
}

/**
 * White (and fully transparent) where the luminance reaches the threshold, opaque black below it; the
 * other way round when inverted. Works in place.
 */
export function thresholdRaster(raster: Raster, threshold: number, invert: boolean): void {
  const { data } = raster;
  for (let i = 0; i < data.length; i += 4) {
    const white = luminance(data, i) >= threshold;
    paint(data, i, invert ? !white : white);
  }
}

/**
 * Smooths the two-tone edges: a pixel is white when the mean red value of its 3 x 3 neighbourhood inside
 * the raster reaches 0.8 x the threshold, black otherwise. The means come from the raster as it was
 * before this pass. Works in place.
 */
export function smoothRaster(raster: Raster, threshold: number): void {
  const { width, height, data } = raster;
  const before = data.slice();
  const limit = 0.8 * threshold;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      let total = 0;
      let count = 0;
      for (let dy = -1; dy <= 1; dy++) {
        const ny = y + dy;
        if (ny < 0 || ny >= height) continue;
        for (let dx = -1; dx <= 1; dx++) {
          const nx = x + dx;
          if (nx < 0 || nx >= width) continue;
          total += before[(ny * width + nx) * 4];
          count++;
        }
      }
      paint(data, (y * width + x) * 4, total / count >= limit);
    }
  }
}

export interface TrimBox {
  left: number;
  top: number;
  /** Inclusive. */
  right: number;
  bottom: number;
}

/**
 * The columns and rows from the first to the last that hold a black (opaque) pixel, both ends included.
 * A direction without any keeps its whole extent.
 */
export function trimBox(raster: Raster): TrimBox {
  const { width, height, data } = raster;
  let left = width;
  let right = -1;
  let top = height;
  let bottom = -1;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (data[(y * width + x) * 4 + 3] === 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (right < 0) {
    left = 0;
    right = width - 1;
  }
  if (bottom < 0) {
    top = 0;
    bottom = height - 1;
  }
  return { left, top, right, bottom };
}

/** The raster cut to the box. */
export function cutRaster(raster: Raster, box: TrimBox): Raster {
  const width = box.right - box.left + 1;
  const height = box.bottom - box.top + 1;
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    const from = ((box.top + y) * raster.width + box.left) * 4;
    data.set(raster.data.subarray(from, from + width * 4), y * width * 4);
  }
  return { width, height, data };
}

export interface ProcessingOptions {
  threshold: number;
  invertColor: boolean;
  smoothEdges: boolean;
  removeWhitespace: boolean;
}

/** Threshold, smoothing and trimming as the settings ask; answers the raster to show. */
export function twoTone(raster: Raster, options: ProcessingOptions): Raster {
  thresholdRaster(raster, options.threshold, options.invertColor);
  if (options.smoothEdges) smoothRaster(raster, options.threshold);
  return options.removeWhitespace ? cutRaster(raster, trimBox(raster)) : raster;
}
