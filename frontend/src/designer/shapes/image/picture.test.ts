import { describe, expect, it } from 'vitest';
import { cropWindow } from './cropWindow';
import { base64OfText, makePlaceholderImage, markupOfSvgDataUrl, svgDataUrl } from './pictureUrl';
import { MAX_TINT_SIDE, tintOf, tintPixelRatio, tintPixels } from './tint';

describe('the placeholder picture', () => {
  it('is a rectangle in the stroke colour filling a box of the shape size', () => {
    const url = makePlaceholderImage({ width: 120.5, height: 40, stroke: '#ff0000' });
    expect(url.startsWith('data:image/svg+xml;base64,')).toBe(true);
    const svg = new DOMParser().parseFromString(markupOfSvgDataUrl(url), 'image/svg+xml').documentElement;
    expect(svg.namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['120.5', '40']);
    const rect = svg.querySelector('rect')!;
    expect([rect.getAttribute('width'), rect.getAttribute('height'), rect.getAttribute('fill')]).toEqual(['100%', '100%', '#ff0000']);
  });

  it('carries any character through its Base64 form', () => {
    const markup = '<svg><text>Größe 😀</text></svg>';
    expect(markupOfSvgDataUrl(svgDataUrl(markup))).toBe(markup);
    expect(base64OfText('abc')).toBe(btoa('abc'));
  });
});

describe('tinting a picture with the stroke colour', () => {
  it.each([
    ['#000000', null],
    ['#f00', { r: 255, g: 0, b: 0 }],
    ['#ff0000', { r: 255, g: 0, b: 0 }],
    ['#00ff00', { r: 0, g: 255, b: 0 }],
    ['#0000FF', { r: 0, g: 0, b: 255 }],
    ['#12345680', { r: 0x12, g: 0x34, b: 0x56 }],
    ['red', null],
    ['transparent', null],
  ])('%s tints as %o', (stroke, tint) => {
    expect(tintOf(stroke)).toEqual(tint);
  });

  it('gives every pixel the colour and keeps its alpha', () => {
    const data = new Uint8ClampedArray([0, 0, 0, 255, 10, 20, 30, 128, 255, 255, 255, 0]);
    tintPixels(data, { r: 255, g: 0, b: 0 });
    expect([...data]).toEqual([255, 0, 0, 255, 255, 0, 0, 128, 255, 0, 0, 0]);
  });

  it('renders at the picture resolution in the box, within a raster the engine can make', () => {
    expect(tintPixelRatio({ width: 400, height: 200 }, { width: 100, height: 100 })).toBe(4);
    expect(tintPixelRatio({ width: 50, height: 50 }, { width: 100, height: 100 })).toBe(0.5);
    expect(tintPixelRatio({ width: 100_000, height: 10 }, { width: 100, height: 100 })).toBe(MAX_TINT_SIDE / 100);
    expect(tintPixelRatio({ width: 0, height: 0 }, { width: 100, height: 100 })).toBe(1);
  });
});

describe('the crop window of a picture', () => {
  it('is the edges as a window when cropping is on, the whole picture otherwise', () => {
    const crop = { cropLeft: 10, cropTop: 0, cropRight: 60, cropBottom: 100 };
    expect(cropWindow({ ...crop, hasCrop: true })).toEqual({ x: 10, y: 0, width: 50, height: 100 });
    expect(cropWindow({ ...crop, hasCrop: false })).toBeUndefined();
    expect(cropWindow({ hasCrop: true, cropLeft: 60, cropRight: 60, cropTop: 0, cropBottom: 10 })).toBeUndefined();
  });
});
