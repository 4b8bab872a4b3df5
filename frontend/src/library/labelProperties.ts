// The checks a design must pass before it may replace the one on screen: the label it brings (size,
// margin, outline) must be one the label setup dialog would accept, and the members it is read from must
// be of the right kind. The import of a design file, the opening of a stored design and the taking back of
// a recovery copy use them; a design that fails is refused with the first problem named, and nothing on
// screen changes.

import { fieldLimits } from '../designer/labelSetup/labelSetupRules';
import { quotedValue } from '../kit/errorText';
import { isRecord } from './contentValues';

/** The label of a design as it would be applied, millimetres. */
export interface LabelValues {
  labelWidth: number;
  labelHeight: number;
  labelMargin: number;
  labelType: string;
}

const LABEL_TYPES: ReadonlySet<string> = new Set(['rectangle', 'circle']);
const { width: WIDTH, height: HEIGHT, margin: MARGIN } = fieldLimits.mm;

const shown = quotedValue;

function outside(what: string, value: number, limits: { min: number; max: number }): string | null {
  return value >= limits.min && value <= limits.max ? null : `The ${what} ${shown(value)} mm is outside ${limits.min} to ${limits.max} mm.`;
}

/** The first value the label setup dialog would refuse, as a sentence; null when the label is acceptable. */
export function labelValuesProblem({ labelWidth, labelHeight, labelMargin, labelType }: LabelValues): string | null {
  if (!LABEL_TYPES.has(labelType)) return `The label type ${shown(labelType)} is neither "rectangle" nor "circle".`;
  const size = outside('label width', labelWidth, WIDTH) ?? outside('label height', labelHeight, HEIGHT);
  if (size) return size;
  if (labelType === 'circle' && labelHeight !== labelWidth) {
    return `The round label's height ${shown(labelHeight)} mm differs from its width ${shown(labelWidth)} mm.`;
  }
  const margin = outside('label margin', labelMargin, MARGIN);
  if (margin) return margin;
  if (labelMargin > labelWidth / 2 || labelMargin > labelHeight / 2) {
    return `The label margin ${shown(labelMargin)} mm is more than half of the label size (${shown(labelWidth)} × ${shown(labelHeight)} mm).`;
  }
  return null;
}

export type Kind = 'number' | 'text';

/** A member that may be absent (or null), but when given must be of its kind. */
export function wrongKind(record: Record<string, unknown>, member: string, kind: Kind, what: string): string | null {
  const value = record[member];
  if (value === undefined || value === null) return null;
  const fits = kind === 'number' ? typeof value === 'number' && Number.isFinite(value) : typeof value === 'string';
  return fits ? null : `The ${what} ${shown(value)} is not ${kind === 'number' ? 'a number' : 'a text'}.`;
}

/** A member a record is read from: its name, its kind and the words a message names it by. */
export type MemberKind = readonly [member: string, kind: Kind, what: string];

/**
 * The first of `members` that `record` lacks (as `missing` says it, given the member's words) or holds of
 * the wrong kind; those in `optional` may be absent (or null). Null when each one is there and of its kind.
 */
export function membersProblem(
  record: Record<string, unknown>,
  members: readonly MemberKind[],
  missing: (what: string) => string,
  optional: ReadonlySet<string> = new Set(),
): string | null {
  for (const [member, kind, what] of members) {
    if (record[member] === undefined || record[member] === null) {
      if (optional.has(member)) continue;
      return missing(what);
    }
    const problem = wrongKind(record, member, kind, what);
    if (problem) return problem;
  }
  return null;
}

function firstOf(checks: readonly (() => string | null)[]): string | null {
  for (const check of checks) {
    const problem = check();
    if (problem) return problem;
  }
  return null;
}

const LABEL_PROPERTY_KINDS: readonly MemberKind[] = [
  ['designKey', 'text', 'design key'],
  ['name', 'text', 'label name'],
  ['labelWidth', 'number', 'label width'],
  ['labelHeight', 'number', 'label height'],
  ['labelType', 'text', 'label type'],
  ['margin', 'number', 'label margin'],
];

/**
 * The first member of a design file's root that is of the wrong kind: the shape list, the label
 * properties and the design size the label is read from. Null when they are all as the reader needs them.
 */
export function designFileMembersProblem(root: Record<string, unknown>): string | null {
  if (!Array.isArray(root.children)) return 'The design file holds no list of layers.';
  const { labelProperties } = root;
  const checks: (() => string | null)[] = [];
  if (labelProperties !== undefined && labelProperties !== null) {
    if (!isRecord(labelProperties)) return 'The label properties of the design file are not an object.';
    for (const [member, kind, what] of LABEL_PROPERTY_KINDS) checks.push(() => wrongKind(labelProperties, member, kind, what));
  }
  for (const holder of ['designSize', 'attrs'] as const) {
    const size = root[holder];
    if (size === undefined || size === null) continue;
    if (!isRecord(size)) return `The ${holder} of the design file is not an object.`;
    checks.push(() => wrongKind(size, 'width', 'number', `${holder} width`), () => wrongKind(size, 'height', 'number', `${holder} height`));
  }
  return firstOf(checks);
}

const STORED_KINDS: readonly MemberKind[] = [
  ['name', 'text', 'name'],
  ['key', 'text', 'key'],
  ['width', 'number', 'label width'],
  ['height', 'number', 'label height'],
  ['shape_type', 'text', 'label type'],
  ['margin', 'number', 'label margin'],
  ['content', 'text', 'content'],
];
/** A stored design without them opens as a rectangle without a margin. */
const STORED_OPTIONAL: ReadonlySet<string> = new Set(['shape_type', 'margin']);

/**
 * The first problem of a stored design as the library answers it: a member that is missing or of the
 * wrong kind, or a label the setup dialog would refuse (an empty label type reads "rectangle", an unset
 * margin 0, as when it is opened). Null when it can be opened.
 */
export function storedLabelProblem(row: unknown): string | null {
  if (!isRecord(row)) return 'The stored design is not a record.';
  if (typeof row.id !== 'number' || !Number.isInteger(row.id)) return `The stored design's id ${shown(row.id)} is not a whole number.`;
  const problem = membersProblem(row, STORED_KINDS, (what) => `The stored design has no ${what}.`, STORED_OPTIONAL);
  if (problem) return problem;
  return labelValuesProblem({
    labelWidth: row.width as number,
    labelHeight: row.height as number,
    labelMargin: (row.margin as number | null) || 0,
    labelType: (row.shape_type as string | null) || 'rectangle',
  });
}
