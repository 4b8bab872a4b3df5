// What the library dialog does to the editor: it opens a stored design, loads a copy of one, starts a new
// empty design or imports a design file. Each replaces the label parameters, announces the label size and
// hands the shapes to the document store.

import { useDesignStore } from '../designer/designStore';
import { dispatchLabelSizeChanged, setLabelParameters, type LabelParameters, type LabelType } from '../designer/labelParameters';
import { isLoadablePicture, sourceForLog, type LoadChange, type LoadReport, type MemberReset, type ShapeChange } from '../designer/loadValidation';
import { MAX_SHAPE_TEXT } from '../designer/shapes/base';
import { designFileLabelParameters, parseDesignFile, type ImportedLabelParameters } from './designFile';
import { showErrorAlert, showSuccessToast } from '../kit';
import { quotedValue } from '../kit/errorText';
import { contentShapeCount, designSizeRefusal, loadContent, type LoadNotes } from './designLoader';
import { designFileMembersProblem, labelValuesProblem } from './labelProperties';
import { filterLoadableShapes } from './loadableShapes';
import type { StoredFields } from './saveDesign';
import type { SaveService } from './saveService';

/**
 * The part of the save service that a load tells whether the design on screen is the stored one, or one
 * that took the place of the design before it.
 */
export type UnsavedMark = Pick<SaveService, 'markUnsaved' | 'markUnchanged' | 'designReplaced'>;

/** A stored design as `get_label_by_key` answers it. */
export interface StoredLabel extends StoredFields {
  id: number;
  key: string;
  created_at: string;
  updated_at: string;
}

/** One row of a `list_labels` page: id, name, description, key, width, height, thumbnail, created_at. */
export type LabelListRow = [number, string, string, string, number, number, string, string];

/** One card of the library dialog. */
export type LabelListItem = Pick<
  StoredLabel,
  'id' | 'name' | 'description' | 'key' | 'width' | 'height' | 'thumbnail' | 'created_at'
>;

/** A card of a row; a thumbnail that is no PNG or JPEG data picture is not shown, so never fetched. */
export function toListItem(row: LabelListRow): LabelListItem {
  const [id, name, description, key, width, height, stored, created_at] = row;
  let thumbnail = stored;
  if (thumbnail !== '' && !isLoadablePicture(thumbnail)) {
    console.warn(`Dropping the thumbnail of design "${name}" (${key}): only PNG and JPEG data pictures are shown:`, sourceForLog(thumbnail));
    thumbnail = '';
  }
  return { id, name, description, key, width, height, thumbnail, created_at };
}

export const COPY_SUFFIX = ' (Copy)';

/** The label page globals of a design: an unset label type is a rectangle, an unset margin none. */
function labelGlobals(width: number, height: number, labelType: string, margin: number) {
  return { labelWidth: width, labelHeight: height, labelType: (labelType || 'rectangle') as LabelType, labelMargin: margin || 0 };
}

/** The shapes a design brings, as the loader read them, before the document store takes them. */
export interface ReadShapes {
  /** The items the content holds where the shapes are taken from, read or not. */
  found: number;
  /** The records that may be shapes, for `loadDesign`. */
  shapes: Record<string, unknown>[];
  /** Numeric members the loader found without a number. */
  resets: MemberReset[];
  /** What else the loader changed of the shapes it rebuilt. */
  changes: ShapeChange[];
}

export function readShapes(content: unknown): ReadShapes {
  const notes: LoadNotes = { resets: [], changes: [] };
  const loaded = loadContent(content, notes);
  return { found: Math.max(contentShapeCount(content), loaded.length), shapes: filterLoadableShapes(loaded), ...notes };
}

const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** "a", "a and b", "a, b and 3 more": the first few of a list. */
function fewOf(items: string[], shown = 3): string {
  const head = items.slice(0, shown);
  const rest = items.length - head.length;
  if (rest > 0) return `${head.join(', ')} and ${rest} more`;
  return head.length > 1 ? `${head.slice(0, -1).join(', ')} and ${head[head.length - 1]}` : head.join('');
}

/** The sentence of the load warning for each kind of change, given how many shapes it names. */
const CHANGE_SENTENCES: Readonly<Record<LoadChange, (n: number) => string>> = {
  raised: (n) => `${count(n, 'shape was', 'shapes were')} smaller than a shape can be and ${n === 1 ? 'was' : 'were'} raised to the smallest size`,
  lowered: (n) => `${count(n, 'shape was', 'shapes were')} larger than a shape can be and ${n === 1 ? 'was' : 'were'} reduced to the largest size`,
  fitted: (n) => `${count(n, 'text box was', 'text boxes were')} smaller than a shape can be and ${n === 1 ? 'was fitted to its text' : 'were fitted to their texts'}`,
  moved: (n) => `${count(n, 'shape lay', 'shapes lay')} far off the label and ${n === 1 ? 'was' : 'were'} moved closer to it`,
  table: (n) => `${count(n, 'table was', 'tables were')} rebuilt because ${n === 1 ? 'its' : 'their'} row and column lists did not fit ${n === 1 ? 'its grid' : 'their grids'}`,
  id: (n) => `${count(n, 'shape had the id of another shape and was given a new one', 'shapes had the ids of other shapes and were given new ones')}`,
};

