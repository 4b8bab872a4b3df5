// The checks a design must pass to enter the store; every dropped element is named in a warning.

import { deepCopy } from './copy';
import { clampLoadedShape, cutLongTexts, repairMemberTypes } from './shapes/fieldRules';
import { MAX_SHAPE_TEXT } from './shapes/base';
import { toFiniteNumber } from './shapes/numbers';
import { findShapeSchema, isShapeType } from './shapes/registry';
import type { Shape } from './shapes/types';

/**
 * The editor works with designs of up to this many shapes. Measured in the application on 8 cores shared
 * with other work: 10,000 shapes load in about 3 s and each change of one shape then takes about 0.6 s;
 * at 20,000 a change takes over a second.
 */
export const MAX_DESIGN_SHAPES = 10_000;

/**
 * The picture sources a loaded design may bring: data URLs of the formats the editor makes. Anything else
 * (a web or file address, script, SVG markup that may reach further) would be fetched by the page.
 */
const LOADABLE_PICTURE = /^data:image\/(?:png|jpeg);base64,/i;

export function isLoadablePicture(source: unknown): boolean {
  return typeof source === 'string' && LOADABLE_PICTURE.test(source);
}

/** A short form of a refused source for a warning: a data URL can be megabytes long. */
export function sourceForLog(source: unknown): string {
  const text = typeof source === 'string' ? source : JSON.stringify(source) ?? String(source);
  return text.length > 80 ? `${text.slice(0, 80)}…` : text;
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
/** The largest side of a picture a design may hold; larger ones do not decode on a canvas. */
export const MAX_PICTURE_SIDE = 16_384;

function bytesOf(base64: string): Uint8Array {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

/**
 * Why a PNG or JPEG data picture cannot be drawn, from its data alone: Base64 that does not decode, bytes of
 * no PNG or JPEG, a PNG cut short or declaring a picture too large to decode. Undefined when it looks whole.
 */
export function pictureDataProblem(source: string): string | undefined {
  const payload = source.slice(source.indexOf(',') + 1);
  if (payload.length === 0 || payload.length % 4 !== 0 || !BASE64.test(payload)) return 'its data is not valid Base64';
  const head = bytesOf(payload.slice(0, 44));
  const tail = bytesOf(payload.slice(-16));
  const isPng = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a].every((b, i) => head[i] === b);
  if (isPng) {
    const view = new DataView(head.buffer);
    if (head.length < 24 || String.fromCharCode(...head.slice(12, 16)) !== 'IHDR') return 'it is a damaged PNG picture';
    const [width, height] = [view.getUint32(16), view.getUint32(20)];
    if (width === 0 || height === 0) return 'it is a damaged PNG picture';
    if (width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) return `it declares ${width} × ${height} pixels, more than can be drawn`;
    const end = String.fromCharCode(...tail.slice(tail.length - 8, tail.length - 4));
    if (end !== 'IEND') return 'it is a PNG picture cut short';
    return undefined;
  }
  if (head[0] === 0xff && head[1] === 0xd8) {
    if (tail[tail.length - 2] !== 0xff || tail[tail.length - 1] !== 0xd9) return 'it is a JPEG picture cut short';
    return undefined;
  }
  return 'its data is no PNG or JPEG picture';
}

/**
 * The shape with its picture source dropped when the page must not load it or cannot draw it, with a
 * warning naming it and why. The same record comes back when it may keep its picture.
 */
export function withLoadablePicture(shape: Shape): { shape: Shape; dropped?: string } {
  if (shape.type !== 'image' || !('src' in shape) || shape.src === '') return { shape };
  const src = shape.src;
  const why = isLoadablePicture(src) ? pictureDataProblem(String(src)) : 'only PNG and JPEG data pictures are loaded';
  if (!why) return { shape };
  console.warn(`loadDesign: Dropping the picture source of shape "${shape.name ?? ''}" (${shape.id}): ${why}:`, sourceForLog(shape.src));
  return { shape: { ...shape, src: '' }, dropped: why };
}

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** The warning for the first test an element fails, or undefined when it passes them all. */
export function loadRejection(element: unknown): string | undefined {
  if (typeof element !== 'object' || element === null || Array.isArray(element)) {
    return 'loadDesign: Skipping invalid shape:';
  }
  const shape = element as Record<string, unknown>;
  if (typeof shape.id !== 'string' || shape.id === '') return 'loadDesign: Shape missing or invalid id:';
  if (!isShapeType(shape.type)) return 'loadDesign: Shape missing or invalid type:';
  if (!isFiniteNumber(shape.x)) return 'loadDesign: Shape has invalid x position:';
  if (!isFiniteNumber(shape.y)) return 'loadDesign: Shape has invalid y position:';
  if (!isFiniteNumber(shape.width) || shape.width <= 0) return 'loadDesign: Shape has invalid width:';
  if (!isFiniteNumber(shape.height) || shape.height <= 0) return 'loadDesign: Shape has invalid height:';
  return undefined;
}

export function describeType(value: unknown): string {
  return Array.isArray(value) ? 'array' : value === null ? 'null' : typeof value;
}

/** Keeps the elements that pass, in order, warning for each dropped one and once for the count. */
export function filterLoadable(list: unknown): Shape[] {
  if (!Array.isArray(list)) {
    console.error('loadDesign: Invalid shapes parameter, expected array but got:', describeType(list), list);
    return [];
  }
  const kept: Shape[] = [];
  for (const element of list) {
    const rejection = loadRejection(element);
    if (rejection) console.warn(rejection, element);
    else kept.push(element as Shape);
  }
  const dropped = list.length - kept.length;
  if (dropped > 0) {
    console.warn(`loadDesign: Filtered out ${dropped} invalid shapes, keeping ${kept.length} valid ones`);
  }
  return kept;
}

/** A member of a loaded shape that held a value of the wrong kind and took its type's default instead. */
export interface MemberReset {
  /** The shape's name, or its id. */
  shape: string;
  member: string;
}

/**
 * A change a load made to a shape beyond filling in defaults: a size raised to the smallest or lowered to
 * the largest a shape may have, a text box of no size fitted to its text, a position far off the label
 * brought nearer, a table whose row and column lists did not fit its grid rebuilt, an id that another
 * shape already had renewed.
 */
export type LoadChange = 'raised' | 'lowered' | 'fitted' | 'moved' | 'table' | 'id';

export interface ShapeChange {
  /** The id of the shape as it entered the store. */
  id: string;
  /** The shape's name, or its id. */
  shape: string;
  change: LoadChange;
}

type Fields = Record<string, unknown>;

/** Whether a table's track list, as written, is the one the table now has. */
function sameTracks(written: unknown, kept: unknown, read: (value: unknown) => number): boolean {
  if (!Array.isArray(written)) return true;
  return Array.isArray(kept) && written.length === kept.length && written.every((size, i) => read(size) === kept[i]);
}

/** Whether a table's cells, as written, have the rows and columns the table now has. */
function sameGrid(written: unknown, shape: Fields): boolean {
  if (!Array.isArray(written)) return true;
  return written.length === shape.rows && written.every((row) => Array.isArray(row) && row.length === shape.cols);
}

/**
 * What loading changed of one shape: `written` is the record as the design holds it, `shape` what became
 * of it, `read` how the load read a number from the record. A member the record lacks or holds as no
 * number changes nothing here: the first takes its default, the second is named as a value of the wrong
 * type. A table's box is the sum of its tracks whatever the record says, and a fixed height is the type's.
 */
export function loadChangesOf(written: Fields, shape: Shape, read: (value: unknown) => number = toFiniteNumber): LoadChange[] {
  const kept = shape as unknown as Fields;
  const changes = new Set<LoadChange>();
  const fixedHeight = findShapeSchema(shape.type)?.capabilities.fixedHeight ?? false;
  const differs = (field: string) => {
    const n = read(written[field]);
    return Number.isFinite(n) && n !== kept[field] ? n : undefined;
  };
  if (shape.type === 'table') {
    const tracksFit = sameTracks(written.rowHeights, kept.rowHeights, read) && sameTracks(written.colWidths, kept.colWidths, read);
    if (!tracksFit || !sameGrid(written.cells, kept)) changes.add('table');
  } else {
    for (const field of fixedHeight ? ['width'] : ['width', 'height']) {
      const n = differs(field);
      if (n !== undefined) changes.add(n < (kept[field] as number) ? 'raised' : 'lowered');
    }
  }
  if (differs('x') !== undefined || differs('y') !== undefined) changes.add('moved');
  return [...changes];
}

/** What a load left out or changed, for the message that follows it. */
export interface LoadReport {
  /** Elements handed to the load. */
  given: number;
  /** Shapes loaded. */
  kept: number;
  resetMembers: MemberReset[];
  /** The shapes (names, or ids) whose text was longer than a shape keeps and was cut. */
  cutTexts: string[];
  /** Pictures left out because their source was no PNG or JPEG data picture. */
  droppedPictures: number;
  /** Pictures left out because their PNG or JPEG data cannot be drawn: the shapes, and why. */
  damagedPictures: { shape: string; why: string }[];
  changes: ShapeChange[];
  /** The ids of the texts whose boxes were fitted to their text as they were loaded. */
  refitted: string[];
}

export function emptyLoadReport(given = 0): LoadReport {
  return { given, kept: 0, resetMembers: [], cutTexts: [], droppedPictures: 0, damagedPictures: [], changes: [], refitted: [] };
}

export function shapeLabel(shape: { name?: unknown; id?: unknown }): string {
  return typeof shape.name === 'string' && shape.name !== '' ? shape.name : String(shape.id);
}

/**
 * The shapes of a list as the document store keeps them: the elements that pass, each copied, its members
 * of the right kinds, its numbers within range and its picture loadable; with what was left out or reset.
 */
export function prepareLoadedShapes(list: unknown): { shapes: Shape[]; report: LoadReport } {
  const report = emptyLoadReport(Array.isArray(list) ? list.length : 0);
  const shapes = filterLoadable(list).map((element) => {
    const { shape, reset } = repairMemberTypes(deepCopy(element));
    const label = shapeLabel(shape);
    for (const member of reset) {
      console.warn(`loadDesign: Shape "${label}" (${shape.id}) has a "${member}" of the wrong type; it takes the default`);
      report.resetMembers.push({ shape: label, member });
    }
    const texts = cutLongTexts(shape);
    if (texts.cut) {
      console.warn(`loadDesign: The text of shape "${label}" (${shape.id}) is cut to its first ${MAX_SHAPE_TEXT} characters`);
      report.cutTexts.push(label);
    }
    const clamped = clampLoadedShape(texts.shape);
    for (const change of loadChangesOf(texts.shape as unknown as Fields, clamped)) report.changes.push({ id: clamped.id, shape: label, change });
    const pictured = withLoadablePicture(clamped);
    if (pictured.dropped && clamped.type === 'image' && isLoadablePicture(clamped.src)) report.damagedPictures.push({ shape: label, why: pictured.dropped });
    else if (pictured.dropped) report.droppedPictures += 1;
    return pictured.shape;
  });
  report.kept = shapes.length;
  return { shapes, report };
}

/** Whether any element of the list would be loaded. */
export function holdsLoadableShape(list: readonly unknown[]): boolean {
  return list.some((element) => loadRejection(element) === undefined);
}
