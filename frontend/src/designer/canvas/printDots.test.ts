import { describe, expect, it } from 'vitest';
import { crc32, inflateSync } from 'node:zlib';
import { DotPictureWriter, discSpan, dotRowBytes, isDot, overWhiteWord, packDotRows } from './printDots';

/** The chunks of a PNG data URL, and its rows inflated. */
function readPng(url: string) {
  const bytes = Buffer.from(url.slice('data:image/png;base64,'.length), 'base64');
  const chunks: Array<{ type: string; data: Buffer }> = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    chunks.push({ type: bytes.toString('latin1', at + 4, at + 8), data: bytes.subarray(at + 8, at + 8 + length) });
    expect(bytes.readUInt32BE(at + 8 + length), `the CRC of chunk ${chunks.length}`).toBe(crc32(bytes.subarray(at + 4, at + 8 + length)));
    at += 12 + length;
  }
  const header = chunks.find((c) => c.type === 'IHDR')!.data;
  const rows = inflateSync(Buffer.concat(chunks.filter((c) => c.type === 'IDAT').map((c) => c.data)));
  return { types: chunks.map((c) => c.type), width: header.readUInt32BE(0), height: header.readUInt32BE(4), depth: header[8], colour: header[9], interlace: header[12], rows };
}

/** RGBA pixels of one colour a pixel. */
const pixels = (colours: number[][]) => Uint8ClampedArray.from(colours.flat());

describe('the rule of a printed dot', () => {
  it.each([
    [[127, 127, 127], true],
    [[128, 128, 128], false],
    [[255, 0, 0], true], // grey 54
    [[0, 255, 0], false], // grey 182
    [[0, 0, 255], true], // grey 18
    [[0, 0, 0], true],
    [[255, 255, 255], false],
    // 2126 * 60 + 7152 * 161 + 722 * 0 = 1,279,032: grey 127.9, still a dot
    [[60, 161, 0], true],
    [[61, 161, 0], false],
  ])('%j is a dot: %s', (rgb, dot) => {
    expect(isDot(rgb[0]!, rgb[1]!, rgb[2]!)).toBe(dot);
  });
});

