// The checks a design must pass to enter the store; every dropped element is named in a warning.

import { deepCopy } from './copy';
import { clampLoadedShape, cutLongTexts, repairMemberTypes } from './shapes/fieldRules';
import { MAX_SHAPE_TEXT } from './shapes/base';
import { isShapeType } from './shapes/registry';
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

/**
 * The shape with its picture source dropped when the page must not load it, with a warning naming it. The
 * same record comes back when it may keep its picture.
 */
export function withLoadablePicture(shape: Shape): Shape {
  if (shape.type !== 'image' || !('src' in shape) || shape.src === '' || isLoadablePicture(shape.src)) return shape;
  console.warn(
    `loadDesign: Dropping the picture source of shape "${shape.name ?? ''}" (${shape.id}): only PNG and JPEG data pictures are loaded:`,
    sourceForLog(shape.src),
  );
  return { ...shape, src: '' };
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
}

export function emptyLoadReport(given = 0): LoadReport {
  return { given, kept: 0, resetMembers: [], cutTexts: [], droppedPictures: 0 };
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
    const pictured = withLoadablePicture(clamped);
    if (pictured !== clamped) report.droppedPictures += 1;
    return pictured;
  });
  report.kept = shapes.length;
  return { shapes, report };
}

/** Whether any element of the list would be loaded. */
export function holdsLoadableShape(list: readonly unknown[]): boolean {
  return list.some((element) => loadRejection(element) === undefined);
}
