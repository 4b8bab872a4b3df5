import { commonRanges, fontRanges, POSITION_RANGE, STROKE_DASH_RANGE } from './base';
import { getShapeDefaults } from './model';
import { clampToRange, toFiniteNumber, wrapDegrees } from './numbers';
import { findShapeSchema } from './registry';
import type { NumericRange } from './schema';
import type { Shape, ShapeType } from './types';

type Fields = Record<string, unknown>;

const numericFieldCache = new Map<ShapeType, ReadonlySet<string>>();

/** Fields whose default is a number; the numeric field rule applies to them alone. */
export function numericFieldsOf(type: ShapeType): ReadonlySet<string> {
  let fields = numericFieldCache.get(type);
  if (!fields) {
    const defaults = getShapeDefaults(type) as unknown as Fields;
    fields = new Set(Object.keys(defaults).filter((field) => typeof defaults[field] === 'number'));
    numericFieldCache.set(type, fields);
  }
  return fields;
}

function keepsHeight(type: ShapeType): boolean {
  return findShapeSchema(type)?.capabilities.fixedHeight ?? false;
}

/**
 * Sets fields on a copy of a shape by the numeric field rule: a field whose default is a number takes the
 * given value as a number, and keeps its value when that is not a finite number; a type with a fixed
 * height keeps it. The number is held inside the range that loading a design keeps (width and height at
 * least 2.01, a font size within the font range, the rotation within one turn, ...), so that what a field
 * stores is what saving and opening the design gives back. Other fields are stored as given (undefined
 * removes one).
 */
/** The ranges a stored shape's numbers are kept in: its fields' own, and positions within a band around the label. */
const keptRanges = (type: Shape['type']): Readonly<Record<string, NumericRange>> => ({ ...rangesOf(type), x: POSITION_RANGE, y: POSITION_RANGE });

export function applyFieldUpdate(shape: Shape, props: Fields): Shape {
  const numeric = numericFieldsOf(shape.type);
  const ranges = keptRanges(shape.type);
  const next: Fields = { ...shape };
  for (const [field, value] of Object.entries(props)) {
    if (!numeric.has(field)) {
      if (value === undefined) delete next[field];
      else next[field] = value;
      continue;
    }
    if (field === 'height' && keepsHeight(shape.type)) continue;
    const n = toFiniteNumber(value);
    if (!Number.isFinite(n)) continue;
    next[field] = keptNumber(field, n, ranges);
  }
  return next as unknown as Shape;
}

/** Puts recorded values back exactly as they were; a field that was absent is removed again. */
export function restoreFields(shape: Shape, original: Fields): Shape {
  const next: Fields = { ...shape };
  for (const [field, value] of Object.entries(original)) {
    if (value === undefined) delete next[field];
    else next[field] = value;
  }
  return next as unknown as Shape;
}

function rangesOf(type: ShapeType): Readonly<Record<string, NumericRange>> {
  const schema = findShapeSchema(type);
  if (!schema) return commonRanges;
  return { ...commonRanges, ...(schema.capabilities.hasFont ? fontRanges : {}), ...schema.ranges };
}

/** A numeric field's value as a design keeps it: within its range, a rotation within one turn. */
function keptNumber(field: string, value: number, ranges: Readonly<Record<string, NumericRange>>): number {
  if (field === 'rotation') return wrapDegrees(value);
  return ranges[field] ? clampToRange(value, ranges[field]) : value;
}

function repairDash(value: unknown): number[] {
  const given = Array.isArray(value) ? value.slice(0, 2) : [];
  const dash = given.map((v) => {
    const n = toFiniteNumber(v);
    return Number.isFinite(n) ? clampToRange(n, STROKE_DASH_RANGE) : 5;
  });
  while (dash.length < 2) dash.push(dash[0] ?? 5);
  return dash;
}

/**
 * A loaded shape as its panels could have left it: every numeric field it carries within the range its
 * panel allows (a value that is not a number takes the type's default), its position within a band around
 * the label, the rotation within one turn, the dash within the dash slider, and the type's own cross-field
 * repairs. A hand-edited or hostile design then cannot ask the renderer for a 10^9-sided polygon, a million
 * table rows or a shape at 1e308. Fields the record lacks stay absent; the canvas draws them from the
 * defaults.
 */
export function clampLoadedShape(shape: Shape): Shape {
  const schema = findShapeSchema(shape.type);
  if (!schema) return { ...shape };
  const defaults = getShapeDefaults(shape.type) as unknown as Fields;
  const ranges = keptRanges(shape.type);
  const next: Fields = { ...shape };
  for (const field of numericFieldsOf(shape.type)) {
    if (!(field in next)) continue;
    if (field === 'height' && schema.capabilities.fixedHeight) continue;
    const n = toFiniteNumber(next[field]);
    next[field] = keptNumber(field, Number.isFinite(n) ? n : (defaults[field] as number), ranges);
  }
  if ('strokeDash' in next) next.strokeDash = repairDash(next.strokeDash);
  const clamped = next as unknown as Shape;
  return schema.repairLoaded ? schema.repairLoaded(clamped) : clamped;
}