describe('the 1-bit print picture', () => {
  it.each([
    [1, 'one pixel a row'],
    [8, 'a whole byte'],
    [9, 'one past a whole byte'],
    [17, 'two bytes and one'],
  ])('%i pixels wide (%s): a 1 bit for white, the rows as the rule gives them, padding clear', (width) => {
    // Row 0 alternates dark and light; row 1 is the grey pair 127 / 128 with transparent black after.
    const row0 = Array.from({ length: width }, (_, x) => (x % 2 ? [255, 255, 255, 255] : [0, 0, 0, 255]));
    const row1 = Array.from({ length: width }, (_, x) => (x === 0 ? [127, 127, 127, 255] : x === 1 ? [128, 128, 128, 255] : [0, 0, 0, 0]));
    const writer = new DotPictureWriter(width, 2);
    writer.add(pixels(row0), 1);
    writer.add(pixels(row1), 1);
    const png = readPng(writer.finish());
    expect(png).toMatchObject({ types: ['IHDR', 'IDAT', 'IEND'], width, height: 2, depth: 1, colour: 0, interlace: 0 });
    const stride = 1 + Math.ceil(width / 8);
    expect(png.rows.length).toBe(2 * stride);
    const bits = (y: number) => {
      const out: number[] = [];
      for (let x = 0; x < 8 * (stride - 1); x++) out.push((png.rows[y * stride + 1 + (x >> 3)]! >> (7 - (x & 7))) & 1);
      return out;
    };
    const padding = Array(8 * (stride - 1) - width).fill(0);
    expect([png.rows[0], png.rows[stride]]).toEqual([0, 0]); // no filter
    expect(bits(0)).toEqual([...row0.map((_, x) => x % 2), ...padding]);
    expect(bits(1)).toEqual([...row1.map((_, x) => (x === 1 ? 1 : 0)), ...padding]);
  });

  it('packs runs of one colour, mixed bytes and pixels that lie off a word boundary as the rule gives each pixel', () => {
    // Runs of white, black and both greys around the threshold, some of 8 or more, some cut short.
    const colours = [[255, 255, 255, 255], [0, 0, 0, 255], [127, 127, 127, 255], [128, 128, 128, 0]];
    const width = 45;
    const rows = 7;
    const rgba: number[][] = [];
    let seed = 7;
    while (rgba.length < width * rows) {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      rgba.push(...Array(1 + (seed % 19)).fill(colours[seed % 4]));
    }
    const flat = pixels(rgba.slice(0, width * rows));
    const expected = new Uint8Array(dotRowBytes(width) * rows);
    for (let y = 0; y < rows; y++)
      for (let x = 0; x < width; x++) {
        const i = (y * width + x) * 4;
        if (!isDot(flat[i]!, flat[i + 1]!, flat[i + 2]!)) expected[y * dotRowBytes(width) + 1 + (x >> 3)]! |= 0x80 >> (x & 7);
      }
    expect(packDotRows(flat, width, rows)).toEqual(expected);
    const offWord = new Uint8ClampedArray(flat.length + 1).subarray(1);
    offWord.set(flat);
    expect(packDotRows(offWord, width, rows)).toEqual(expected);
  });

  it.each([
    // [r, g, b, alpha] drawn over transparency, the opaque pixel it makes over white, and whether it prints
    [[0, 0, 0, 0], [255, 255, 255], false],
    [[0, 0, 0, 255], [0, 0, 0], true],
    [[0, 255, 0, 255], [0, 255, 0], false], // grey 182: an opaque colour is as it is
    [[0, 0, 0, 128], [127, 127, 127], true], // black at half: grey 127 prints
    [[0, 0, 0, 127], [128, 128, 128], false], // a step lighter: grey 128 does not
    [[255, 0, 0, 100], [255, 155, 155], false],
    [[37, 91, 203, 77], [189, 205, 239], false], // round(37 * 77 / 255) + 178 = 11 + 178
  ])('%j over white is %j, a dot: %s', (rgba, rgb, dot) => {
    const word = (rgba[0]! | (rgba[1]! << 8) | (rgba[2]! << 16) | (rgba[3]! << 24)) >>> 0;
    const over = overWhiteWord(word);
    expect([over & 0xff, (over >>> 8) & 0xff, (over >>> 16) & 0xff, over >>> 24]).toEqual([...rgb, 255]);
    // Packed as a run of nine, beside an opaque white pixel: the byte and the bit after it.
    const row = pixels([...Array(9).fill(rgba), [255, 255, 255, 255]]);
    const bits = dot ? [0x00, 0x40] : [0xff, 0xc0];
    expect([...packDotRows(row, 10, 1, true)]).toEqual([0, ...bits]);
  });

  it('takes every colour at every alpha over white as the canvas rounds it', () => {
    const wrong: string[] = [];
    for (let alpha = 1; alpha < 255; alpha++) {
      for (let colour = 0; colour < 256; colour++) {
        const over = overWhiteWord((colour | ((255 - colour) << 8) | (colour << 16) | (alpha << 24)) >>> 0);
        const expected = (c: number) => Math.round((c * alpha) / 255) + 255 - alpha;
        const got = [over & 0xff, (over >>> 8) & 0xff, (over >>> 16) & 0xff, over >>> 24];
        if (got.join() !== [expected(colour), expected(255 - colour), expected(colour), 255].join()) wrong.push(`${colour}@${alpha}`);
      }
    }
    expect(wrong).toEqual([]);
  });

  it('is written band by band into one stream, and refuses rows beyond its height or a picture short of rows', () => {
    const white = pixels(Array.from({ length: 3 * 5 }, () => [255, 255, 255, 255]));
    const writer = new DotPictureWriter(5, 3);
    writer.add(white.subarray(0, 2 * 5 * 4), 2);
    expect(() => writer.finish()).toThrow(/lacks rows/);
    expect(() => writer.add(white, 3)).toThrow(/More rows/);
    writer.add(white.subarray(2 * 5 * 4), 1);
    expect([...readPng(writer.finish()).rows]).toEqual([0, 0xf8, 0, 0xf8, 0, 0xf8]);
  });
  it('carries a picture of several compressed parts whole', () => {
    // 2,001 x 300 pixels, over 64 KiB of rows: several parts of the stream.
    const [width, height] = [2001, 300];
    const rgba = new Uint8ClampedArray(width * height * 4);
    let seed = 11;
    for (let p = 0; p < width * height; p++) {
      if (p % 97 === 0) seed = (seed * 1103515245 + 12345) % 2 ** 31;
      const v = seed & 1 ? 0 : 255;
      rgba.set([v, v, v, 255], 4 * p);
    }
    const writer = new DotPictureWriter(width, height);
    for (let y = 0, band = 1; y < height; y += band, band = (band * 3) % 41 || 1) {
      const rows = Math.min(band, height - y);
      writer.add(rgba.subarray(y * width * 4, (y + rows) * width * 4), rows);
    }
    expect(Buffer.from(readPng(writer.finish()).rows).equals(Buffer.from(packDotRows(rgba, width, height)))).toBe(true);
  });
});

