import { afterEach, describe, expect, it, vi } from 'vitest';
import { TestDesigner } from '../testDesigner';
import { setLabelParameters } from '../labelParameters';
import { getPointsBounds } from '../shapes/geometry/geometry';
import { cleanup, click, render } from '../../kit/testing';
import {
  barcodeCreationProps,
  galleryCreationSize,
  pathTextCreationProps,
  placedTextCreationProps,
  qrcodeCreationProps,
  tableCreationProps,
  textCreationProps,
} from './creationSizes';
import { measureDrawnShapeText } from '../shapes/text/measureText';
import { stubTextLayout } from '../testDesigner';
import { galleryGroups, outlineAddition } from './galleryEntries';
import { cloudOutline, flowerPoints, heartOutline, outlinePath, roundedRectangleOutline, starPoints } from './outlines';
import { addGalleryShape, ShapeGallery } from './ShapeGallery';

const label = (width: number, height: number) => setLabelParameters({ labelWidth: width, labelHeight: height, pixelsPerMm: 3.779528 });

afterEach(() => {
  cleanup();
  label(60, 30);
});

describe('creation sizes', () => {
  it.each([
    ['60 × 30 mm', 60, 30, { text: [125, 18, 12], pathText: [80, 80, 12], barcode: [80, 40, 9], qr: [55, 55] }],
    ['10 × 10 mm (every size its minimum)', 10, 10, { text: [70, 10, 10], pathText: [50, 50, 10], barcode: [50, 20, 8], qr: [35, 35] }],
  ])('on a %s label', (_, w, h, sizes) => {
    label(w, h);
    expect(textCreationProps()).toEqual({ width: sizes.text[0], height: sizes.text[1], fontSize: sizes.text[2] });
    expect(pathTextCreationProps()).toEqual({ width: sizes.pathText[0], height: sizes.pathText[1], fontSize: sizes.pathText[2] });
    expect(barcodeCreationProps()).toEqual({ width: sizes.barcode[0], height: sizes.barcode[1], fontSize: sizes.barcode[2] });
    expect(qrcodeCreationProps()).toEqual({ width: sizes.qr[0], height: sizes.qr[1] });
  });

  it.each([
    ['rectangle', 0.6, 0.4, { width: 70, height: 45 }],
    ['circle and polygons', 0.5, 0.5, { width: 55, height: 55 }],
    ['a line (height fraction 0 gives 1)', 0.6, 0, { width: 70, height: 1 }],
    ['an outline with bounds 31 × 31', 31 / 80, 31 / 80, { width: 45, height: 45 }],
    ['an outline with bounds 41 × 41', 41 / 80, 41 / 80, { width: 60, height: 60 }],
  ])('the gallery sizes %s on a 60 × 30 mm label', (_, fw, fh, size) => {
    expect(galleryCreationSize(fw, fh)).toEqual(size);
  });

  it('on a 10 × 10 mm label every gallery entry is 30 × 30 and a line 30 × 1', () => {
    label(10, 10);
    for (const group of galleryGroups) {
      for (const { adds } of group.entries) {
        expect(galleryCreationSize(adds.widthFraction, adds.heightFraction)).toEqual({ width: 30, height: adds.type === 'line' ? 1 : 30 });
      }
    }
  });

  it.each([
    // Width of the default text in the stand-in layout: 22 characters of half the font size.
    ['60 × 30 mm, the text fits: centred', 60, 30, 0, { width: 132, height: 14.4, centred: true }],
    ['100 × 150 mm, the text wider than the label: at its left edge', 100, 150, 0, { width: 418, height: 45.6, centred: false }],
    ['100 × 150 mm with a 2 mm margin: at the margin', 100, 150, 2, { width: 418, height: 45.6, centred: false }],
    ['200 × 100 mm, the text fits: centred', 200, 100, 0, { width: 418, height: 45.6, centred: true }],
  ])('a new text on %s is placed from its fitted box', (_, w, h, margin, expected) => {
    setLabelParameters({ labelWidth: w, labelHeight: h, labelMargin: margin, pixelsPerMm: 3.779528 });
    const placed = placedTextCreationProps((shape) => measureDrawnShapeText(shape, stubTextLayout));
    const [labelWidth, labelHeight] = [w * 3.779528, h * 3.779528];
    expect(placed.width).toBeCloseTo(expected.width, 9);
    expect(placed.height).toBeCloseTo(expected.height, 9);
    expect(placed.y).toBeCloseTo(labelHeight / 2, 9);
    const left = placed.x! - placed.width! / 2;
    if (expected.centred) {
      expect(placed.x).toBeCloseTo(labelWidth / 2, 9);
      expect(left).toBeGreaterThanOrEqual(0);
      expect(left + placed.width!).toBeLessThanOrEqual(labelWidth);
    } else {
      // Wider than the label: it starts at the left margin.
      expect(left).toBeCloseTo(margin * 3.779528, 9);
    }
    setLabelParameters({ labelMargin: 0 });
  });

  it('a new text that cannot be measured yet is placed from its creation size', () => {
    label(100, 150);
    const placed = placedTextCreationProps(() => null);
    expect(placed).toMatchObject({ ...textCreationProps(), y: (150 * 3.779528) / 2 });
    expect(placed.x! - placed.width! / 2).toBe(0);
  });

  it('a text on a 200 × 200 mm label is wider than the label; nothing clamps it', () => {
    label(200, 200);
    expect(textCreationProps().width).toBe(830);
  });

  it('the table ignores the label: 2 × 3 cells of empty text, 180 × 40', () => {
    label(200, 200);
    expect(tableCreationProps()).toEqual({
      width: 180,
      height: 40,
      rows: 2,
      cols: 3,
      rowHeights: [20, 20],
      colWidths: [60, 60, 60],
      cells: [
        [{ text: '' }, { text: '' }, { text: '' }],
        [{ text: '' }, { text: '' }, { text: '' }],
      ],
    });
  });
});

