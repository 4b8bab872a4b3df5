// Recolouring a picture: the printable part of a black-on-transparent picture takes the stroke colour.

export interface Rgb {
  r: number;
  g: number;
  b: number;
}

/** The stroke that leaves a picture as it was loaded. */
export const UNTINTED = '#000000';

/**
 * The tint of a stroke colour, or null when the picture is drawn as loaded: for black, and for a colour
 * that is not written in hexadecimal (the colour picker only writes that form).
 */
export function tintOf(stroke: unknown): Rgb | null {
  if (typeof stroke !== 'string' || stroke === UNTINTED) return null;
  let hex = stroke.trim();
  if (/^#[0-9a-f]{3}$/i.test(hex)) hex = '#' + [...hex.slice(1)].map((d) => d + d).join('');
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})(?:[0-9a-f]{2})?$/i.exec(hex);
  if (!match) return null;
  return { r: parseInt(match[1], 16), g: parseInt(match[2], 16), b: parseInt(match[3], 16) };
}

/** Gives every pixel of an RGBA buffer the tint's colour, keeping its alpha. */
export function tintPixels(data: Uint8ClampedArray, tint: Rgb): void {
  for (let i = 0; i < data.length; i += 4) {
    data[i] = tint.r;
    data[i + 1] = tint.g;
    data[i + 2] = tint.b;
  }
}

/** Largest side of the off-screen rendering; a hostile picture size must not ask for an endless raster. */
export const MAX_TINT_SIDE = 8192;

/**
 * The pixel ratio of the off-screen rendering: the picture's own resolution in the box, so that a picture
 * shrunk on the label keeps its detail when tinted; never so high that the rendering outgrows
 * `MAX_TINT_SIDE`.
 */
export function tintPixelRatio(picture: { width: number; height: number }, box: { width: number; height: number }): number {
  const ratio = Math.max(picture.width / box.width, picture.height / box.height);
  const cap = MAX_TINT_SIDE / Math.max(box.width, box.height, 1);
  if (!Number.isFinite(ratio) || ratio <= 0) return 1;
  return Math.min(ratio, cap);
}