describe('the print picture of a round label', () => {
  /** The 1-bit picture of an all-black label, written in bands of `band` rows, as rows of 0 (dot) and 1. */
  function blackDisc(width: number, height: number, band: number) {
    const writer = new DotPictureWriter(width, height, { round: true });
    for (let y = 0; y < height; y += band) {
      const rows = Math.min(band, height - y);
      writer.add(pixels(Array.from({ length: width * rows }, () => [0, 0, 0, 255])), rows);
    }
    const png = readPng(writer.finish());
    const stride = dotRowBytes(width);
    return Array.from({ length: height }, (_, y) => {
      const bits = Array.from({ length: 8 * (stride - 1) }, (_, x) => (png.rows[y * stride + 1 + (x >> 3)]! >> (7 - (x & 7))) & 1);
      return { bits: bits.slice(0, width), padding: bits.slice(width) };
    });
  }

  it.each([
    [1, 1, 1],
    [9, 9, 4],
    [16, 16, 16],
    [40, 40, 3],
    [41, 41, 7],
    [23, 17, 5], // a picture one dot off square, as rounding can make it
  ])('%i x %i (in bands of %i rows): a dot only where a pixel centre lies inside the disc, padding clear', (width, height, band) => {
    const rows = blackDisc(width, height, band);
    rows.forEach(({ bits, padding }, y) => {
      const inside = bits.map((_, x) => ((x + 0.5 - width / 2) / (width / 2)) ** 2 + ((y + 0.5 - height / 2) / (height / 2)) ** 2 <= 1);
      expect(bits, `row ${y}`).toEqual(inside.map((dot) => (dot ? 0 : 1)));
      expect(padding.every((bit) => bit === 0)).toBe(true);
      const { from, to } = discSpan(width, height, y);
      expect(bits.flatMap((bit, x) => (bit ? [] : [x]))).toEqual(Array.from({ length: Math.max(0, to - from + 1) }, (_, i) => from + i));
    });
  });

  it('keeps the label square in its corners blank and the disc whole', () => {
    const rows = blackDisc(64, 64, 64);
    expect(rows[0]!.bits.slice(0, 16).every((bit) => bit === 1)).toBe(true);
    expect(rows[63]!.bits.slice(48).every((bit) => bit === 1)).toBe(true);
    expect(rows[32]!.bits.every((bit) => bit === 0)).toBe(true);
    expect(rows.map((r) => r.bits[32]).every((bit) => bit === 0)).toBe(true);
  });
});