describe('outline generators', () => {
  it('starPoints gives 2n points alternating outer and inner, the first straight above the centre', () => {
    const star = starPoints(5, 8, 20);
    expect(star).toHaveLength(20);
    expect(star[0]).toBeCloseTo(20, 12);
    expect(star[1]).toBeCloseTo(0, 12);
    expect(Math.hypot(star[2] - 20, star[3] - 20)).toBeCloseTo(8, 12);
    // Point 1 lies 36° clockwise from the top.
    expect(star[2]).toBeCloseTo(20 + 8 * Math.sin(Math.PI / 5), 12);
    expect(star[3]).toBeCloseTo(20 - 8 * Math.cos(Math.PI / 5), 12);
  });

  it('flowerPoints gives 360 points, one per degree, the first to the right of the centre', () => {
    const flower = flowerPoints(5, 15, 20);
    expect(flower).toHaveLength(720);
    expect(flower.slice(0, 2)).toEqual([37.5, 20]);
    // At 18° the petal is at its outer radius: sin(5 × 18°) = 1.
    expect(Math.hypot(flower[36] - 20, flower[37] - 20)).toBeCloseTo(20, 12);
  });

  it.each([
    ['five-pointed star', starPoints(5, 8, 20), 39.04, 37.18],
    ['six-pointed star', starPoints(6, 10, 20), 35.64, 41],
    ['seven-pointed burst', starPoints(7, 5, 20), 40.0, 39.02],
    ['five-petal flower', flowerPoints(5, 15, 20), 39.52, 38.17],
    ['eight-petal flower', flowerPoints(8, 15, 20), 40.32, 40.32],
    ['heart', heartOutline, 34.24, 34.52],
    ['cloud', cloudOutline, 36.62, 26.98],
  ])('the %s has the bounds of its gallery entry', (_, points, width, height) => {
    const bounds = getPointsBounds(points);
    expect(bounds.width).toBeCloseTo(width, 2);
    expect(bounds.height).toBeCloseTo(height, 2);
  });

  it('the written-out outlines have 36 (heart), 61 (cloud) and 28 (rounded rectangle) points', () => {
    expect([heartOutline.length, cloudOutline.length, roundedRectangleOutline.length]).toEqual([72, 122, 56]);
    // The top right corner as given, from (34, 8) to (38, 12).
    expect(roundedRectangleOutline.slice(14, 28)).toEqual([34, 8, 34.81, 8.08, 35.56, 8.31, 36.83, 9.17, 37.69, 10.44, 37.92, 11.19, 38, 12]);
    const bounds = getPointsBounds(roundedRectangleOutline);
    expect([bounds.left, bounds.top, bounds.right, bounds.bottom]).toEqual([2, 8, 38, 32]);
  });

  it('previews write at most two decimals, trailing zeros dropped, and close the path', () => {
    expect(outlinePath([5, 20, 35, 20])).toBe('M5,20 L35,20 Z');
    expect(outlinePath(starPoints(4, 10, 20).slice(0, 4))).toBe('M20,0 L27.07,12.93 Z');
    expect(outlinePath([0.5, 1.10, 2.005, 3.999])).toBe('M0.5,1.1 L2,4 Z');
  });
});

