// Storing the design on the canvas, in its steps: gathering what a save stores (its content text, search
// words and label), rendering its library card's picture, the library's command (a new row, or over the
// row it was opened from), and telling the user how it went. The save service runs them in that order.

import { invokeCommand, storeFailureKind } from '../bridge';
import { useDesignStore } from '../designer/designStore';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';
import { getDesignLayer, getDesignStage } from '../designer/canvas/stageAccess';
import { showErrorAlert, showSuccessToast } from '../kit';
import { buildSavedContent } from './designContent';
import { generateDesignKey } from './designKey';
import { errorText } from '../kit/errorText';

/** The name saved for a design whose label name is empty. */
export const FALLBACK_DESIGN_NAME = 'New Label';
/** Width of a library card's picture, pixels. */
export const THUMBNAIL_WIDTH = 200;

export const STAGE_MISSING = 'Stage is not found!';
export const LAYER_MISSING = 'Layer is not found!';

/** The fields both commands store, and that a stored design answers with; millimetres for the sizes. */
export interface StoredFields {
  name: string;
  description: string;
  width: number;
  height: number;
  shape_type: string;
  margin: number;
  content: string;
  thumbnail: string;
}

export interface SaveLabelArgs extends StoredFields {
  key: string;
}

export interface UpdateLabelArgs extends StoredFields {
  id: number;
}

/** Where a save goes: over a stored row, or into a new one under a key (the design's own, or a new one). */
export type SaveTarget = { kind: 'update'; id: number } | { kind: 'create'; key: string };

/** What the library made of a save. A failure of any other kind rejects with the library's text. */
export type StoreOutcome =
  | { kind: 'updated' }
  | { kind: 'created'; id: number; key: string }
  /** The design's row is gone (deleted meanwhile, perhaps in another window): nothing was stored. */
  | { kind: 'row-gone' };

/** A label size for the store: the global as a number, 50 when it is unset, 0 or no number. */
function sideOr50(value: unknown): number {
  const n = Number(value);
  return value !== null && value !== undefined && Number.isFinite(n) && n !== 0 ? n : 50;
}

function marginOr0(value: unknown): number {
  const n = Number(value);
  return value !== null && value !== undefined && Number.isFinite(n) ? n : 0;
}

/** The name a design is saved under without asking: its label name, or "New Label". */
export function saveNameOf(labelName: string): string {
  return labelName ? labelName : FALLBACK_DESIGN_NAME;
}

/** The label's size, outline and margin as a save stores them, from the page globals. */
export function storedLabelFields(): Pick<StoredFields, 'width' | 'height' | 'shape_type' | 'margin'> {
  return {
    width: sideOr50(window.labelWidth),
    height: sideOr50(window.labelHeight),
    shape_type: window.labelType ? window.labelType : 'rectangle',
    margin: marginOr0(window.labelMargin),
  };
}

/**
 * What a save stores of the design on screen under `name`, apart from its thumbnail: the content text and
 * the search words of its shapes, and the label's size, outline and margin as the library keeps them.
 * Throws when the canvas is not there to be drawn from.
 */
export function gatherStoredFields(name: string): Omit<StoredFields, 'thumbnail'> {
  const stage = getDesignStage();
  if (!stage) throw new Error(STAGE_MISSING);
  const { content, description } = buildSavedContent(useDesignStore.getState());
  if (!getDesignLayer(stage)) throw new Error(LAYER_MISSING);
  return { name, description, ...storedLabelFields(), content };
}

/**
 * The 200 pixel wide picture of the design for its library card, transparent where no shape is; the
 * empty text when it cannot be rendered, which does not stop the save.
 */
export async function renderThumbnail(): Promise<string> {
  try {
    const { width } = useDesignStore.getState().canvasSizePixels;
    return await renderLabelImage({ pixelRatio: THUMBNAIL_WIDTH / Math.max(1, width), background: 'none', minimumArea: true });
  } catch (error) {
    console.error('Error generating thumbnail:', error);
    return '';
  }
}

/** Where the design on screen is saved: over its row when it was opened from the library, else a new row. */
export function saveTargetOf(isNewDesign: boolean): SaveTarget {
  const designId = window.designId;
  if (designId && !isNewDesign) return { kind: 'update', id: designId };
  return { kind: 'create', key: window.designKey ? window.designKey : generateDesignKey() };
}

/** The library's command for the save; rejects with the library's text for any failure but a row gone. */
export async function storeFields(fields: StoredFields, target: SaveTarget): Promise<StoreOutcome> {
  if (target.kind === 'update') {
    const args: UpdateLabelArgs = { id: target.id, ...fields };
    try {
      await invokeCommand('update_label', { args });
    } catch (failure) {
      if (storeFailureKind(failure) !== 'row-gone') throw failure;
      console.error("Save error: the design's row is gone:", failure);
      return { kind: 'row-gone' };
    }
    return { kind: 'updated' };
  }
  const { name, description, ...rest } = fields;
  const args: SaveLabelArgs = { name, description, key: target.key, ...rest };
  const id = await invokeCommand<number>('save_label', { args });
  return { kind: 'created', id, key: target.key };
}

/** Gathers, renders and stores the design on screen under `name`. */
export async function saveDesign(name: string, isNewDesign: boolean): Promise<StoreOutcome> {
  const gathered = gatherStoredFields(name);
  const thumbnail = await renderThumbnail();
  return storeFields({ ...gathered, thumbnail }, saveTargetOf(isNewDesign));
}

/** Tells the user how a save of `name` went; settles once they have read it (a toast at once). */
export function announceSave(name: string, outcome: StoreOutcome): Promise<void> {
  switch (outcome.kind) {
    case 'updated':
      showSuccessToast(`Design "${name}" updated successfully!`);
      return Promise.resolve();
    case 'created':
      showSuccessToast(`Design "${name}" saved successfully!`);
      return Promise.resolve();
    case 'row-gone':
      return Promise.resolve(
        showErrorAlert(
          'Save Failed',
          `The design "${name}" is no longer in the library: it was deleted, perhaps in another window of the program. Save it as a new design to keep your work.`,
        ),
      ).then(() => undefined);
  }
}

/** Tells the user that a save failed, in the library's or the page's own words. */
export function alertSaveFailed(error: unknown): void {
  console.error('Save error:', error);
  void showErrorAlert('Save Failed', errorText(error));
}

/** The steps of a save as the save service runs them; tests hand in their own. */
export interface SaveSteps {
  save(name: string, isNewDesign: boolean): Promise<StoreOutcome>;
  announce(name: string, outcome: StoreOutcome): Promise<void>;
  failed(error: unknown): void;
}

export const designSaveSteps: SaveSteps = { save: saveDesign, announce: announceSave, failed: alertSaveFailed };
