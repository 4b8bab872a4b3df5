import { crc32 } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { pngWithResolution } from './exportFile';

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
