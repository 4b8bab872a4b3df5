// Designs for the tests of the stored and exported formats: built through the real document store, the
// way the editor builds them.

import { PIXELS_PER_MM } from '../designer/labelParameters';
import type { ShapeType } from '../designer/shapes/types';
import { TestDesigner } from '../designer/testDesigner';

/** A 60 x 30 mm label in canvas pixels, as the canvas sets it. */
export const LABEL_60X30 = { width: 60 * PIXELS_PER_MM, height: 30 * PIXELS_PER_MM };

/**
 * One shape of every type with fields of its own set, a hidden and a locked shape, texts outside ASCII
 * and characters that JSON escapes, a table cell with a style field left undefined, and a picture.
 */
export function everyTypeDesign(): TestDesigner {
  const d = new TestDesigner(LABEL_60X30);
  d.add('line', { x: 20, y: 10, width: 80, strokeWidth: 2, hasArrow: true, strokeDash: [3, 4], hasStrokeDash: true });
  d.add('geometry', { points: [0, 0, 10, 0, 5, 8], fill: '#ff0000' });
  d.add('rectangle', { cornerRadius: 4, rotation: 45, visible: false });
  d.add('circle', { locked: true, opacity: 0.5 });
  d.add('polygon', { sides: 6 });
  d.add('text', { text: 'Grüße "quoted" \\ line\nbreak ✓', fontSize: 14, bold: true });
  d.add('path-text', { text: 'Around the bend', pathStyle: 'wave' });
  d.add('image', { src: 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAX+XDSwAAAABJRU5ErkJggg==', originalWidth: 640, originalHeight: 480, cropRight: 640, cropBottom: 480 });
  d.add('barcode', { text: 'ABC-123', format: 'CODE39' });
  d.add('qrcode', { text: 'https://example.invalid/ä', level: 'H' });
  const table = d.add('table');
  const cells = d.shape(table).cells!.map((row) => row.map((cell) => ({ ...cell })));
  cells[0][0] = { ...cells[0][0], text: 'Name', fill: undefined, bold: true };
  d.update(table, { cells, colWidths: [50, 70, 60], rowHeights: [20, 25, 15] });
  return d;
}

export const ALL_TYPES: readonly ShapeType[] = [
  'line',
  'geometry',
  'rectangle',
  'circle',
  'polygon',
  'text',
  'path-text',
  'image',
  'barcode',
  'qrcode',
  'table',
];

/** The content text of a stored stage of `count` small rectangles, as a design of that many shapes is stored and exported. */
export function rectanglesStageText(count: number): string {
  return JSON.stringify({
    className: 'Stage',
    attrs: { width: 100, height: 50 },
    children: [
      {
        className: 'Layer',
        attrs: {},
        children: Array.from({ length: count }, (_, i) => ({
          className: 'Rect',
          attrs: { id: `r${i}`, type: 'rectangle', x: i % 100, y: i % 50, width: 4, height: 4 },
        })),
      },
    ],
  });
}
