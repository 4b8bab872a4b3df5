import { describe, expect, it } from 'vitest';
import { cutRaster, luminance, smoothRaster, thresholdRaster, trimBox, twoTone, type Raster } from './rasterPasses';

/** A raster from rows of pixels: a number is an opaque grey of that level, null a transparent pixel. */
function raster(rows: (number | null)[][]): Raster {
  const height = rows.length;
  const width = rows[0].length;
  const data = new Uint8ClampedArray(width * height * 4);
  rows.flat().forEach((v, i) => data.set(v === null ? [255, 0, 0, 0] : [v, v, v, 255], i * 4));
  return { width, height, data };
}

/** The raster as rows of "#" (opaque black) and "." (transparent white); anything else is "?". */
function picture(r: Raster): string[] {
  const rows: string[] = [];
  for (let y = 0; y < r.height; y++) {
    let row = '';
    for (let x = 0; x < r.width; x++) {
      const [red, green, blue, alpha] = r.data.subarray((y * r.width + x) * 4, (y * r.width + x) * 4 + 4);
      row += alpha === 255 && red + green + blue === 0 ? '#' : alpha === 0 && red + green + blue === 765 ? '.' : '?';
    }
    rows.push(row);
  }
  return rows;
}

const B = 0;
const W = 255;

describe('the threshold', () => {
  it('weighs red, green and blue and counts a transparent pixel as white', () => {
    const data = new Uint8ClampedArray([100, 200, 50, 255, 0, 0, 0, 0]);
    expect(luminance(data, 0)).toBeCloseTo(0.3 * 100 + 0.59 * 200 + 0.11 * 50, 9);
    expect(luminance(data, 4)).toBe(255);
  });

  it.each([
    ['a faint black shadow (alpha 20) is a light grey', [0, 0, 0, 20], 235],
    ['half-transparent black is a mid grey', [0, 0, 0, 128], 127],
    ['an opaque colour keeps its own level', [100, 200, 50, 255], 153.5],
    ['a fully transparent dark pixel is white', [0, 0, 0, 0], 255],
  ])('composites over white: %s', (_name, pixel, level) => {
    expect(luminance(new Uint8ClampedArray(pixel), 0)).toBeCloseTo(level, 0);
  });

  it('draws a logo with a soft shadow black where it is solid and white where the shadow is faint', () => {
    const shadow = raster([[0, 0]]);
    shadow.data.set([0, 0, 0, 20], 4);
    thresholdRaster(shadow, 191, false);
    expect(picture(shadow)).toEqual(['#.']);
  });

  it.each([
    [false, ['#..']],
    [true, ['.##']],
  ])('with threshold 191 and inverted %s, grey 190 is one side and 191 and transparent the other', (invert, expected) => {
    const r = raster([[190, 191, null]]);
    thresholdRaster(r, 191, invert);
    expect(picture(r)).toEqual(expected);
  });
});

describe('smoothing the edges', () => {
  it('turns a white pixel with four black neighbours black and keeps one with three white', () => {
    // Centre pixels (1, 1): four black neighbours, mean 5 x 255 / 9 = 141.7 < 152.8.
    const four = raster([
      [B, W, B],
      [W, W, W],
      [B, W, B],
    ]);
    thresholdRaster(four, 191, false);
    smoothRaster(four, 191);
    expect(picture(four)[1][1]).toBe('#');
    // Three black neighbours: mean 6 x 255 / 9 = 170.
    const three = raster([
      [B, W, B],
      [W, W, W],
      [W, W, B],
    ]);
    thresholdRaster(three, 191, false);
    smoothRaster(three, 191);
    expect(picture(three)[1][1]).toBe('.');
  });

  it('counts only the neighbours inside the raster, and reads every mean from the raster before smoothing', () => {
    // Corner (0, 0): 4 pixels, two black, mean 127.5 < 152.8: black. Its neighbour (1, 0) sees 6 pixels,
    // two black before smoothing (170 >= 152.8): stays white, though the corner has just turned black
    // (reading the smoothed corner would make it three of six, 127.5: black). The black pixels of the
    // middle row see two black of six and turn white.
    const r = raster([
      [W, W, W, W],
      [B, B, W, W],
      [W, W, W, W],
    ]);
    thresholdRaster(r, 191, false);
    smoothRaster(r, 191);
    expect(picture(r)).toEqual(['#...', '....', '#...']);
  });
});

describe('trimming empty margins', () => {
  it('cuts a picture whose only dark pixels lie in its first column to that column', () => {
    const r = raster([
      [W, W, W],
      [B, W, W],
      [B, W, W],
    ]);
    thresholdRaster(r, 191, false);
    expect(trimBox(r)).toEqual({ left: 0, top: 1, right: 0, bottom: 2 });
    expect(picture(cutRaster(r, trimBox(r)))).toEqual(['#', '#']);
  });

  it('keeps a fully transparent picture whole and entirely transparent', () => {
    const out = twoTone(raster([[null, null], [null, null], [null, null]]), { threshold: 191, invertColor: false, smoothEdges: false, removeWhitespace: true });
    expect([out.width, out.height]).toEqual([2, 3]);
    expect(picture(out)).toEqual(['..', '..', '..']);
  });

  it('runs threshold, smoothing and trim in that order as the settings ask', () => {
    const source = () =>
      raster([
        [W, W, W, W, W],
        [W, B, W, W, W],
        [W, W, W, W, W],
      ]);
    const options = { threshold: 191, invertColor: false, smoothEdges: false, removeWhitespace: true };
    expect(picture(twoTone(source(), options))).toEqual(['#']);
    expect(picture(twoTone(source(), { ...options, removeWhitespace: false }))).toEqual(['.....', '.#...', '.....']);
    // Smoothing dissolves the lone dot; nothing dark is left to trim to.
    expect(picture(twoTone(source(), { ...options, smoothEdges: true }))).toEqual(['.....', '.....', '.....']);
  });
});
