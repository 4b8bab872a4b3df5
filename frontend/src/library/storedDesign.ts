// A stored design read for the editor. A card of the library is fetched by its key and checked before it
// may replace the design on screen: its row as the library answers it (members, label), then its content
// (it parses, holds a design, is not too large, has a shape that loads). The content checks are also the
// ones a recovery copy's design passes. A refusal names the first problem; the design on screen stays.

import { invokeCommand } from '../bridge';
import { holdsLoadableShape } from '../designer/loadValidation';
import { showErrorAlert } from '../kit';
import { messageOr } from '../kit/errorText';
import { designSizeRefusal, holdsDesign } from './designLoader';
import { storedLabelProblem } from './labelProperties';
import { readShapes, type ReadShapes, type StoredLabel } from './libraryActions';

/** What a card is read for: to open the stored design itself, or to load a copy of it as a new design. */
export type CardUse = 'open' | 'duplicate';

/** How a failure of each use is told: the alert's title, its text when the failure has none, the log's text. */
const FAILURE_WORDS: Readonly<Record<CardUse, { title: string; fallback: string; log: string }>> = {
  open: { title: 'Open Failed', fallback: 'Failed to open design', log: 'Open error:' },
  duplicate: { title: 'Duplicate Failed', fallback: 'Failed to duplicate design', log: 'Duplicate error:' },
};

/** Says that a stored design could not be read or put into the editor. */
export function failToLoad(as: CardUse, failure: unknown): void {
  const words = FAILURE_WORDS[as];
  console.error(words.log, failure);
  void showErrorAlert(words.title, messageOr(failure, words.fallback));
}

/** A stored design that was read and may be opened. */
export interface CheckedCard {
  row: StoredLabel;
  read: ReadShapes;
}

/**
 * Reads a stored design and checks that it can be opened: its row, content, label size and shapes.
 * Answers null after showing why it cannot.
 */
export async function readCard(key: string, as: CardUse): Promise<CheckedCard | null> {
  const words = FAILURE_WORDS[as];
  try {
    const row = await invokeCommand<StoredLabel>('get_label_by_key', { key });
    const problem = storedLabelProblem(row);
    if (problem) {
      const text = `This design cannot be opened. ${problem}`;
      console.error(words.log, text);
      void showErrorAlert(words.title, text);
      return null;
    }
    const reading = readStoredContent(row.content);
    if (!reading.ok) {
      void showErrorAlert(words.title, reading.refusal);
      return null;
    }
    return { row, read: reading.read };
  } catch (failure) {
    failToLoad(as, failure);
    return null;
  }
}

/** The refusal of content that held shapes of which none can be loaded, or undefined when it may load. */
export function allShapesInvalidRefusal(read: ReadShapes): string | undefined {
  if (read.found === 0 || holdsLoadableShape(read.shapes)) return undefined;
  const shapes = `${read.found} ${read.found === 1 ? 'shape' : 'shapes'}`;
  return `All ${shapes} of this design ${read.found === 1 ? 'is' : 'are'} invalid, so it was not opened. The design on screen is unchanged.`;
}

/** The refusal of stored content that is no JSON text, or no design. */
export const INVALID_DESIGN_DATA = 'Invalid design data format.';

/** Stored content text, read and checked for loading, or why it cannot be loaded. */
export type ContentReading = { ok: true; read: ReadShapes } | { ok: false; refusal: string };

/**
 * Reads a design's content text as the library stores it and checks that it can replace the design on
 * screen: it parses, holds a design, has no more shapes than the editor works with, and not only invalid
 * ones. Each refusal is written to the console with what was refused.
 */
export function readStoredContent(text: string): ContentReading {
  let content: unknown;
  try {
    content = JSON.parse(text);
  } catch (parseError) {
    console.error('JSON parse error:', parseError);
    return { ok: false, refusal: INVALID_DESIGN_DATA };
  }
  return readDesignContent(content, text.slice(0, 80));
}

/**
 * Parsed design content, checked as `readStoredContent` checks it once it has parsed; `shown` is what the
 * console is shown of content that holds no design.
 */
export function readDesignContent(content: unknown, shown: string): ContentReading {
  if (!holdsDesign(content)) {
    console.error('Open error: the stored content holds no design:', shown);
    return { ok: false, refusal: INVALID_DESIGN_DATA };
  }
  const sizeRefusal = designSizeRefusal(content);
  const read = sizeRefusal ? null : readShapes(content);
  const refusal = sizeRefusal ?? allShapesInvalidRefusal(read!);
  if (refusal) {
    console.error('Design content refused:', refusal);
    return { ok: false, refusal };
  }
  return { ok: true, read: read! };
}