/**
 * The changes of a load, in the order of the warning's sentences. A text raised to the smallest size whose
 * box was then fitted to its text was fitted; other fits of a loaded text are no change of the design, only
 * of how this machine's fonts measure it.
 */
function loadChanges(read: ReadShapes, report: LoadReport): Map<LoadChange, string[]> {
  const refitted = new Set(report.refitted);
  const byKind = new Map<LoadChange, string[]>(Object.keys(CHANGE_SENTENCES).map((kind) => [kind as LoadChange, []]));
  for (const { id, shape, change } of [...read.changes, ...report.changes]) {
    byKind.get(change === 'raised' && refitted.has(id) ? 'fitted' : change)!.push(shape);
  }
  return byKind;
}

/**
 * The warning after a load that left shapes out, reset members of the wrong type, changed shapes or
 * dropped pictures; none when the design came in whole.
 */
export function loadWarning(read: ReadShapes, report: LoadReport): string | undefined {
  const dropped = Math.max(0, read.found - report.kept);
  const resets = [...read.resets, ...report.resetMembers];
  const changes = [...loadChanges(read, report)].filter(([, shapes]) => shapes.length > 0);
  const sentences: string[] = [];
  if (report.kept === 0 && dropped > 0) {
    console.warn('All shapes were invalid, opening empty design');
    sentences.push('Design loaded but all shapes were invalid. Opening empty design.');
  } else if (dropped > 0) {
    console.warn(`Some shapes were invalid: ${dropped} invalid, ${report.kept} valid`);
    sentences.push(`Design loaded with ${report.kept} valid shapes. ${dropped} invalid shapes were ignored.`);
  }
  else if (resets.length > 0 || changes.length > 0 || report.cutTexts.length > 0 || report.droppedPictures > 0 || report.damagedPictures.length > 0) sentences.push(`Design loaded with ${count(report.kept, 'shape', 'shapes')}.`);
  if (resets.length > 0) {
    const named = resets.map(({ shape, member }) => `"${member}" of ${quotedValue(shape)}`);
    const took = resets.length === 1 ? 'value of the wrong type took its default' : 'values of the wrong type took their defaults';
    sentences.push(`${resets.length} ${took}: ${fewOf(named)}.`);
  }
  for (const [kind, shapes] of changes) sentences.push(`${CHANGE_SENTENCES[kind](shapes.length)}: ${fewOf(shapes.map((name) => quotedValue(name)))}.`);
  if (report.cutTexts.length > 0) {
    const whose = fewOf(report.cutTexts.map((name) => quotedValue(name)));
    const limit = MAX_SHAPE_TEXT.toLocaleString('en-US');
    sentences.push(`The ${report.cutTexts.length === 1 ? 'text' : 'texts'} of ${whose} ${report.cutTexts.length === 1 ? 'was' : 'were'} cut to ${limit} characters.`);
  }
  if (report.droppedPictures > 0) {
    const left = report.droppedPictures === 1 ? 'picture was left out' : 'pictures were left out';
    sentences.push(`${report.droppedPictures} ${left}: only PNG and JPEG pictures held in the design are loaded.`);
  }
  if (report.damagedPictures.length > 0) {
    const n = report.damagedPictures.length;
    const named = report.damagedPictures.map(({ shape, why }) => `${quotedValue(shape)} (${why})`);
    sentences.push(`${n} ${n === 1 ? 'picture was' : 'pictures were'} left out because ${n === 1 ? 'it cannot' : 'they cannot'} be drawn: ${fewOf(named)}.`);
  }
  return sentences.length === 0 ? undefined : sentences.join(' ');
}

/**
 * Announces a finished load: the success toast, after the warning when the design did not come in whole.
 * Only one alert or toast is on screen at a time, so the toast waits until the warning has been read, and
 * a partly lost design is never announced as a plain success.
 */
export function announceLoad(warning: string | undefined, success: string): void {
  if (warning) void showErrorAlert('Open Warning', warning).then(() => showSuccessToast(success));
  else showSuccessToast(success);
}

/** The label page globals of a design and the shapes that replace the ones on screen; the load's warning. */
function putDesign(globals: Partial<LabelParameters>, read: ReadShapes): string | undefined {
  setLabelParameters(globals);
  dispatchLabelSizeChanged({ width: globals.labelWidth!, height: globals.labelHeight! });
  return loadWarning(read, useDesignStore.getState().loadDesign(read.shapes));
}

/**
 * Loads a stored design's checked shapes into the editor: as itself, or as a new design copied from it.
 * Answers the warning for what the load left out, if anything.
 */
