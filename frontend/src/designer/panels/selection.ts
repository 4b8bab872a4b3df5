// What the side panel and the quick-properties bar make of the selection: the selected records in drawing
// order, whether they share a type, and the values the controls show.

import { getGroupBounds, type GroupBounds } from '../geometry/groupBounds';
import { getLabelSize, type RulerUnit } from '../labelParameters';
import { getShapeDefaults } from '../shapes/model';
import { findShapeSchema } from '../shapes/registry';
import type { ShapeCapabilities } from '../shapes/schema';
import type { Shape, ShapeType } from '../shapes/types';

/** The selected records in drawing order (bottom-most first), whatever order they were selected in. */
export function selectedRecords(shapes: readonly Shape[], selectedIds: readonly string[]): Shape[] {
  const selected = new Set(selectedIds);
  return shapes.filter((shape) => selected.has(shape.id));
}

/** The type every record shares, or null for an empty or mixed selection. */
export function commonType(records: readonly Shape[]): ShapeType | null {
  if (records.length === 0) return null;
  const type = records[0].type;
  return records.every((shape) => shape.type === type) ? type : null;
}

/** Texts and path texts: the records whose own words are the lettering, as against a barcode's printed value. */
export const isTextLike = (shape: Shape) => shape.type === 'text' || shape.type === 'path-text';

/** A capability flag as the record carries it, or as its type declares it for a record that lacks it. */
export function recordCapability(shape: Shape, flag: 'hasFill' | 'hasStrokeWidth'): boolean {
  const own = shape[flag];
  if (typeof own === 'boolean') return own;
  return findShapeSchema(shape.type)?.capabilities[flag] ?? false;
}

export function typeCapability(type: ShapeType, flag: keyof ShapeCapabilities): boolean {
  return findShapeSchema(type)?.capabilities[flag] ?? false;
}

/** The bottom-most record over its type's defaults, so a control never meets a missing field. */
function shownRecord(shape: Shape): Shape {
  return { ...(getShapeDefaults(shape.type) as unknown as Shape), ...shape };
}

export interface PanelSelection {
  /** The selected records, bottom-most first. */
  selectedShapeData: Shape[];
  /** At least one record and all of the first one's type. */
  sameType: boolean;
  /** That type, or null. */
  type: ShapeType | null;
  /**
   * The values the side panel shows: the bottom-most record, with the stroke-width flag only when every
   * record has it; for several records the group's centre and size and no rotation.
   */
  generalProps: Shape | null;
  /** The upright box around the selection. */
  groupBound: GroupBounds;
}

export function panelSelection(shapes: readonly Shape[], selectedIds: readonly string[]): PanelSelection {
  const selectedShapeData = selectedRecords(shapes, selectedIds);
  const type = commonType(selectedShapeData);
  const groupBound = getGroupBounds(selectedShapeData);
  if (selectedShapeData.length === 0) {
    return { selectedShapeData, sameType: false, type: null, generalProps: null, groupBound };
  }
  const generalProps: Shape = {
    ...shownRecord(selectedShapeData[0]),
    hasStrokeWidth: selectedShapeData.every((shape) => recordCapability(shape, 'hasStrokeWidth')),
  };
  if (selectedShapeData.length > 1) {
    generalProps.x = groupBound.left + groupBound.width / 2;
    generalProps.y = groupBound.top + groupBound.height / 2;
    generalProps.width = groupBound.width;
    generalProps.height = groupBound.height;
    generalProps.rotation = 0;
  }
  return { selectedShapeData, sameType: type !== null, type, generalProps, groupBound };
}

export interface QuickSelection {
  selectedShapeData: Shape[];
  type: ShapeType | null;
  /** The bottom-most record with each capability flag set when at least one record has it. */
  shown: Shape | null;
}

/** The quick-properties bar offers a control when any selected shape can take it. */
export function quickSelection(shapes: readonly Shape[], selectedIds: readonly string[]): QuickSelection {
  const selectedShapeData = selectedRecords(shapes, selectedIds);
  const type = commonType(selectedShapeData);
  if (selectedShapeData.length === 0) return { selectedShapeData, type, shown: null };
  const shown: Shape = {
    ...shownRecord(selectedShapeData[0]),
    hasFill: selectedShapeData.some((shape) => recordCapability(shape, 'hasFill')),
    hasStrokeWidth: selectedShapeData.some((shape) => recordCapability(shape, 'hasStrokeWidth')),
  };
  return { selectedShapeData, type, shown };
}

/** Canvas pixels per shown unit of the ruler unit. */
export function unitScale(unit: RulerUnit): number {
  return getLabelSize(unit).scale;
}

export function unitLabel(unit: RulerUnit): string {
  return unit === 'mm' ? 'mm' : 'inch';
}

/** A number with at most `decimals` decimals and no trailing zeros (1.20 → "1.2", 2.00 → "2"). */
export function formatNumber(value: number, decimals: number): string {
  if (!Number.isFinite(value)) return '';
  const rounded = Number(value.toFixed(decimals));
  return String(Object.is(rounded, -0) ? 0 : rounded);
}
