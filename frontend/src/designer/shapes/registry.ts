// Every shape type, registered once; renderers, panels and geometry of a type are found from here too.

import { barcodeSchema } from './barcode/barcode.schema';
import { circleSchema } from './circle/circle.schema';
import { geometrySchema } from './geometry/geometry.schema';
import { imageSchema } from './image/image.schema';
import { lineSchema } from './line/line.schema';
import { pathTextSchema } from './path-text/path-text.schema';
import { polygonSchema } from './polygon/polygon.schema';
import { qrcodeSchema } from './qrcode/qrcode.schema';
import { rectangleSchema } from './rectangle/rectangle.schema';
import type { ShapeSchema } from './schema';
import { tableSchema } from './table/table.schema';
import { textSchema } from './text/text.schema';
import type { ShapeType } from './types';

export const shapeSchemas = [
  lineSchema,
  geometrySchema,
  rectangleSchema,
  circleSchema,
  polygonSchema,
  textSchema,
  pathTextSchema,
  imageSchema,
  barcodeSchema,
  qrcodeSchema,
  tableSchema,
] as const;

// Fails to compile when a type is added to `ShapeType` without registering its schema.
type Unregistered = Exclude<ShapeType, (typeof shapeSchemas)[number]['type']>;
const everyTypeRegistered: [Unregistered] extends [never] ? true : Unregistered = true;
void everyTypeRegistered;

export type ShapeRegistry = { readonly [T in ShapeType]: ShapeSchema<T> };

export const shapeRegistry = Object.freeze(
  Object.fromEntries(shapeSchemas.map((schema) => [schema.type, schema])),
) as ShapeRegistry;

/** The eleven types in registration order. */
export const shapeTypes: readonly ShapeType[] = shapeSchemas.map((schema) => schema.type);

export function isShapeType(value: unknown): value is ShapeType {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(shapeRegistry, value);
}

export function getShapeSchema<T extends ShapeType>(type: T): ShapeSchema<T> {
  return shapeRegistry[type] as ShapeSchema<T>;
}

/** The schema of a type read from outside (a stored design, a mixed selection); undefined when unknown. */
export function findShapeSchema(type: unknown): ShapeSchema | undefined {
  return isShapeType(type) ? (shapeRegistry[type] as ShapeSchema) : undefined;
}