export function loadStoredDesign(row: StoredLabel, read: ReadShapes, as: 'open' | 'duplicate', mark: UnsavedMark): string | undefined {
  const common = labelGlobals(row.width, row.height, row.shape_type, row.margin);
  const warning = putDesign(
    as === 'open'
      ? { designId: row.id, designKey: row.key, labelName: row.name, ...common, isNewDesign: false }
      : { designId: undefined, designKey: '', labelName: `${row.name}${COPY_SUFFIX}`, ...common, isNewDesign: true },
    read,
  );
  // Opened as stored: nothing to save yet. A copy is new to the library, and stays unsaved.
  if (as === 'open') mark.markUnchanged();
  else mark.designReplaced();
  return warning;
}

/** A design as its recovery copy brings it back: its row in the library, if any, its name and label. */
export interface RecoveredDesign {
  /** The library row it was opened from; null for a design that has none. */
  designId: number | null;
  designKey: string;
  name: string;
  isNewDesign: boolean;
  /** Millimetres, as the library stores them. */
  width: number;
  height: number;
  shape_type: string;
  margin: number;
  /** Whether it had changes that were not saved. */
  unsaved: boolean;
}

/** Puts a design back as its recovery copy holds it, its unsaved mark included; answers the load's warning. */
export function loadRecoveredDesign(copy: RecoveredDesign, read: ReadShapes, mark: UnsavedMark): string | undefined {
  const warning = putDesign(
    {
      designId: copy.designId ?? undefined,
      designKey: copy.designKey,
      labelName: copy.name,
      ...labelGlobals(copy.width, copy.height, copy.shape_type, copy.margin),
      isNewDesign: copy.isNewDesign,
    },
    read,
  );
  if (copy.unsaved) mark.markUnsaved();
  else mark.markUnchanged();
  return warning;
}

/**
 * After a design was deleted from the library: when it is the one on screen, the editor keeps it as a new
 * design that was never stored (no row, no key, unsaved), so that its next save asks for a name and
 * stores it anew instead of updating a row that is gone.
 */
export function forgetDeletedDesign(id: number, mark: UnsavedMark): void {
  if (window.designId !== id) return;
  setLabelParameters({ designId: undefined, designKey: '', isNewDesign: true });
  mark.markUnsaved();
}

/** An empty design of the size chosen in the label setup dialog (millimetres). */
export function startNewDesign(width: number, height: number, margin: number, labelType: string, mark: UnsavedMark): void {
  setLabelParameters({
    designId: undefined,
    designKey: '',
    labelName: '',
    ...labelGlobals(width, height, labelType, margin),
    isNewDesign: true,
  });
  dispatchLabelSizeChanged({ width, height });
  useDesignStore.getState().loadDesign([]);
  mark.designReplaced();
}

export const IMPORT_NOT_JSON = 'Invalid JSON file format. Please select a valid design file.';
export const IMPORT_NOT_A_DESIGN = 'Invalid design file format. Please select a valid design file.';
const PLEASE_SELECT = 'Please select a valid design file.';

/** A design file that passed every check, ready to replace the design on screen. */
export interface ImportedDesign {
  root: Record<string, unknown>;
  label: ImportedLabelParameters;
  fileName: string;
}

/**
 * Reads and checks the text of a design file. A file that is no design file, one whose label the label
 * setup would refuse, or one of more shapes than the editor works with, is refused with an alert that
 * names the problem, and null is answered.
 */
export function readDesignFileText(text: string, fileName: string): ImportedDesign | null {
  const parsed = parseDesignFile(text);
  if (!parsed.ok) {
    if (parsed.reason === 'not-json') console.error('JSON parse error:', parsed.error);
    void showErrorAlert('Open Failed', parsed.reason === 'not-json' ? IMPORT_NOT_JSON : IMPORT_NOT_A_DESIGN);
    return null;
  }
  const { root } = parsed;
  const refusal = designSizeRefusal(root);
  if (refusal) {
    console.error('Design file refused:', refusal);
    void showErrorAlert('Open Failed', refusal);
    return null;
  }
  const members = designFileMembersProblem(root);
  const label = members ? null : designFileLabelParameters(root);
  const problem = members ?? labelValuesProblem(label!);
  if (problem) {
    console.error('Design file refused:', problem);
    void showErrorAlert('Open Failed', `${problem} ${PLEASE_SELECT}`);
    return null;
  }
  return { root, label: label!, fileName };
}

/**
 * Loads a checked design file into the editor as a new design. It is new to the library whatever key it
 * was exported with: its first save draws a key of its own, so that it never collides with the design it
 * was exported from.
 */
export function applyImportedDesign({ root, label, fileName }: ImportedDesign, mark: UnsavedMark): void {
  setLabelParameters({ ...label, labelType: label.labelType as LabelType, designKey: '', designId: undefined, isNewDesign: true });
  dispatchLabelSizeChanged({ width: label.labelWidth, height: label.labelHeight });

  const read = readShapes(root);
  const warning = loadWarning(read, useDesignStore.getState().loadDesign(read.shapes));
  mark.designReplaced();
  announceLoad(warning, `Successfully loaded design from ${fileName}`);
}
