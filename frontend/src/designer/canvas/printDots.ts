// The label as the printer's dots: the rule that makes a pixel a dot, and the 1-bit PNG picture that carries
// the dots to the native side, which takes its rows as they are (and to the print dialog's preview, which
// shows what will print).

import { DotDeflater } from './dotDeflate';
import { PNG_SIGNATURE, chunkType, crc32, joinBytes, pngChunk, pngHeader } from './pngFile';

/**
 * A dot prints where a pixel's grey, (2126 R + 7152 G + 722 B) / 10000 with the remainder dropped, is below
 * 128; alpha takes no part. It is the rule of every printer language here, the one the native side applies
 * to a picture in any other form: the grey is below 128 exactly when the weighted sum is below 1,280,000.
 */
export function isDot(r: number, g: number, b: number): boolean {
  return 2126 * r + 7152 * g + 722 * b < 1_280_000;
}

const GREY = 0; // the PNG colour type

/** Whether a word read from pixel bytes has the first byte, red, in its low byte. */
const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

/** Bytes of one PNG row of a 1-bit picture `width` pixels wide: the filter byte and the packed pixels. */
export const dotRowBytes = (width: number) => 1 + Math.ceil(width / 8);

/**
 * Packs `rows` rows of RGBA pixels (`width` a row, as a 2D context reads them) into the rows of a 1-bit grey
 * PNG: each the filter byte 0 (none), then eight pixels a byte, the leftmost in the top bit, a 1 bit for
 * white, where no dot prints. The bits after the last pixel of a row stay 0. With `overWhite`, each pixel
 * is taken as it shows over opaque white (see overWhiteWord); otherwise its alpha takes no part.
 */
export function packDotRows(rgba: Uint8ClampedArray | Uint8Array, width: number, rows: number, overWhite = false): Uint8Array {
  const stride = dotRowBytes(width);
  const out = new Uint8Array(stride * rows);
  // A pixel at a time as one word, and the rule asked once for each run of one colour: a label is mostly
  // long runs of white and of black, eight pixels of one colour make a byte at once, and a 600 dpi picture
  // has millions of pixels. Pixels that cannot be read as words in place are copied once to where they can.
  const count = width * rows;
  const inPlace = LITTLE_ENDIAN && rgba.byteOffset % 4 === 0;
  const words = inPlace ? new Uint32Array(rgba.buffer, rgba.byteOffset, count) : wordsOf(rgba, count);
  let last = -1;
  let white = 0;
  const whole = width >> 3;
  for (let y = 0; y < rows; y++) {
    let at = y * stride + 1;
    let p = y * width;
    for (let j = 0; j < whole; j++, p += 8) {
      const first = words[p]!;
      if (
        first === last &&
        words[p + 1] === first &&
        words[p + 2] === first &&
        words[p + 3] === first &&
        words[p + 4] === first &&
        words[p + 5] === first &&
        words[p + 6] === first &&
        words[p + 7] === first
      ) {
        if (white) out[at] = 0xff;
        at++;
        continue;
      }
      let byte = 0;
      for (let k = 0; k < 8; k++) {
        const word = words[p + k]!;
        if (word !== last) {
          last = word;
          white = whiteBit(overWhite ? overWhiteWord(word) : word);
        }
        byte = (byte << 1) | white;
      }
      out[at++] = byte;
    }
    let byte = 0;
    let bits = 0;
    for (let x = whole * 8; x < width; x++, p++, bits++) {
      const word = words[p]!;
      if (word !== last) {
        last = word;
        white = whiteBit(overWhite ? overWhiteWord(word) : word);
      }
      byte = (byte << 1) | white;
    }
    if (bits > 0) out[at] = byte << (8 - bits);
  }
  return out;
}

/** 1 where the pixel of a word (red in its low byte) prints no dot, by the rule of isDot. */
const whiteBit = (word: number) => (isDot(word & 0xff, (word >>> 8) & 0xff, (word >>> 16) & 0xff) ? 0 : 1);

/**
 * The opaque pixel a pixel of a picture drawn over transparency makes over white, as the canvas paints
 * white under it ('destination-over'): each colour premultiplied by its alpha, as the canvas keeps it, plus
 * white times what the alpha leaves. The canvas hands its pixels out unpremultiplied and rounded to the
 * nearest, so rounding them back gives exactly what it keeps, and the result is the canvas's own, byte for
 * byte, at a fraction of the cost of painting millions of pixels.
 */
export function overWhiteWord(word: number): number {
  const alpha = word >>> 24;
  if (alpha === 255) return word;
  if (alpha === 0) return 0xffffffff;
  // round(colour × alpha / 255) + 255 − alpha in whole numbers: a count of 255ths never ends in a half.
  const clear = 255 - alpha;
  const r = (((word & 0xff) * alpha * 2 + 255) / 510) | 0;
  const g = ((((word >>> 8) & 0xff) * alpha * 2 + 255) / 510) | 0;
  const b = ((((word >>> 16) & 0xff) * alpha * 2 + 255) / 510) | 0;
  return ((r + clear) | ((g + clear) << 8) | ((b + clear) << 16) | 0xff000000) >>> 0;
}

