// The files of the export: the suggested name, the PNG's bytes with their resolution and the one-page PDF.

import { getLabelSize } from '../designer/labelParameters';
import { PNG_SIGNATURE, joinBytes, pngChunk as chunk, pngHeader } from '../designer/canvas/pngFile';

const PNG_DATA_URL_PREFIX = 'data:image/png;base64,';
const POINTS_PER_INCH = 72;

/**
 * A label name as part of a file name: a slash or backslash would make it a path, and a control character
 * (a tab or line break pasted into the name) has no place in one; each becomes "_".
 */
export function fileNamePart(name: string): string {
  return name.replace(/[\/\\\u0000-\u001f\u007f-\u009f]/g, '_');
}

/** The label name (or "design"), the resolution and the UTC date: Shelf A-300dpi-2025-03-05. */
export function exportBaseName(labelName: unknown, dpi: number, now: Date = new Date()): string {
  const name = typeof labelName === 'string' && labelName !== '' ? fileNamePart(labelName) : 'design';
  const date = [now.getUTCFullYear(), now.getUTCMonth() + 1, now.getUTCDate()]
    .map((part, index) => String(part).padStart(index === 0 ? 4 : 2, '0'))
    .join('-');
  return `${name}-${dpi}dpi-${date}`;
}

/** The suggested path: the file name in the folder last used for this kind of file, if any. */
export function suggestedPath(folder: string | null, fileName: string): string {
  if (!folder) return fileName;
  return folder.endsWith('/') ? `${folder}${fileName}` : `${folder}/${fileName}`;
}

/** The folder of a chosen path; null for a bare name. */
export function folderOf(path: string): string | null {
  const slash = path.lastIndexOf('/');
  if (slash < 0) return null;
  return slash === 0 ? '/' : path.slice(0, slash);
}

