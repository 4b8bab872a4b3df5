import { baseShapeDefaults, fontFieldDefaults, type BaseShapeDefaults } from './base';
import { findShapeSchema } from './registry';
import type { Shape, ShapeDefaults, ShapeType } from './types';

/**
 * The defaults record of a type (common fields, font fields where the type has them, its own fields and
 * overrides, and `type`), freshly built on every call. Any other value gives the common defaults alone.
 */
export function getShapeDefaults<T extends ShapeType>(type: T): ShapeDefaults<T>;
export function getShapeDefaults(type: unknown): ShapeDefaults | BaseShapeDefaults;
export function getShapeDefaults(type: unknown): ShapeDefaults | BaseShapeDefaults {
  const schema = findShapeSchema(type);
  if (!schema) return baseShapeDefaults();
  const { hasFill, hasStrokeWidth, hasFont } = schema.capabilities;
  return {
    ...baseShapeDefaults(),
    hasFill,
    hasStrokeWidth,
    ...(hasFont ? fontFieldDefaults() : {}),
    ...schema.ownDefaults(),
    type: schema.type,
  } as ShapeDefaults;
}

/** The display name of a type; "Object" or "Objects" for anything else, also the empty text of a mixture. */
export function getShapeTypeName(type: unknown, plural = false): string {
  const schema = findShapeSchema(type);
  if (!schema) return plural ? 'Objects' : 'Object';
  return plural ? schema.displayName.plural : schema.displayName.singular;
}

/** "<display name> n" with the smallest n from 1 up that no shape in the list bears as its name. */
export function nextShapeName(type: ShapeType, shapes: readonly Pick<Shape, 'name'>[]): string {
  const base = getShapeTypeName(type);
  const taken = new Set(shapes.map((shape) => shape.name));
  let n = 1;
  while (taken.has(`${base} ${n}`)) n += 1;
  return `${base} ${n}`;
}