/** `count` pixels as words with red in the low byte, whatever the machine's byte order and the bytes' offset. */
function wordsOf(rgba: Uint8ClampedArray | Uint8Array, count: number): Uint32Array {
  const words = new Uint32Array(count);
  for (let p = 0; p < count; p++) words[p] = (rgba[4 * p]! | (rgba[4 * p + 1]! << 8) | (rgba[4 * p + 2]! << 16) | (rgba[4 * p + 3]! << 24)) >>> 0;
  return words;
}

/**
 * The pixels of row `y` that lie on a round label: those whose centre is inside the disc that touches the
 * four edges of a `width` × `height` picture, from `from` to `to` inclusive (none when `from` > `to`). The
 * canvas shades the rest as lying outside the label.
 */
export function discSpan(width: number, height: number, y: number): { from: number; to: number } {
  const [rx, ry] = [width / 2, height / 2];
  const dy = (y + 0.5 - ry) / ry;
  if (!(Math.abs(dy) < 1)) return { from: 0, to: -1 };
  const half = rx * Math.sqrt(1 - dy * dy);
  return { from: Math.max(0, Math.ceil(rx - half - 0.5)), to: Math.min(width - 1, Math.floor(rx + half - 0.5)) };
}

/** Clears the dots of packed rows (as packDotRows writes them, from picture row `first`) outside the disc. */
function blankOutsideDisc(packed: Uint8Array, width: number, height: number, first: number, rows: number): void {
  const stride = dotRowBytes(width);
  // White, a 1 bit, for pixels from..to-1 of a row starting at byte `at` (after its filter byte).
  const whiten = (at: number, from: number, to: number) => {
    for (let x = from; x < to; ) {
      if ((x & 7) === 0 && x + 8 <= to) {
        packed[at + (x >> 3)] = 0xff;
        x += 8;
      } else {
        packed[at + (x >> 3)]! |= 0x80 >> (x & 7);
        x++;
      }
    }
  };
  for (let r = 0; r < rows; r++) {
    const { from, to } = discSpan(width, height, first + r);
    const at = r * stride + 1;
    if (from > to) {
      whiten(at, 0, width);
      continue;
    }
    whiten(at, 0, from);
    whiten(at, to + 1, width);
  }
}

/** The standard Base64 text of `bytes`. */
function base64(bytes: Uint8Array): string {
  const own = (bytes as Uint8Array & { toBase64?: () => string }).toBase64;
  if (typeof own === 'function') return own.call(bytes);
  let binary = '';
  const step = 0x8000; // arguments to one call
  for (let at = 0; at < bytes.length; at += step) binary += String.fromCharCode(...bytes.subarray(at, at + step));
  return btoa(binary);
}

/** Rows are handed to the compressor in parts of at least this many bytes, each a block of the stream. */
const DEFLATE_PART = 64 * 1024;

export interface DotPictureOptions {
  /** The picture is of a round label: nothing prints outside its disc (discSpan). */
  round?: boolean;
  /** The rows are of a drawing over transparency, printed as it shows over white (overWhiteWord). */
  overWhite?: boolean;
}

/**
 * Writes the 1-bit PNG of a picture band by band, compressed as it comes, so that the work can be spread
 * over several tasks of the page.
 */
export class DotPictureWriter {
  private readonly parts: Uint8Array[] = [];
  /** The picture chunk's CRC so far, made as its compressed parts come. */
  private crc = crc32(chunkType('IDAT'));
  private readonly deflater: DotDeflater;
  private pending: Uint8Array[] = [];
  private pendingBytes = 0;
  private written = 0;

  private readonly round: boolean;
  private readonly overWhite: boolean;

  constructor(
    readonly width: number,
    readonly height: number,
    { round = false, overWhite = false }: DotPictureOptions = {},
  ) {
    this.round = round;
    this.overWhite = overWhite;
    this.deflater = new DotDeflater(dotRowBytes(width));
  }

  /** The next `rows` rows of the picture, as RGBA pixels. */
  add(rgba: Uint8ClampedArray | Uint8Array, rows: number): void {
    if (this.written + rows > this.height) throw new Error('More rows than the picture has');
    this.written += rows;
    const packed = packDotRows(rgba, this.width, rows, this.overWhite);
    if (this.round) blankOutsideDisc(packed, this.width, this.height, this.written - rows, rows);
    this.pending.push(packed);
    this.pendingBytes += packed.length;
    const last = this.written === this.height;
    if (this.pendingBytes < DEFLATE_PART && !last) return;
    const data = this.deflater.push(this.pending.length === 1 ? packed : joinBytes(this.pending), last);
    this.parts.push(data);
    this.crc = crc32(data, this.crc);
    this.pending = [];
    this.pendingBytes = 0;
  }

  /** The picture as a PNG data URL, once every row has been added. */
  finish(): string {
    if (this.written !== this.height) throw new Error('The picture lacks rows');
    const png = joinBytes([
      Uint8Array.from(PNG_SIGNATURE),
      pngChunk('IHDR', pngHeader(this.width, this.height, 1, GREY)),
      pngChunk('IDAT', joinBytes(this.parts), this.crc),
      pngChunk('IEND', new Uint8Array(0)),
    ]);
    return `data:image/png;base64,${base64(png)}`;
  }
}
