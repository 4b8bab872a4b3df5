// The shape gallery's groups and tiles: what each tile shows and what picking it adds.

import { getPointsBounds } from '../shapes/geometry/geometry';
import { regularPolygonPoints } from '../shapes/polygon/geometry';
import type { ShapeProps, ShapeType } from '../shapes/types';
import { cloudOutline, flowerPoints, heartOutline, roundedRectangleOutline, starPoints } from './outlines';

export type GalleryPreview = { kind: 'outline'; points: readonly number[] } | { kind: 'ellipse'; rx: number; ry: number };

/** What a pick adds: a shape type, width and height fractions of the label, and further fields. */
export interface GalleryAddition {
  type: ShapeType;
  widthFraction: number;
  heightFraction: number;
  props: ShapeProps;
}

export interface GalleryEntry {
  name: string;
  preview: GalleryPreview;
  adds: GalleryAddition;
}

export interface GalleryGroup {
  caption: string;
  entries: GalleryEntry[];
}

const pts = (...list: number[]) => list;

/** The default pick of an outline: a geometry shape of these points, sized by their bounds / 80. */
export function outlineAddition(points: readonly number[]): GalleryAddition {
  const bounds = getPointsBounds(points);
  return { type: 'geometry', widthFraction: bounds.width / 80, heightFraction: bounds.height / 80, props: { points: [...points] } };
}

function outline(name: string, points: readonly number[]): GalleryEntry {
  return { name, preview: { kind: 'outline', points }, adds: outlineAddition(points) };
}

function entry(name: string, preview: GalleryPreview, type: ShapeType, widthFraction: number, heightFraction: number, props: ShapeProps = {}): GalleryEntry {
  return { name, preview, adds: { type, widthFraction, heightFraction, props } };
}

const line = (name: string, points: number[], rotation?: number) =>
  entry(name, { kind: 'outline', points }, 'line', 0.6, 0, rotation === undefined ? {} : { rotation });

export const galleryGroups: readonly GalleryGroup[] = [
  {
    caption: 'Lines',
    entries: [
      line('Horizontal line', pts(5, 20, 35, 20)),
      line('Vertical line', pts(20, 5, 20, 35), 90),
      line('Diagonal line down', pts(5, 5, 35, 35), 45),
      line('Diagonal line up', pts(5, 35, 35, 5), 315),
    ],
  },
  {
    caption: 'Basic Shapes',
    entries: [
      entry('Rectangle', { kind: 'outline', points: pts(2, 8, 38, 8, 38, 32, 2, 32) }, 'rectangle', 0.6, 0.4, { cornerRadius: 0 }),
      entry('Rounded rectangle', { kind: 'outline', points: roundedRectangleOutline }, 'rectangle', 0.6, 0.4, { cornerRadius: 10 }),
      entry('Circle', { kind: 'ellipse', rx: 18, ry: 18 }, 'circle', 0.5, 0.5),
      outline('Triangle', pts(20, 5, 35, 35, 5, 35)),
      outline('Triangle pointing down', pts(20, 35, 5, 5, 35, 5)),
    ],
  },
  {
    caption: 'Polygons',
    entries: [4, 5, 6, 7, 8].map((sides) =>
      entry(`Polygon with ${sides} sides`, { kind: 'outline', points: regularPolygonPoints(sides, 20, 20) }, 'polygon', 0.5, 0.5, { sides }),
    ),
  },
  {
    caption: 'Stars',
    entries: [
      outline('Four-pointed star', starPoints(4, 10, 20)),
      outline('Five-pointed star', starPoints(5, 8, 20)),
      outline('Six-pointed star', starPoints(6, 10, 20)),
      outline('Eight-pointed star', starPoints(8, 12, 20)),
      outline('Twelve-pointed star', starPoints(12, 13, 20)),
    ],
  },
  {
    caption: 'Special Shapes',
    entries: [
      outline('Seven-pointed burst', starPoints(7, 5, 20)),
      outline('Twelve-pointed burst', starPoints(12, 8, 20)),
      outline('Twenty-pointed seal', starPoints(20, 18, 20)),
      outline('Five-petal flower', flowerPoints(5, 15, 20)),
      outline('Eight-petal flower', flowerPoints(8, 15, 20)),
    ],
  },
  {
    caption: 'Arrows',
    entries: [
      outline('Arrow right', pts(5, 15, 25, 15, 25, 5, 35, 20, 25, 35, 25, 25, 5, 25)),
      outline('Arrow left', pts(35, 15, 15, 15, 15, 5, 5, 20, 15, 35, 15, 25, 35, 25)),
      outline('Arrow up', pts(15, 35, 15, 15, 5, 15, 20, 5, 35, 15, 25, 15, 25, 35)),
      outline('Arrow down', pts(15, 5, 15, 25, 5, 25, 20, 35, 35, 25, 25, 25, 25, 5)),
      outline('Double arrow', pts(3, 20, 13, 5, 13, 15, 27, 15, 27, 5, 37, 20, 27, 35, 27, 25, 13, 25, 13, 35)),
    ],
  },
  {
    caption: 'Chat & Icons',
    entries: [
      outline('Speech bubble', pts(5, 10, 5, 25, 10, 30, 15, 30, 15, 35, 20, 30, 30, 30, 35, 25, 35, 10, 30, 5, 10, 5, 5, 10)),
      outline('Heart', heartOutline),
      outline('Plus sign', pts(15, 5, 25, 5, 25, 15, 35, 15, 35, 25, 25, 25, 25, 35, 15, 35, 15, 25, 5, 25, 5, 15, 15, 15)),
      outline('Cloud', cloudOutline),
      outline('Lightning bolt', pts(23, 3, 20, 17, 30, 17, 17, 37, 20, 23, 10, 23)),
    ],
  },
  {
    caption: 'Documents & Tags',
    entries: [
      outline('Tag', pts(5, 5, 25, 5, 35, 20, 25, 35, 5, 35)),
      outline('Page with text lines', pts(30, 5, 30, 35, 10, 35, 10, 5, 10, 10, 25, 10, 10, 10, 10, 15, 25, 15, 10, 15, 10, 20, 25, 20, 10, 20, 10, 5)),
      outline('Page with a folded corner', pts(30, 35, 10, 35, 10, 5, 25, 5, 30, 10, 30, 11, 24, 11, 24, 5, 25, 5, 30, 10)),
      outline('Rectangle with cut corners', pts(5, 8, 8, 5, 32, 5, 35, 8, 35, 32, 32, 35, 8, 35, 5, 32)),
      outline('Octagon', pts(15, 5, 25, 5, 35, 15, 35, 25, 25, 35, 15, 35, 5, 25, 5, 15)),
    ],
  },
  {
    caption: 'Geometric Variations',
    entries: [
      outline('Trapezoid', pts(10, 30, 30, 30, 35, 10, 5, 10)),
      outline('Parallelogram', pts(10, 30, 35, 30, 30, 10, 5, 10)),
      outline('Low triangle', pts(5, 30, 35, 30, 20, 5)),
      outline('Hexagon', pts(10, 5, 30, 5, 35, 20, 30, 35, 10, 35, 5, 20)),
      entry('Ellipse', { kind: 'ellipse', rx: 15, ry: 10 }, 'circle', 0.5, 0.4),
    ],
  },
];
