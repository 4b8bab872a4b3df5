// The JSON design file: the stored design content of a design plus its size, its label parameters and a
// note on the export, as one indented file that the library's import opens again.

import type { CanvasSize } from '../designer/designStore';
import { getLabelParameters, PIXELS_PER_MM, type LabelParameters } from '../designer/labelParameters';
import { buildStageJson, type DesignSnapshot, type StageJson } from './designContent';
import { isRecord, readContentNumber } from './contentValues';

export const DESIGN_FILE_FORMAT = 'Quorix Design File';
export const DESIGN_FILE_VERSION = '1.1';

export interface LabelProperties {
  /** The design's key in the library; empty for a design never stored. */
  designKey: string;
  name: string;
  templateId: number;
  /** Millimetres. */
  labelWidth: number;
  /** Millimetres; equal to the width for round labels. */
  labelHeight: number;
  labelType: string;
  /** Millimetres; files written before it was carried have none and open with margin 0. */
  margin: number;
}

export interface ExportInfo {
  format: typeof DESIGN_FILE_FORMAT;
  version: typeof DESIGN_FILE_VERSION;
  /** UTC, YYYY-MM-DDTHH:MM:SS.sssZ. */
  exportedAt: string;
}

/** The file's root: the stage of the design content with three members of its own after it. */
export interface DesignFile extends StageJson {
  designSize: CanvasSize;
  labelProperties: LabelProperties;
  exportInfo: ExportInfo;
}

type Globals = Record<string, unknown>;

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** A global as a number for the file; the fallback when it is unset, 0 or no finite number. */
function numberOr(value: unknown, fallback: number): number {
  const n = typeof value === 'number' || typeof value === 'string' ? readContentNumber(value) : Number.NaN;
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

/** The margin for the file: the global as a finite number, 0 when it is unset or no number. */
function marginOr0(value: unknown): number {
  const n = typeof value === 'number' || typeof value === 'string' ? readContentNumber(value) : Number.NaN;
  return Number.isFinite(n) ? n : 0;
}

/**
 * The label parameters as the page globals hold them now. An unset label type is written as "circle",
 * unlike the label defaults; files written so far carry that and the import reads it back as it is.
 */
export function collectLabelProperties(): LabelProperties {
  const globals = window as unknown as Globals;
  return {
    designKey: textOr(globals.designKey, ''),
    name: textOr(getLabelParameters().labelName, ''),
    templateId: numberOr(globals.templateId, 0),
    labelWidth: numberOr(globals.labelWidth, 50),
    labelHeight: numberOr(globals.labelHeight, 50),
    labelType: textOr(globals.labelType, 'circle'),
    margin: marginOr0(globals.labelMargin),
  };
}

/** The design file of a design at the moment `now`; shapes that are never saved are left out. */
export function buildDesignFile(design: DesignSnapshot, now: Date = new Date()): DesignFile {
  const labelProperties = collectLabelProperties();
  const stage = buildStageJson(design.shapes, design.canvasSizePixels);
  return {
    className: stage.className,
    attrs: stage.attrs,
    children: stage.children,
    designSize: { width: stage.attrs.width, height: stage.attrs.height },
    labelProperties,
    exportInfo: { format: DESIGN_FILE_FORMAT, version: DESIGN_FILE_VERSION, exportedAt: now.toISOString() },
  };
}

/** The file's text: two-space indentation, line feeds, no line break after the last brace. */
export function designFileText(file: DesignFile): string {
  return JSON.stringify(file, null, 2);
}

/** UTF-8 bytes without a byte-order mark, for the shell's file writer. */
export function encodeDesignFile(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}

// ---- Reading ------------------------------------------------------------------------------------------

/** The stage size of a file that says nothing of its size: a 60 x 30 mm label. */
export const DEFAULT_IMPORT_STAGE_SIZE: Readonly<CanvasSize> = Object.freeze({ width: 226.77168, height: 113.38584 });

export type DesignFileParse =
  | { ok: true; root: Record<string, unknown> }
  /** "not-json": the text does not parse; "not-a-design": it parses but is no stage with children. */
  | { ok: false; reason: 'not-json' | 'not-a-design'; error?: unknown };

/** The parsed root of a design file, or why it is none. The shapes are read from the root by `loadContent`. */
export function parseDesignFile(text: string): DesignFileParse {
  let root: unknown;
  try {
    root = JSON.parse(text);
  } catch (error) {
    return { ok: false, reason: 'not-json', error };
  }
  // An empty children list is a design without shapes; a missing or falsy member is no design file.
  if (!isRecord(root) || !root.className || !root.children) return { ok: false, reason: 'not-a-design' };
  return { ok: true, root };
}

/** A size member that counts: a finite number other than 0 (a numeric text reads as its number). */
function givenSize(value: unknown): number | undefined {
  if (typeof value !== 'number' && typeof value !== 'string') return undefined;
  const n = readContentNumber(value);
  return Number.isFinite(n) && n !== 0 ? n : undefined;
}

/** The stage size in canvas pixels: `designSize`, else the root's `attrs`, member by member over 60 x 30 mm. */
export function designFileStageSize(root: Record<string, unknown>): CanvasSize {
  const size = { ...DEFAULT_IMPORT_STAGE_SIZE };
  const source = root.designSize ? root.designSize : root.attrs;
  if (isRecord(source)) {
    size.width = givenSize(source.width) ?? size.width;
    size.height = givenSize(source.height) ?? size.height;
  }
  return size;
}

export interface ImportedLabelParameters
  extends Pick<LabelParameters, 'designKey' | 'labelName' | 'labelWidth' | 'labelHeight' | 'labelMargin'> {
  /** As the file has it: "rectangle" or "circle" from this system's files, anything from others. */
  labelType: string;
}

/**
 * The label parameters an imported file gives: its label properties with their fallbacks, and the label
 * size from the stage size where the properties give none. Sizes are not range-checked and a label type
 * is taken as it is written.
 */
export function designFileLabelParameters(
  root: Record<string, unknown>,
  pixelsPerMm: number = PIXELS_PER_MM,
): ImportedLabelParameters {
  const properties = isRecord(root.labelProperties) ? root.labelProperties : {};
  const stage = designFileStageSize(root);
  return {
    designKey: textOr(properties.designKey, ''),
    labelName: textOr(properties.name, ''),
    labelWidth: givenSize(properties.labelWidth) ?? stage.width / pixelsPerMm,
    labelHeight: givenSize(properties.labelHeight) ?? stage.height / pixelsPerMm,
    labelType: textOr(properties.labelType, 'rectangle'),
    labelMargin: givenSize(properties.margin) ?? 0,
  };
}
