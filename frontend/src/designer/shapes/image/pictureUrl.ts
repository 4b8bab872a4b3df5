// Pictures made from SVG markup, and the placeholder shown where a picture cannot be made (a broken image,
// a barcode value its format refuses, a QR code that cannot be encoded).

import type { Shape } from '../types';

export const SVG_NS = 'http://www.w3.org/2000/svg';
const SVG_DATA_URL_PREFIX = 'data:image/svg+xml;base64,';

/** Base64 of the text's UTF-8 bytes: markup may hold any character (a barcode value, a font name). */
export function base64OfText(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

/** A picture of SVG markup as a data URL. */
export function svgDataUrl(markup: string): string {
  return SVG_DATA_URL_PREFIX + base64OfText(markup);
}

/** The markup of an SVG text, decoded from a data URL made by `svgDataUrl`. */
export function markupOfSvgDataUrl(url: string): string {
  if (!url.startsWith(SVG_DATA_URL_PREFIX)) throw new Error('Not an SVG picture');
  const binary = atob(url.slice(SVG_DATA_URL_PREFIX.length));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

/** A value inside a double-quoted XML attribute. */
export function xmlAttribute(value: unknown): string {
  return String(value)
    .replace(/&/g, '&amp;')
    .replace(/"/g, '&quot;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;');
}

/** A finite number as written into markup; anything else as 0. */
function plainNumber(value: unknown): string {
  const n = Number(value);
  return String(Number.isFinite(n) ? n : 0);
}

/** A rectangle in the shape's stroke colour that fills its box. */
export function makePlaceholderImage(shape: Pick<Shape, 'width' | 'height' | 'stroke'>): string {
  const markup =
    `<svg xmlns="${SVG_NS}" width="${plainNumber(shape.width)}" height="${plainNumber(shape.height)}">` +
    `<rect width="100%" height="100%" fill="${xmlAttribute(shape.stroke)}"/></svg>`;
  return svgDataUrl(markup);
}
