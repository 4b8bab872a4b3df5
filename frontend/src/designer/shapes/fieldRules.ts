import { deepCopy } from '../copy';
import { commonRanges, fontRanges, MAX_SHAPE_TEXT, POSITION_RANGE, STROKE_DASH_RANGE } from './base';
import { getShapeDefaults } from './model';
import { clampToRange, toFiniteNumber, wrapDegrees } from './numbers';
import { findShapeSchema } from './registry';
import type { NumericRange } from './schema';
import type { Shape, ShapeType } from './types';

type Fields = Record<string, unknown>;

const numericFieldCache = new Map<ShapeType, ReadonlySet<string>>();
const defaultsCache = new Map<ShapeType, Readonly<Fields>>();

/** A type's defaults, built once and shared: read them, and copy what is handed on. */
function sharedDefaults(type: ShapeType): Readonly<Fields> {
  let defaults = defaultsCache.get(type);
  if (!defaults) {
    defaults = getShapeDefaults(type) as unknown as Fields;
    defaultsCache.set(type, defaults);
  }
  return defaults;
}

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
  const defaults = sharedDefaults(shape.type);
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

/** The JSON kinds a member's default can be of; a loaded value must be of its default's kind. */
type MemberKind = 'number' | 'string' | 'boolean' | 'array' | 'object';

function kindOf(value: unknown): MemberKind | undefined {
  if (Array.isArray(value)) return 'array';
  switch (typeof value) {
    case 'number':
    case 'string':
    case 'boolean':
      return typeof value as MemberKind;
    case 'object':
      return value === null ? undefined : 'object';
    default:
      return undefined;
  }
}

const memberKindCache = new Map<ShapeType, ReadonlyMap<string, MemberKind>>();

/** The kind of every member a type has a default for. */
function memberKindsOf(type: ShapeType): ReadonlyMap<string, MemberKind> {
  let kinds = memberKindCache.get(type);
  if (!kinds) {
    const defaults = sharedDefaults(type);
    const entries: [string, MemberKind][] = [];
    for (const [field, value] of Object.entries(defaults)) {
      const kind = kindOf(value);
      if (kind && field !== 'type') entries.push([field, kind]);
    }
    kinds = new Map(entries);
    memberKindCache.set(type, kinds);
  }
  return kinds;
}

/** A loaded shape whose members all hold values of their kinds, and the members that had to be reset. */
export interface MemberRepair {
  shape: Shape;
  /** Members whose value was of the wrong kind and now holds the type's default, in record order. */
  reset: string[];
}

/**
 * A loaded shape with every member its type has a default for holding a value of that default's kind: a
 * font family that is a number, a text that is a list, a flag that is a text each take the type's default,
 * and are named in the answer. A number may also come as a numeric text ("14"); its range follows in
 * `clampLoadedShape`. A name that is no text becomes the id. Members without a default pass as they are:
 * no renderer reads them. Renderers then never meet a value they cannot draw with.
 */
export function repairMemberTypes(shape: Shape): MemberRepair {
  const schema = findShapeSchema(shape.type);
  if (!schema) return { shape, reset: [] };
  const kinds = memberKindsOf(shape.type);
  const defaults = sharedDefaults(shape.type);
  const next: Fields = { ...shape };
  const reset: string[] = [];
  for (const [field, value] of Object.entries(next)) {
    const kind = kinds.get(field);
    if (kind === undefined) continue;
    const fits = kind === 'number' ? Number.isFinite(toFiniteNumber(value)) : kindOf(value) === kind;
    if (fits) continue;
    next[field] = deepCopy(defaults[field]);
    reset.push(field);
  }
  if ('name' in next && typeof next.name !== 'string') {
    next.name = next.id;
    reset.push('name');
  }
  const repaired = next as unknown as Shape;
  if (!schema.repairLoadedMembers) return { shape: repaired, reset };
  const own = schema.repairLoadedMembers(repaired);
  return { shape: own.shape, reset: [...reset, ...own.reset] };
}

const cutShapeText = (text: string) => (text.length > MAX_SHAPE_TEXT ? text.slice(0, MAX_SHAPE_TEXT) : text);

/**
 * A loaded shape whose text, and each of its table cells' texts, is at most `MAX_SHAPE_TEXT` characters
 * long; `cut` tells whether anything was cut off.
 */
export function cutLongTexts(shape: Shape): { shape: Shape; cut: boolean } {
  let cut = false;
  let next = shape;
  if (typeof shape.text === 'string' && shape.text.length > MAX_SHAPE_TEXT) {
    next = { ...next, text: cutShapeText(shape.text) };
    cut = true;
  }
  if (Array.isArray(shape.cells) && shape.cells.some((row) => Array.isArray(row) && row.some((cell) => typeof cell?.text === 'string' && cell.text.length > MAX_SHAPE_TEXT))) {
    next = { ...next, cells: shape.cells.map((row) => (Array.isArray(row) ? row.map((cell) => (typeof cell?.text === 'string' ? { ...cell, text: cutShapeText(cell.text) } : cell)) : row)) };
    cut = true;
  }
  return { shape: next, cut };
}
