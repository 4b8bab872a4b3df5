// Rebuilds one shape of content written without a version over the defaults of its type, so that records
// from older writers, hand-written files and partial records all come out with every field of their type.

import { v4 as uuidv4 } from 'uuid';
import { deepCopy } from '../designer/copy';
import { MIN_SHAPE_SIZE } from '../designer/shapes/base';
import { clampLoadedShape, numericFieldsOf, repairMemberTypes } from '../designer/shapes/fieldRules';
import { loadChangesOf, type LoadChange } from '../designer/loadValidation';
import { getShapeDefaults } from '../designer/shapes/model';
import { getShapeSchema, isShapeType } from '../designer/shapes/registry';
import type { Shape, ShapeType } from '../designer/shapes/types';
import { isRecord, readContentNumber } from './contentValues';

type Fields = Record<string, unknown>;

function isMissing(value: unknown): boolean {
  return value === undefined || value === null || value === '';
}

/** The sum of a non-empty list of track sizes; undefined for anything else or a sum that is not finite. */
function trackSum(list: unknown): number | undefined {
  if (!Array.isArray(list) || list.length === 0) return undefined;
  const sum = list.reduce<number>((total, size) => total + readContentNumber(size), 0);
  return Number.isFinite(sum) ? sum : undefined;
}

/**
 * A table's width and height are the sums of its column widths and row heights, whatever the record says.
 * A record without row or column counts takes them from its track lists: the grid repair cuts every table
 * to its counts, and the defaults of 3 would silently drop the fourth column of an older 4-column table.
 */
function sizeTable(source: Fields, result: Fields): Set<string> {
  const sized = new Set<string>();
  const width = trackSum(source.colWidths);
  if (width !== undefined) {
    result.width = Math.max(MIN_SHAPE_SIZE, width);
    sized.add('width');
  }
  const height = trackSum(source.rowHeights);
  if (height !== undefined) {
    result.height = Math.max(MIN_SHAPE_SIZE, height);
    sized.add('height');
  }
  if (!Object.hasOwn(source, 'rows') && Array.isArray(source.rowHeights) && source.rowHeights.length > 0) {
    result.rows = source.rowHeights.length;
  }
  if (!Object.hasOwn(source, 'cols') && Array.isArray(source.colWidths) && source.colWidths.length > 0) {
    result.cols = source.colWidths.length;
  }
  return sized;
}

export type NormalizeOutcome =
  /**
   * `reset`: the members whose value was of the wrong kind (a number that read as none included) and that
   * took their defaults; `changes`: what else the rebuild changed of the shape as written.
   */
  | { shape: Shape; reset: string[]; changes: LoadChange[] }
  | { rejected: 'invalid'; item: unknown }
  | { rejected: 'unknown-type'; type: unknown };

/**
 * The item (a shape record, or a node carrying one under `attrs`) laid over its type's defaults: numeric
 * fields read as numbers (a value that is not a finite number keeps the default, sizes at least 2.01, a
 * line's height always its default), every other member taken as it is; then a fresh id where none is
 * given, the id as name where no name is, and the ranges of the property panels.
 */
export function normalizeShape(item: unknown): NormalizeOutcome {
  if (!isRecord(item)) return { rejected: 'invalid', item };
  const source = Object.hasOwn(item, 'attrs') ? item.attrs : item;
  if (!isRecord(source)) return { rejected: 'invalid', item };

  const type = isMissing(source.type) ? 'rectangle' : source.type;
  if (!isShapeType(type)) return { rejected: 'unknown-type', type };

  const result = getShapeDefaults(type) as unknown as Fields;
  const numeric = numericFieldsOf(type);
  const fixedHeight = getShapeSchema(type as ShapeType).capabilities.fixedHeight;
  const sized = type === 'table' ? sizeTable(source, result) : new Set<string>();
  const reset: string[] = [];

  for (const [field, value] of Object.entries(source)) {
    // The type was settled above (an empty one reads as a rectangle); "__proto__" is no field, and
    // assigning it would replace the record's prototype.
    if (field === 'type' || field === '__proto__' || sized.has(field)) continue;
    if (!numeric.has(field)) {
      result[field] = deepCopy(value);
      continue;
    }
    if (field === 'height' && fixedHeight) continue;
    const n = readContentNumber(value);
    if (!Number.isFinite(n)) {
      reset.push(field);
      continue;
    }
    result[field] = field === 'width' || field === 'height' ? Math.max(MIN_SHAPE_SIZE, n) : n;
  }

  if (isMissing(result.id)) result.id = uuidv4();
  if (isMissing(result.name)) result.name = result.id;
  // Before the ranges, which would repair a list of the wrong kind without a word.
  const typed = repairMemberTypes(result as unknown as Shape);
  const shape = clampLoadedShape(typed.shape);
  return { shape, reset: [...reset, ...typed.reset], changes: loadChangesOf(source, shape, readContentNumber) };
}
