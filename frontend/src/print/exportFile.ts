// The files of the export: the suggested name, the PNG's bytes and the one-page PDF.

import { getLabelSize } from '../designer/labelParameters';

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

/** A one-page PDF of exactly the label's size with the picture filling the page. */
export async function labelPdfBytes(picture: string): Promise<Uint8Array> {
  // The PDF writer is large and only needed here, so it is loaded on first use.
  const { jsPDF } = await import('jspdf');
  const page = labelPdfPage();
  const doc = new jsPDF({ unit: 'pt', format: [page.width, page.height], orientation: page.orientation });
  doc.addImage(picture, 'PNG', 0, 0, page.width, page.height);
  return new Uint8Array(doc.output('arraybuffer'));
}
