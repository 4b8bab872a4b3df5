// A zlib stream of a 1-bit picture's rows, written as fast as the page can go over them. A label's dots are
// long runs of one byte and rows like the row above, so two kinds of match take nearly all of it: the byte
// before (a run) and the byte a row up. Both are sought directly, without the hash tables of a general
// compressor, and coded with deflate's fixed codes: the rows of a 600 dpi label of 8 million pixels go in
// a small part of the time a general compressor in the page takes, to a size near its fastest level's.

import { joinBytes } from './pngFile';

/** Deflate's longest match and farthest distance. */
const MAX_MATCH = 258;
const MIN_MATCH = 3;
const WINDOW = 32768;

/** The fixed code of each literal/length symbol, its bits reversed for writing low bit first, and its length. */
const SYMBOL_CODE = new Uint16Array(288);
const SYMBOL_BITS = new Uint8Array(288);
/** For each match length (3 to 258): its symbol, the number of extra bits and their value. */
const LENGTH_SYMBOL = new Uint16Array(MAX_MATCH + 1);
const LENGTH_EXTRA_BITS = new Uint8Array(MAX_MATCH + 1);
const LENGTH_EXTRA = new Uint16Array(MAX_MATCH + 1);

const reverse = (code: number, bits: number) => {
  let out = 0;
  for (let i = 0; i < bits; i++) out |= ((code >> i) & 1) << (bits - 1 - i);
  return out;
};

{
  for (let s = 0; s < 288; s++) {
    const [code, bits] = s < 144 ? [0x30 + s, 8] : s < 256 ? [0x190 + s - 144, 9] : s < 280 ? [s - 256, 7] : [0xc0 + s - 280, 8];
    SYMBOL_CODE[s] = reverse(code, bits);
    SYMBOL_BITS[s] = bits;
  }
  // Lengths 3 to 10 have a symbol each; then each group of four symbols doubles the span and adds an extra bit.
  let length = MIN_MATCH;
  for (let symbol = 257; symbol < 285; symbol++) {
    const extra = symbol < 265 ? 0 : Math.floor((symbol - 261) / 4);
    for (let i = 0; i < 1 << extra && length < MAX_MATCH; i++, length++) {
      LENGTH_SYMBOL[length] = symbol;
      LENGTH_EXTRA_BITS[length] = extra;
      LENGTH_EXTRA[length] = i;
    }
  }
  LENGTH_SYMBOL[MAX_MATCH] = 285;
}

/** A distance's code (all five bits, reversed), its extra bits and their value: one word for the writer. */
interface Distance {
  code: number;
  extraBits: number;
  extra: number;
}

function distanceOf(distance: number): Distance {
  if (distance < 1 || distance > WINDOW) throw new Error(`No deflate distance ${distance}`);
  let code = 0;
  let base = 1;
  let extraBits = 0;
  // Codes 0 to 3 are distances 1 to 4; then each pair of codes doubles the span and adds an extra bit.
  for (;;) {
    const span = 1 << extraBits;
    if (distance < base + span) break;
    base += span;
    code++;
    if (code >= 4 && code % 2 === 0) extraBits++;
  }
  return { code: reverse(code, 5), extraBits, extra: distance - base };
}

/** The Adler-32 of zlib, carried on from `previous`. */
export function adler32(bytes: Uint8Array, previous = 1): number {
  let a = previous & 0xffff;
  let b = previous >>> 16;
  // 5552 bytes is the most whose sums cannot pass 2^32 before they are reduced.
  for (let at = 0; at < bytes.length; ) {
    const end = Math.min(bytes.length, at + 5552);
    for (; at < end; at++) {
      a += bytes[at]!;
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return ((b << 16) | a) >>> 0;
}

/**
 * Writes the zlib stream of rows of `stride` bytes part by part: each part one block of fixed codes, the
 * last one closing the stream. Parts may end anywhere; matches reach back into the parts before.
 */
export class DotDeflater {
  private readonly up: Distance | null;
  private readonly run = distanceOf(1);
  /** The bytes of the parts before that a match may reach: the last row's worth. */
  private behind = new Uint8Array(0);
  private adler = 1;
  private bits = 0;
  private bitCount = 0;
  private out = new Uint8Array(0);
  private at = 0;
  private started = false;
  private ended = false;

  constructor(private readonly stride: number) {
    this.up = stride >= 1 && stride <= WINDOW ? distanceOf(stride) : null;
  }

  /** The stream's next bytes for `part`; with `last`, the stream's end too. */
  push(part: Uint8Array, last: boolean): Uint8Array {
    if (this.ended) throw new Error('The stream has ended');
    this.ended = last;
    // Room for every byte as a 9-bit literal, the block's marks, the header and the end.
    this.out = new Uint8Array(Math.ceil((part.length * 9) / 8) + 16);
    this.at = 0;
    if (!this.started) {
      this.started = true;
      this.out[this.at++] = 0x78; // deflate, 32 KiB window
      this.out[this.at++] = 0x01; // the fastest level; the header's check
    }
    this.adler = adler32(part, this.adler);
    this.write(last ? 1 : 0, 1);
    this.write(1, 2); // fixed codes

    const before = this.behind.length;
    const data = before ? joinBytes([this.behind, part]) : part;
    const stride = this.stride;
    const up = this.up;
    const run = this.run;
    const end = data.length;
    for (let i = before; i < end; ) {
      const room = Math.min(MAX_MATCH, end - i);
      const byte = data[i]!;
      let runLength = 0;
      if (i >= 1 && data[i - 1] === byte) {
        runLength = 1;
        while (runLength < room && data[i + runLength] === byte) runLength++;
      }
      let upLength = 0;
      if (up && i >= stride && runLength < room) {
        while (upLength < room && data[i + upLength] === data[i + upLength - stride]) upLength++;
      }
      const length = Math.max(runLength, upLength);
      if (length < MIN_MATCH) {
        this.symbol(byte);
        i++;
        continue;
      }
      this.symbol(LENGTH_SYMBOL[length]!);
      this.write(LENGTH_EXTRA[length]!, LENGTH_EXTRA_BITS[length]!);
      const distance = runLength >= upLength ? run : up!;
      this.write(distance.code, 5);
      this.write(distance.extra, distance.extraBits);
      i += length;
    }
    this.symbol(256);

    if (last) {
      if (this.bitCount > 0) this.write(0, 8 - this.bitCount);
      for (const shift of [24, 16, 8, 0]) this.out[this.at++] = (this.adler >>> shift) & 0xff;
    }
    // Only what a match may reach is kept: the last row.
    const keep = Math.min(stride, data.length);
    this.behind = data.slice(data.length - keep);
    return this.out.subarray(0, this.at);
  }

  private symbol(symbol: number): void {
    this.write(SYMBOL_CODE[symbol]!, SYMBOL_BITS[symbol]!);
  }

  /** `count` bits of `value`, low bit first; whole bytes go out at once. */
  private write(value: number, count: number): void {
    this.bits |= value << this.bitCount;
    this.bitCount += count;
    while (this.bitCount >= 8) {
      this.out[this.at++] = this.bits & 0xff;
      this.bits >>>= 8;
      this.bitCount -= 8;
    }
  }
}
