import { crc32, inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { pdfPicturePng, pngWithResolution } from './exportFile';

// A real 1 x 1 PNG: signature, IHDR, IDAT, IEND.
const PNG = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
);

interface Chunk {
  type: string;
  data: Uint8Array;
  crcOk: boolean;
}

/** The chunks of a PNG, each with whether its CRC is right. */
function chunks(png: Uint8Array): Chunk[] {
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const out: Chunk[] = [];
  for (let at = 8; at < png.length; ) {
    const length = view.getUint32(at);
    const typeAndData = png.subarray(at + 4, at + 8 + length);
    out.push({
      type: String.fromCharCode(...png.subarray(at + 4, at + 8)),
      data: png.subarray(at + 8, at + 8 + length),
      crcOk: crc32(typeAndData) === view.getUint32(at + 8 + length),
    });
    at += 12 + length;
  }
  return out;
}

const density = (data: Uint8Array) => {
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  return [view.getUint32(0), view.getUint32(4), data[8]];
};

describe('the resolution of an exported PNG', () => {
  // Rounded up, as in the picture the spooler gets: dropping the fraction of 7993 / 39.37 gives back 203,
  // where 7992 would give 202 and print the file 203/202 too large.
  it.each([
    [203, 7993],
    [300, 11812],
    [600, 23623],
  ])('%s dpi is written right after the header as %s pixels per metre, the rest unchanged', (dpi, perMetre) => {
    const out = pngWithResolution(PNG, dpi);
    expect([...out.subarray(0, 8)]).toEqual([...PNG.subarray(0, 8)]);
    const list = chunks(out);
    expect(list.map((c) => c.type)).toEqual(['IHDR', 'pHYs', 'IDAT', 'IEND']);
    expect(list.every((c) => c.crcOk)).toBe(true);
    expect(density(list[1]!.data)).toEqual([perMetre, perMetre, 1]);
    expect(chunks(PNG).map((c) => [...c.data])).toEqual(list.filter((c) => c.type !== 'pHYs').map((c) => [...c.data]));
  });

  it('replaces a resolution the picture had', () => {
    const twice = chunks(pngWithResolution(pngWithResolution(PNG, 600), 203));
    expect(twice.filter((c) => c.type === 'pHYs').map((c) => density(c.data))).toEqual([[7993, 7993, 1]]);
  });

  it('refuses bytes that are not a whole PNG', () => {
    expect(() => pngWithResolution(Uint8Array.from([1, 2, 3]), 203)).toThrow('The picture is not a PNG');
    expect(() => pngWithResolution(PNG.subarray(0, 30), 203)).toThrow('The PNG is cut short');
  });
});

describe('the picture of the PDF', () => {
  const rgba = (pixels: number[][]) => ({ width: pixels.length, height: 1, data: Uint8ClampedArray.from(pixels.flat()) });
  const header = (png: Uint8Array) => chunks(png).find((c) => c.type === 'IHDR')!.data;
  const samples = (png: Uint8Array) => [...inflateSync(chunks(png).find((c) => c.type === 'IDAT')!.data)];

  it.each([
    ['black and white, opaque: one bit a pixel', [[0, 0, 0, 255], [255, 255, 255, 255], [0, 0, 0, 255]], 1, 0, [0, 0b01000000]],
    ['grey, opaque: grey', [[0, 0, 0, 255], [128, 128, 128, 255]], 8, 0, [0, 0, 128]],
    ['black with clear pixels: grey and alpha', [[0, 0, 0, 255], [0, 0, 0, 0]], 8, 4, [0, 0, 255, 0, 0]],
    ['colour: RGB', [[255, 0, 0, 255], [255, 255, 255, 255]], 8, 2, [0, 255, 0, 0, 255, 255, 255]],
    ['colour with clear pixels: RGBA', [[0, 0, 255, 128], [255, 255, 255, 255]], 8, 6, [0, 0, 0, 255, 128, 255, 255, 255, 255]],
  ])('%s', (_name, pixels, bits, colourType, rows) => {
    const png = pdfPicturePng(rgba(pixels));
    expect([...png.subarray(0, 8)]).toEqual([...PNG.subarray(0, 8)]);
    expect(chunks(png).every((c) => c.crcOk)).toBe(true);
    const ihdr = header(png);
    expect([new DataView(ihdr.buffer, ihdr.byteOffset).getUint32(0), ihdr[8], ihdr[9]]).toEqual([pixels.length, bits, colourType]);
    expect(samples(png)).toEqual(rows);
  });

  it('holds pictures larger than one stored block of the compressor', () => {
    const width = 300;
    const data = new Uint8ClampedArray(width * 300 * 4).map((_, i) => (i % 4 === 3 ? 255 : (i >> 2) % 251));
    const png = pdfPicturePng({ width, height: 300, data });
    expect(samples(png).length).toBe(300 * (width + 1));
    expect(samples(png).slice(1, 4)).toEqual([0, 1, 2]);
  });
});
