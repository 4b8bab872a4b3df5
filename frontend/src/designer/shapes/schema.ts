import type { FontFields, Shape, ShapeBase, ShapeFieldsByType, ShapeType } from './types';

/** The range a property panel allows for a numeric field; loading a design clamps to it. */
export interface NumericRange {
  min: number;
  max: number;
  /** Counts (sides, rows, ...) are whole numbers. */
  integer?: boolean;
}

/** What a type offers; panels and the numeric field rule ask these instead of testing the type. */
export interface ShapeCapabilities {
  /** The panels offer a fill colour (also the record's `hasFill` default). */
  hasFill: boolean;
  /** The panels offer a stroke width (also the record's `hasStrokeWidth` default). */
  hasStrokeWidth: boolean;
  /** The type carries the font fields. */
  hasFont: boolean;
  /** The height is not the type's own: no update changes it (a line is a stroke along its width). */
  fixedHeight: boolean;
}

/** A type's own fields; the font fields come from the common font defaults, which a type may override. */
export type OwnDefaults<T extends ShapeType> = Partial<ShapeBase> &
  Partial<FontFields> &
  Omit<ShapeFieldsByType[T], keyof FontFields>;

/**
 * One shape type as data. Renderers, panels and geometry of later work sit beside it in the type's folder
 * and are looked up through the registry, so nothing switches on the type.
 */
export interface ShapeSchema<T extends ShapeType = ShapeType> {
  readonly type: T;
  readonly displayName: { readonly singular: string; readonly plural: string };
  readonly capabilities: ShapeCapabilities;
  /** The type's own fields and its overrides of the common and font defaults; a fresh record per call. */
  ownDefaults(): OwnDefaults<T>;
  /** Panel ranges of the type's own numeric fields, and overrides of the common ones. */
  readonly ranges: Readonly<Record<string, NumericRange>>;
  /** Repairs that span several fields of a loaded record, after the ranges; returns a new record. */
  repairLoaded?(shape: Shape): Shape;
  /**
   * Resets the values of the wrong kind inside a loaded record's own structured members (a table's
   * cells), naming each member that held one; the members themselves are of their kinds already.
   */
  repairLoadedMembers?(shape: Shape): { shape: Shape; reset: string[] };
}

/** Declares a type's schema: `defineShape<'line'>({ ... })`. */
export function defineShape<T extends ShapeType>(schema: ShapeSchema<T>): ShapeSchema<T> {
  return schema;
}
