// Storing the design on the canvas: its content text, search words and a thumbnail, as a new row of the
// library or over the row it was opened from.

import { invokeCommand } from '../bridge';
import { useDesignStore } from '../designer/designStore';
import { renderLabelImage } from '../designer/canvas/renderLabelImage';
import { getDesignLayer, getDesignStage } from '../designer/canvas/stageAccess';
import { setLabelParameters } from '../designer/labelParameters';
import { showErrorAlert, showSuccessToast } from '../kit';
import { buildSavedContent } from './designContent';
import { generateDesignKey } from './designKey';
import { errorText } from '../kit/errorText';

/** The name saved for a design whose label name is empty. */
export const FALLBACK_DESIGN_NAME = 'New Label';
/** Width of a library card's picture, pixels. */
export const THUMBNAIL_WIDTH = 200;

/** The library's answer to an update of a row that is no longer there. */
export const ROW_GONE = 'DB update error: Label not found';

/**
 * A save that found the design's row gone (deleted meanwhile, by another window of the program): the design
 * on screen has become a new one, which the name dialog stores anew. `alerted` settles once the user has
 * read why.
 */
export class DesignGoneError extends Error {
  constructor(
    name: string,
    readonly alerted: Promise<void>,
  ) {
    super(`The design "${name}" is no longer in the library`);
  }
}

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
export function currentSaveName(): string {
  return window.labelName ? window.labelName : FALLBACK_DESIGN_NAME;
}

/**
 * What a save stores of the design on screen under `name`, apart from its thumbnail: the content text and
 * the search words of its shapes, and the label's size, outline and margin as the library keeps them.
 */
export function gatherStoredFields(name: string): Omit<StoredFields, 'thumbnail'> {
  const { content, description } = buildSavedContent(useDesignStore.getState());
  return { name, description, ...storedLabelFields(), content };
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

/**
 * Saves the design under `name`: an update of its row when it was opened from the library, otherwise a new
 * row, after which the page globals name that row. Shows the outcome; rejects after showing a failure, with
 * the page globals as they were.
 */
export async function saveDesign(name: string): Promise<void> {
  try {
    const stage = getDesignStage();
    if (!stage) throw new Error(STAGE_MISSING);
    const gathered = gatherStoredFields(name);
    if (!getDesignLayer(stage)) throw new Error(LAYER_MISSING);
    const thumbnail = await renderThumbnail();

    const fields: StoredFields = { ...gathered, thumbnail };
    const designId = window.designId;
    if (designId && !window.isNewDesign) {
      const args: UpdateLabelArgs = { id: designId, ...fields };
      try {
        await invokeCommand('update_label', { args });
      } catch (failure) {
        if (errorText(failure) !== ROW_GONE) throw failure;
        console.error('Save error: the design\'s row is gone:', failure);
        // Nothing is stored and nothing is lost: the design stays on screen as a new, unsaved one.
        setLabelParameters({ designId: undefined, designKey: '', isNewDesign: true });
        const alerted = showErrorAlert(
          'Save Failed',
          `The design "${name}" is no longer in the library: it was deleted, perhaps in another window of the program. Save it as a new design to keep your work.`,
        );
        throw new DesignGoneError(name, Promise.resolve(alerted).then(() => undefined));
      }
      showSuccessToast(`Design "${name}" updated successfully!`);
    } else {
      const key = window.designKey ? window.designKey : generateDesignKey();
      const { name: n, description: d, ...rest } = fields;
      const args: SaveLabelArgs = { name: n, description: d, key, ...rest };
      const id = await invokeCommand<number>('save_label', { args });
      setLabelParameters({ designId: id, designKey: key, labelName: name, isNewDesign: false });
      showSuccessToast(`Design "${name}" saved successfully!`);
    }
  } catch (error) {
    if (error instanceof DesignGoneError) throw error;
    console.error('Save error:', error);
    void showErrorAlert('Save Failed', errorText(error));
    throw error;
  }
}
