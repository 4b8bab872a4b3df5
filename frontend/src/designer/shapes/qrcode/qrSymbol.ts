// The QR Code symbol of a shape's text, and its picture: one rectangle per dark module, the symbol
// stretched over the whole box without a quiet zone.

// The symbol's encoder alone: the package's entry also carries picture renderers the program does not use.
import { create as createQrSymbol } from 'qrcode/lib/core/qrcode';
import { makePlaceholderImage, SVG_NS, svgDataUrl, xmlAttribute } from '../image/pictureUrl';
import type { QrLevel, ShapeOf } from '../types';

export const qrLevels: readonly QrLevel[] = ['L', 'M', 'Q', 'H'];

const UTF8_BOM = [0xef, 0xbb, 0xbf];

/** The bytes encoded: the text's UTF-8, preceded by the byte-order mark when it holds anything outside ASCII. */
export function qrBytes(text: string): Uint8Array {
  const utf8 = new TextEncoder().encode(text);
  if (/^[\x00-\x7f]*$/.test(text)) return utf8;
  const bytes = new Uint8Array(UTF8_BOM.length + utf8.length);
  bytes.set(UTF8_BOM);
  bytes.set(utf8, UTF8_BOM.length);
  return bytes;
}

/** The most bytes one byte-mode segment carries in the largest symbol (version 40), per level. */
export const QR_BYTE_CAPACITY: Readonly<Record<QrLevel, number>> = { L: 2953, M: 2331, Q: 1663, H: 1273 };

const isQrLevel = (level: unknown): level is QrLevel => typeof level === 'string' && (qrLevels as readonly string[]).includes(level);

export interface QrTextProblem {
  /** What is wrong, in words for the user. */
  reason: string;
  /** What the user can do about it. */
  remedy: string;
}

/** Why a text cannot become a QR code at a level; null when it can. The same cases in which `encodeQr` fails. */
export function qrTextProblem(text: unknown, level: unknown): QrTextProblem | null {
  const value = typeof text === 'string' ? text : String(text ?? '');
  if (value === '') return { reason: 'The QR code has no text to encode.', remedy: 'Please enter the text to encode.' };
  if (!isQrLevel(level)) {
    return { reason: `The error correction level ${String(level)} is none of L, M, Q and H.`, remedy: 'Please choose an error correction level.' };
  }
  const bytes = qrBytes(value).length;
  const capacity = QR_BYTE_CAPACITY[level];
  if (bytes <= capacity) return null;
  return {
    reason: `The text takes ${bytes} bytes; at error correction level ${level} a QR code holds at most ${capacity}.`,
    remedy: 'Please shorten the text or choose a lower error correction level.',
  };
}

export interface QrMatrix {
  /** Modules per side. */
  size: number;
  version: number;
  /** The bytes that the symbol holds, as its one byte-mode segment carries them. */
  segmentBytes: Uint8Array;
  isDark(row: number, col: number): boolean;
}

/**
 * Encodes the text in byte mode at the level, in the smallest version that holds it. Fails for an empty
 * text, a text too long for the level, and a level that is not one of L, M, Q and H.
 */
export function encodeQr(text: unknown, level: unknown): QrMatrix {
  const value = typeof text === 'string' ? text : String(text ?? '');
  if (value === '') throw new Error('No text to encode');
  if (!isQrLevel(level)) throw new Error(`Unknown error correction level: ${String(level)}`);
  const symbol = createQrSymbol([{ data: qrBytes(value), mode: 'byte' }], { errorCorrectionLevel: level });
  const { size } = symbol.modules;
  const segment = symbol.segments[0];
  return {
    size,
    version: symbol.version,
    segmentBytes: segment && segment.mode.id === 'Byte' ? (segment.data as Uint8Array) : new Uint8Array(),
    isDark: (row, col) => symbol.modules.get(row, col) === 1,
  };
}

/** A coordinate as written: a whole number as it is, any other with two decimals. */
export function svgCoordinate(value: number): string {
  const rounded = Math.round(value * 100) / 100;
  return Number.isInteger(rounded) ? String(rounded) : rounded.toFixed(2);
}

type QrFields = Pick<ShapeOf<'qrcode'>, 'text' | 'level' | 'fill' | 'stroke' | 'width' | 'height'>;

/** The symbol's markup at the box's size; fails where the encoding fails or the box has no area. */
export function qrSvgMarkup(shape: QrFields): string {
  const { width, height } = shape;
  if (!(width > 0 && height > 0)) throw new Error('The box has no area');
  const matrix = encodeQr(shape.text, shape.level);
  const n = matrix.size;
  const xs = Array.from({ length: n + 1 }, (_, j) => svgCoordinate((j * width) / n));
  const ys = Array.from({ length: n + 1 }, (_, i) => svgCoordinate((i * height) / n));
  const modules: string[] = [];
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      if (matrix.isDark(i, j)) modules.push(`M${xs[j]} ${ys[i]}H${xs[j + 1]}V${ys[i + 1]}H${xs[j]}Z`);
    }
  }
  const crisp = 'shape-rendering:crispEdges';
  return (
    `<svg xmlns="${SVG_NS}" width="${svgCoordinate(width)}" height="${svgCoordinate(height)}">` +
    `<rect x="0" y="0" width="${svgCoordinate(width)}" height="${svgCoordinate(height)}" fill="${xmlAttribute(shape.fill)}" style="${crisp}"/>` +
    `<path d="${modules.join('')}" fill="${xmlAttribute(shape.stroke)}" style="${crisp}"/>` +
    `</svg>`
  );
}

/** The picture the shape draws: its symbol, or the placeholder when the symbol cannot be made. */
export function qrPictureUrl(shape: QrFields): string {
  try {
    return svgDataUrl(qrSvgMarkup(shape));
  } catch {
    return makePlaceholderImage(shape);
  }
}
