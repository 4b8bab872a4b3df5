// The PDF writer is embedded without the plug-ins that the export never calls (see vite.config.ts). Whether
// one of them was needed after all shows only in the file written: the trimmed writer must write, byte for
// byte, the file that the whole writer writes for every kind of picture the export hands it.

import { describe, expect, it } from 'vitest';
import { jsPDF as TrimmedWriter } from 'jspdf';
// The whole writer as published; the build trims only the module that the bare name resolves to.
// @ts-expect-error the package declares its types for the bare name only
import { jsPDF as WholeWriter } from 'jspdf/dist/jspdf.es.min.js';
import { pdfPicturePng } from './exportFile';

type Writer = typeof TrimmedWriter;

/** The calls of the export, with the moment and identity of the file fixed so that two runs can be compared. */
function onePagePdf(Writer: Writer, picture: Uint8Array, width: number, height: number): string {
  const doc = new Writer({ unit: 'pt', format: [width, height], orientation: width > height ? 'landscape' : 'portrait' });
  doc.setCreationDate(new Date(Date.UTC(2024, 0, 2, 3, 4, 5)));
  doc.setFileId('00112233445566778899AABBCCDDEEFF');
  doc.addImage(picture, 'PNG', 0, 0, width, height, undefined, 'FAST');
  return new TextDecoder('latin1').decode(doc.output('arraybuffer'));
}

/** A picture of 13 x 7 pixels, each made by the given rule from its position. */
function picture(pixel: (x: number, y: number) => [number, number, number, number]) {
  const width = 13;
  const height = 7;
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(pixel(x, y), (y * width + x) * 4);
  return pdfPicturePng({ width, height, data });
}

describe('the trimmed PDF writer', () => {
  it('is the trimmed one, or the comparison below would prove nothing', () => {
    expect((TrimmedWriter.API as unknown as Record<string, unknown>).html).toBeUndefined();
    expect(((WholeWriter as Writer).API as unknown as Record<string, unknown>).html).toBeTypeOf('function');
  });

  it.each([
    ['black and white', picture((x, y) => ((x + y) % 2 ? [0, 0, 0, 255] : [255, 255, 255, 255])), 170.08, 85.04],
    ['grey', picture((x) => [x * 19, x * 19, x * 19, 255]), 85.04, 170.08],
    ['grey with clear pixels', picture((x, y) => [0, 0, 0, (x * y) % 3 ? 255 : 0]), 113.39, 113.39],
    ['colour', picture((x, y) => [x * 19, y * 36, 200, 255]), 170.08, 85.04],
    ['colour with clear pixels', picture((x, y) => [x * 19, y * 36, 200, x * 19]), 170.08, 85.04],
  ])('writes the same file as the whole writer for a picture in %s', (_name, png, width, height) => {
    const trimmed = onePagePdf(TrimmedWriter, png, width, height);
    expect(trimmed.startsWith('%PDF-')).toBe(true);
    expect(trimmed).toMatch(/\/Subtype \/Image/);
    expect(trimmed).toBe(onePagePdf(WholeWriter as Writer, png, width, height));
  });
});
