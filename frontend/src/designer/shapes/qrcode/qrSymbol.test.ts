import { describe, expect, it } from 'vitest';
import { getShapeDefaults } from '../model';
import { makePlaceholderImage, markupOfSvgDataUrl } from '../image/pictureUrl';
import type { ShapeOf } from '../types';
import { encodeQr, QR_BYTE_CAPACITY, qrBytes, qrLevels, qrPictureUrl, qrSvgMarkup, qrTextProblem, svgCoordinate } from './qrSymbol';

const qr = (fields: Partial<ShapeOf<'qrcode'>> = {}) => ({ ...getShapeDefaults('qrcode'), ...fields }) as ShapeOf<'qrcode'>;
const BOM = [0xef, 0xbb, 0xbf];

describe('the bytes of a QR code', () => {
  it.each([
    ['plain ASCII stays as it is', 'https://quorix.test', [...new TextEncoder().encode('https://quorix.test')]],
    ['digits go in byte mode too', '0123', [0x30, 0x31, 0x32, 0x33]],
    ['any character outside ASCII brings the byte-order mark', 'Größe', [...BOM, ...new TextEncoder().encode('Größe')]],
    ['a character beyond the basic plane', 'a😀', [...BOM, 0x61, 0xf0, 0x9f, 0x98, 0x80]],
  ])('%s', (_name, text, bytes) => {
    expect([...qrBytes(text)]).toEqual(bytes);
    // The symbol holds exactly these bytes in one byte-mode segment.
    expect([...encodeQr(text, 'L').segmentBytes]).toEqual(bytes);
  });

  it('takes the smallest version that holds the bytes at the level', () => {
    expect(encodeQr('abc', 'L')).toMatchObject({ version: 1, size: 21 });
    // 17 bytes fill version 1 at L; one more needs version 2.
    expect(encodeQr('a'.repeat(17), 'L').version).toBe(1);
    expect(encodeQr('a'.repeat(18), 'L').version).toBe(2);
    // The mark counts: 14 letters plus an umlaut (2 bytes) plus the mark (3 bytes) are 19 bytes.
    expect(encodeQr('a'.repeat(14) + 'ü', 'L').version).toBe(2);
    // A higher level for the same text may need a larger symbol.
    expect(encodeQr('https://quorix.test/labels', 'H').size).toBeGreaterThan(encodeQr('https://quorix.test/labels', 'L').size);
  });

  it.each([
    ['an empty text', '', 'M'],
    ['a text too long for the level', 'x'.repeat(1300), 'H'],
    ['an unknown level', 'abc', 'X'],
    ['a level in lower case', 'abc', 'm'],
  ])('fails for %s', (_name, text, level) => {
    expect(() => encodeQr(text, level)).toThrow();
    expect(qrPictureUrl(qr({ text, level: level as never, width: 40, height: 40 }))).toBe(makePlaceholderImage({ width: 40, height: 40, stroke: '#000000' }));
  });
});

describe('telling why a text cannot be a QR code', () => {
  // The capacity table agrees with the encoder at its edge: the last byte that fits and the first that does not.
  it.each(qrLevels.map((level) => [level, QR_BYTE_CAPACITY[level]] as const))('level %s holds %s bytes', (level, capacity) => {
    expect(qrTextProblem('x'.repeat(capacity), level)).toBeNull();
    expect(encodeQr('x'.repeat(capacity), level).version).toBe(40);
    expect(() => encodeQr('x'.repeat(capacity + 1), level)).toThrow();
    expect(qrTextProblem('x'.repeat(capacity + 1), level)).toEqual({
      reason: `The text takes ${capacity + 1} bytes; at error correction level ${level} a QR code holds at most ${capacity}.`,
      remedy: 'Please shorten the text or choose a lower error correction level.',
    });
  });

  it('counts the bytes that are encoded, the byte-order mark of a text outside ASCII included', () => {
    // 1270 letters and one umlaut: 1272 bytes of UTF-8 plus the 3 of the mark, over the 1273 of level H.
    expect(qrTextProblem('x'.repeat(1270) + 'ü', 'H')?.reason).toMatch(/^The text takes 1275 bytes/);
    expect(qrTextProblem('x'.repeat(1270) + 'ü', 'Q')).toBeNull();
  });

  it('names an empty text and an unknown level', () => {
    expect(qrTextProblem('', 'M')?.reason).toBe('The QR code has no text to encode.');
    expect(qrTextProblem('abc', 'm')?.reason).toBe('The error correction level m is none of L, M, Q and H.');
  });
});

describe('the QR code picture', () => {
  it('writes fractional coordinates with two decimals and whole ones plainly', () => {
    expect([35 / 21, 70 / 21, 35, 2.5, 0].map(svgCoordinate)).toEqual(['1.67', '3.33', '35', '2.50', '0']);
  });

  it('fills a 35 x 35 box with a 21 x 21 symbol: one rectangle per dark module, no quiet zone', () => {
    const shape = qr({ text: 'abc', level: 'L', width: 35, height: 35 });
    const markup = qrSvgMarkup(shape);
    const matrix = encodeQr('abc', 'L');
    let dark = 0;
    for (let i = 0; i < 21; i++) for (let j = 0; j < 21; j++) if (matrix.isDark(i, j)) dark++;
    const rects = markup.match(/M[^Z]*Z/g) ?? [];
    expect(rects).toHaveLength(dark);
    // The finder pattern's corner module sits at the very corner of the box.
    expect(rects[0]).toBe('M0 0H1.67V1.67H0Z');
    expect(markup).toContain('H35V35H33.33Z');
    expect(markup).not.toMatch(/<\?xml/);
    expect(markup.match(/shape-rendering:crispEdges/g)).toHaveLength(2);
  });

  it('stretches the symbol over a box that is not square', () => {
    const markup = qrSvgMarkup(qr({ text: 'abc', level: 'L', width: 70, height: 35 }));
    expect(markup).toContain('width="70" height="35"');
    expect(markup).toContain('M0 0H3.33V1.67H0Z');
  });

  it('draws dark modules in the stroke colour over the fill; the default fill is transparent', () => {
    expect(qrSvgMarkup(qr({ width: 30, height: 30 }))).toMatch(/<rect[^>]*fill="transparent"[\s\S]*<path[^>]*fill="#000000"/);
    const markup = markupOfSvgDataUrl(qrPictureUrl(qr({ width: 30, height: 30, fill: '#ffffff', stroke: '#0000ff' })));
    expect(markup).toMatch(/<rect[^>]*fill="#ffffff"[\s\S]*<path[^>]*fill="#0000ff"/);
  });

  it('keeps a colour text from breaking out of its attribute', () => {
    const markup = qrSvgMarkup(qr({ width: 30, height: 30, stroke: '"/><script>x</script>' }));
    expect(markup).not.toContain('<script>');
    expect(markup).toContain('fill="&quot;/&gt;&lt;script&gt;x&lt;/script&gt;"');
  });

  it('is the placeholder for a box without area', () => {
    expect(() => qrSvgMarkup(qr({ width: 0, height: 30 }))).toThrow();
  });
});
