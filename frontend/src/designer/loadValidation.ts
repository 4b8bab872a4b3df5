// The checks a design must pass to enter the store; every dropped element is named in a warning.

import { isShapeType } from './shapes/registry';
import type { Shape } from './shapes/types';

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