/** The bytes of a PNG data URL. */
export function pngBytes(dataUrl: string): Uint8Array {
  if (!dataUrl.startsWith(PNG_DATA_URL_PREFIX)) throw new Error('The picture is not a PNG data URL');
  const binary = atob(dataUrl.slice(PNG_DATA_URL_PREFIX.length));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const METRES_PER_INCH = 0.0254;

/**
 * Pixels per metre for a resolution, rounded up like the picture the spooler gets: a reader that turns it
 * back into dots per inch and drops the fraction (CUPS's image filter does) then gets the dpi itself, and
 * the exported file prints at the label's size, not scaled by 203/202.
 */
export function pixelsPerMetre(dpi: number): number {
  return Math.ceil(dpi / METRES_PER_INCH - 1e-9);
}

/**
 * The PNG with its resolution: a pHYs chunk of `dpi` in pixels per metre right after the header, in
 * place of any it had, so that other programs show the picture at the label's size.
 */
export function pngWithResolution(png: Uint8Array, dpi: number): Uint8Array {
  if (png.length < 8 || PNG_SIGNATURE.some((byte, i) => png[i] !== byte)) throw new Error('The picture is not a PNG');
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const kept: Uint8Array[] = [png.subarray(0, 8)];
  const perMetre = new Uint8Array(9);
  const density = pixelsPerMetre(dpi);
  new DataView(perMetre.buffer).setUint32(0, density);
  new DataView(perMetre.buffer).setUint32(4, density);
  perMetre[8] = 1; // the unit is the metre
  for (let at = 8; at < png.length; ) {
    if (at + 12 > png.length) throw new Error('The PNG is cut short');
    const end = at + 12 + view.getUint32(at);
    if (end > png.length) throw new Error('The PNG is cut short');
    const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
    if (type !== 'pHYs') kept.push(png.subarray(at, end));
    if (type === 'IHDR') kept.push(chunk('pHYs', perMetre));
    at = end;
  }
  return joinBytes(kept);
}

export interface PdfPage {
  /** Points. */
  width: number;
  height: number;
  orientation: 'landscape' | 'portrait';
}

/** The page of the label: its size in inches times 72, landscape only when wider than high. */
export function labelPdfPage(): PdfPage {
  const size = getLabelSize('in');
  const width = size.width * POINTS_PER_INCH;
  const height = size.height * POINTS_PER_INCH;
  return { width, height, orientation: width > height ? 'landscape' : 'portrait' };
}

/** RGBA pixels, rows top first, as a 2D context gives them. */
export interface RgbaPixels {
  width: number;
  height: number;
  data: Uint8ClampedArray | Uint8Array;
}

/** The zlib stream of `bytes` in stored blocks: the PDF writer decodes the picture and compresses it itself. */
function zlibStored(bytes: Uint8Array): Uint8Array {
  const blocks = Math.max(1, Math.ceil(bytes.length / 65535));
  const out = new Uint8Array(2 + bytes.length + 5 * blocks + 4);
  out[0] = 0x78;
  out[1] = 0x01;
  let at = 2;
  for (let i = 0; i < blocks; i++) {
    const part = bytes.subarray(i * 65535, Math.min(bytes.length, (i + 1) * 65535));
    out[at] = i === blocks - 1 ? 1 : 0;
    out[at + 1] = part.length & 0xff;
    out[at + 2] = part.length >>> 8;
    out[at + 3] = ~part.length & 0xff;
    out[at + 4] = (~part.length >>> 8) & 0xff;
    out.set(part, at + 5);
    at += 5 + part.length;
  }
  let a = 1;
  let b = 0;
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  new DataView(out.buffer).setUint32(at, ((b << 16) | a) >>> 0);
  return out;
}

/**
 * The picture for the PDF as a PNG of the fewest samples that hold it: one bit a pixel where it is only
 * black and white and opaque, grey where it has no colour, with its transparency only where it has some.
 */
export function pdfPicturePng({ width, height, data }: RgbaPixels): Uint8Array {
  let colour = false;
  let transparent = false;
  let twoTone = true;
  for (let i = 0; i < width * height * 4; i += 4) {
    const [r, g, b, alpha] = [data[i]!, data[i + 1]!, data[i + 2]!, data[i + 3]!];
    if (alpha !== 255) transparent = true;
    if (alpha !== 0 && (r !== g || g !== b)) colour = true;
    if (r !== 0 && r !== 255) twoTone = false;
  }
  const bits = !colour && !transparent && twoTone ? 1 : 8;
  const channels = (colour ? 3 : 1) + (transparent ? 1 : 0);
  const colourType = (colour ? 2 : 0) | (transparent ? 4 : 0);
  const rowBytes = Math.ceil((width * channels * bits) / 8);
  const rows = new Uint8Array((rowBytes + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (rowBytes + 1) + 1; // after the row's filter byte, 0: none
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      if (bits === 1) {
        if (data[i]! === 255) rows[row + (x >> 3)]! |= 0x80 >> (x & 7);
        continue;
      }
      const out = row + x * channels;
      if (colour) rows.set([data[i]!, data[i + 1]!, data[i + 2]!], out);
      else rows[out] = data[i]!;
      if (transparent) rows[out + channels - 1] = data[i + 3]!;
    }
  }
  const header = pngHeader(width, height, bits, colourType);
  return joinBytes([Uint8Array.from(PNG_SIGNATURE), chunk('IHDR', header), chunk('IDAT', zlibStored(rows)), chunk('IEND', new Uint8Array(0))]);
}

/** The pixels of a picture, or null where the page cannot decode or read pictures. */
async function picturePixels(url: string): Promise<RgbaPixels | null> {
  if (typeof document === 'undefined') return null;
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return null;
  const picture = new Image();
  await new Promise<void>((resolve, reject) => {
    picture.onload = () => resolve();
    picture.onerror = () => reject(new Error('The picture could not be decoded'));
    picture.src = url;
  });
  context.canvas.width = picture.width;
  context.canvas.height = picture.height;
  context.drawImage(picture, 0, 0);
  return context.getImageData(0, 0, picture.width, picture.height);
}

/**
 * A one-page PDF of exactly the label's size with the picture filling the page, compressed, and one bit or
 * grey a pixel where the label has no colour.
 */
export async function labelPdfBytes(picture: string): Promise<Uint8Array> {
  // The PDF writer is large and only needed here, so it is loaded on first use.
  const { jsPDF } = await import('jspdf');
  const page = labelPdfPage();
  const pixels = await picturePixels(picture);
  const image = pixels ? pdfPicturePng(pixels) : pngBytes(picture);
  const doc = new jsPDF({ unit: 'pt', format: [page.width, page.height], orientation: page.orientation });
  doc.addImage(image, 'PNG', 0, 0, page.width, page.height, undefined, 'FAST');
  return new Uint8Array(doc.output('arraybuffer'));
}
