import { describe, expect, it } from 'vitest';
import { deflateSync, inflateSync } from 'node:zlib';
import { DotDeflater, adler32 } from './dotDeflate';

/** A stream of `data` in parts of the given sizes, in turn, as one buffer. */
function streamOf(data: Uint8Array, stride: number, parts: number[]): Buffer {
  const deflater = new DotDeflater(stride);
  const out: Uint8Array[] = [];
  for (let at = 0, p = 0; at < data.length || out.length === 0; p++) {
    const size = parts[p % parts.length]!;
    const end = Math.min(data.length, at + size);
    out.push(deflater.push(data.subarray(at, end), end === data.length));
    at = end;
  }
  return Buffer.concat(out);
}

/** Adler-32 by its definition, a byte at a time. */
function plainAdler32(bytes: Uint8Array): number {
  let [a, b] = [1, 0];
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

/** Seeded pseudo-random bytes. */
function random(seed: number) {
  return () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
}

/** Rows like a label's: runs of 0x00 and 0xff of every length, some bytes in between, rows repeated. */
function labelRows(stride: number, rows: number, seed: number): Uint8Array {
  const next = random(seed);
  const data = new Uint8Array(stride * rows);
  for (let y = 0; y < rows; y++) {
    const row = data.subarray(y * stride, (y + 1) * stride);
    if (y > 0 && next() < 0.4) {
      row.set(data.subarray((y - 1) * stride, y * stride));
      continue;
    }
    for (let x = 1; x < stride; ) {
      const kind = next();
      const length = 1 + Math.floor(next() ** 3 * 600);
      for (let k = 0; k < length && x < stride; k++, x++) row[x] = kind < 0.45 ? 0xff : kind < 0.9 ? 0 : Math.floor(next() * 256);
    }
  }
  return data;
}

describe('the zlib stream of rows of dots', () => {
  it.each([
    ['label rows, one part', labelRows(297, 400, 1), 297, [1 << 20]],
    ['label rows, parts ending inside rows', labelRows(297, 400, 2), 297, [1000, 7, 65536, 1]],
    ['a row wider than the window: runs only', labelRows(40000, 3, 3), 40000, [50000]],
    ['rows of one byte', labelRows(1, 2000, 4), 1, [333]],
    ['noise', Uint8Array.from({ length: 100000 }, random(5)).map((v) => Math.floor(v * 256)), 101, [4096]],
    ['one long run', new Uint8Array(100000).fill(0xff), 600, [70000]],
    ['nothing', new Uint8Array(0), 10, [1]],
    ['every match length once', Uint8Array.from([...Array(259).keys()].flatMap((n) => [...Array(n).fill(n & 0xff), 7, 9, 7, 11])), 300, [1 << 20]],
  ])('%s: inflates to the bytes, with their Adler-32', (_, data, stride, parts) => {
    const stream = streamOf(data, stride, parts);
    expect(Buffer.from(inflateSync(stream)).equals(Buffer.from(data))).toBe(true);
    expect(stream.readUInt32BE(stream.length - 4)).toBe(plainAdler32(data));
  });

  it('makes a label far smaller than its rows, near what a general compressor makes', () => {
    const data = labelRows(297, 3500, 6);
    const stream = streamOf(data, 297, [65536]);
    expect(stream.length).toBeLessThan(data.length / 8);
    expect(stream.length).toBeLessThan(3 * deflateSync(data, { level: 1 }).length);
  });

  it('refuses a part after the last', () => {
    const deflater = new DotDeflater(4);
    deflater.push(new Uint8Array(8), true);
    expect(() => deflater.push(new Uint8Array(1), true)).toThrow(/ended/);
  });

  it('carries its Adler-32 on over parts as zlib does', () => {
    const data = labelRows(50, 300, 7);
    expect(adler32(data.subarray(5000), adler32(data.subarray(0, 5000)))).toBe(plainAdler32(data));
  });
});