describe('gallery entries', () => {
  const byName = new Map(galleryGroups.flatMap((group) => group.entries.map((entry) => [entry.name, entry] as const)));

  it('has nine groups of tiles in display order', () => {
    expect(galleryGroups.map((group) => [group.caption, group.entries.length])).toEqual([
      ['Lines', 4],
      ['Basic Shapes', 5],
      ['Polygons', 5],
      ['Stars', 5],
      ['Special Shapes', 5],
      ['Arrows', 5],
      ['Chat & Icons', 5],
      ['Documents & Tags', 5],
      ['Geometric Variations', 5],
    ]);
  });

  it.each([
    ['Vertical line', { type: 'line', widthFraction: 0.6, heightFraction: 0, props: { rotation: 90 } }],
    ['Diagonal line up', { type: 'line', widthFraction: 0.6, heightFraction: 0, props: { rotation: 315 } }],
    ['Rounded rectangle', { type: 'rectangle', widthFraction: 0.6, heightFraction: 0.4, props: { cornerRadius: 10 } }],
    ['Polygon with 7 sides', { type: 'polygon', widthFraction: 0.5, heightFraction: 0.5, props: { sides: 7 } }],
    ['Ellipse', { type: 'circle', widthFraction: 0.5, heightFraction: 0.4, props: {} }],
    ['Triangle', { type: 'geometry', widthFraction: 31 / 80, heightFraction: 31 / 80 }],
    ['Double arrow', { type: 'geometry', widthFraction: 35 / 80, heightFraction: 31 / 80 }],
    ['Lightning bolt', { type: 'geometry', widthFraction: 21 / 80, heightFraction: 35 / 80 }],
    ['Trapezoid', { type: 'geometry', widthFraction: 31 / 80, heightFraction: 21 / 80 }],
    ['Four-pointed star', { type: 'geometry', widthFraction: 41 / 80, heightFraction: 41 / 80 }],
  ])('%s adds %o', (name, adds) => {
    expect(byName.get(name)!.adds).toMatchObject(adds);
  });

  it('a picked outline keeps its points unrounded', () => {
    const star = starPoints(5, 8, 20);
    expect(outlineAddition(star).props.points).toEqual(star);
    expect(byName.get('Five-pointed star')!.adds.props.points).toEqual(star);
  });
});

describe('adding from the gallery', () => {
  it('adds one shape centred on the label and closes; the same pick twice stacks two, named in turn', () => {
    const designer = new TestDesigner({ width: 60 * 3.779528, height: 30 * 3.779528 });
    const onClose = vi.fn();
    addGalleryShape('rectangle', 0.6, 0.4, { cornerRadius: 10 }, onClose, designer.store);
    addGalleryShape('rectangle', 0.6, 0.4, { cornerRadius: 10 }, onClose, designer.store);
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(designer.shapes).toHaveLength(2);
    expect(designer.shapes[1]).toMatchObject({ type: 'rectangle', width: 70, height: 45, cornerRadius: 10, name: 'Rectangle 2' });
    expect(designer.shapes[1].x).toBeCloseTo(30 * 3.779528, 9);
    expect(designer.shapes[1].y).toBeCloseTo(15 * 3.779528, 9);
    expect(designer.state.selectedShapes).toEqual([designer.shapes[1].id]);
    expect(designer.pastLength).toBe(2);
  });

  it('draws nothing while closed; the overlay and Escape do not close it, the close button does', () => {
    const onClose = vi.fn();
    expect(render(<ShapeGallery isOpen={false} onClose={onClose} />).container.innerHTML).toBe('');
    const { container } = render(<ShapeGallery isOpen onClose={onClose} />);
    expect(container.querySelector('h2')!.textContent).toBe('Select Shape');
    expect(container.querySelectorAll('[data-gallery-tile]')).toHaveLength(44);
    click(container.querySelector('[data-shape-gallery]')!);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(onClose).not.toHaveBeenCalled();
    click(container.querySelector('button[aria-label="Close"]')!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
