// The recovery copy of the design on screen: what a save would store of it, with the library row it belongs
// to and its unsaved mark, handed to the shell, which keeps it on disk outside the web process. When the
// page starts again after its web process or the whole program ended without a word (a crash, a forced
// restart, a kill, a power cut), the design comes back from it as it was; a copy that cannot be what this
// page wrote is refused as a damaged import is, and removed.

import { invokeCommand, isInsideShell } from '../bridge';
import { getLabelParameters, onLabelSizeChanged } from '../designer/labelParameters';
import { showErrorAlert, showInfoAlert } from '../kit';
import { errorText, quotedValue } from '../kit/errorText';
import { isRecord } from './contentValues';
import { labelValuesProblem, membersProblem, type MemberKind } from './labelProperties';
import { useDesignStore } from '../designer/designStore';
import { buildStageJson, type StageJson } from './designContent';
import { loadRecoveredDesign, type ReadShapes, type RecoveredDesign, type UnsavedMark } from './libraryActions';
import { createRecoveryKeeper, type RecoveryKeeper } from './recoveryKeeper';
import { storedLabelFields } from './saveDesign';
import { readDesignContent } from './storedDesign';

declare global {
  interface Window {
    __quorixRecovery?: Readonly<{ copyText: () => string; pause: () => void; resume: () => void }>;
  }
}

export const RECOVERY_COPY_FORMAT = 'Quorix Recovery Copy';
export const RECOVERY_COPY_VERSION = 1;

/** What the copy holds: the design as a save stores it (its thumbnail and search words aside), and whose it is. */
export interface RecoveryCopy extends RecoveredDesign {
  format: typeof RECOVERY_COPY_FORMAT;
  version: typeof RECOVERY_COPY_VERSION;
  /**
   * The design content a save stores, as the stage itself rather than its text, so that the copy's text
   * holds it once and unescaped.
   */
  content: StageJson;
}

export const RECOVERED_TITLE = 'Unsaved changes were recovered';
export const NOT_RECOVERED_TITLE = 'Unsaved Changes Not Recovered';

/** The copy of the design on screen now. */
export function gatherRecoveryCopy(unsaved: boolean): RecoveryCopy {
  const { labelName, isNewDesign } = getLabelParameters();
  const name = typeof labelName === 'string' ? labelName : '';
  const { shapes, canvasSizePixels } = useDesignStore.getState();
  const designId = typeof window.designId === 'number' && window.designId > 0 ? window.designId : null;
  return {
    format: RECOVERY_COPY_FORMAT,
    version: RECOVERY_COPY_VERSION,
    designId,
    designKey: typeof window.designKey === 'string' ? window.designKey : '',
    name,
    isNewDesign: isNewDesign === true,
    ...storedLabelFields(),
    content: buildStageJson(shapes, canvasSizePixels),
    unsaved,
  };
}

export function recoveryCopyText(copy: RecoveryCopy): string {
  return JSON.stringify(copy);
}

const COPY_KINDS: readonly MemberKind[] = [
  ['designKey', 'text', 'design key'],
  ['name', 'text', 'name'],
  ['width', 'number', 'label width'],
  ['height', 'number', 'label height'],
  ['shape_type', 'text', 'label type'],
  ['margin', 'number', 'label margin'],
];

/** A copy read back and checked: the design it holds, ready to be loaded, or why it cannot be. */
export type CopyReading = { ok: true; copy: RecoveryCopy; read: ReadShapes } | { ok: false; problem: string };

/** The first thing about the copy's members that this page never writes; null when there is none. */
function copyMembersProblem(copy: Record<string, unknown>): string | null {
  if (copy.format !== RECOVERY_COPY_FORMAT) return 'It is no recovery copy of a design.';
  if (copy.version !== RECOVERY_COPY_VERSION) return `It was written in the form ${quotedValue(copy.version)}, which this version does not read.`;
  const members = membersProblem(copy, COPY_KINDS, (what) => `It has no ${what}.`);
  if (members) return members;
  if (copy.content === undefined || copy.content === null) return 'It has no content.';
  if (!isRecord(copy.content)) return `Its content is ${quotedValue(copy.content)}, not a design.`;
  const { designId } = copy;
  if (designId !== null && !(typeof designId === 'number' && Number.isInteger(designId) && designId > 0)) {
    return `The library row ${quotedValue(designId)} is no row id.`;
  }
  for (const member of ['isNewDesign', 'unsaved']) {
    if (typeof copy[member] !== 'boolean') return `Its member "${member}" is ${quotedValue(copy[member])}, not true or false.`;
  }
  return labelValuesProblem({
    labelWidth: copy.width as number,
    labelHeight: copy.height as number,
    labelMargin: copy.margin as number,
    labelType: copy.shape_type as string,
  });
}

/** Reads a copy's text with the checks an import makes: form, label, size and shapes. */
export function readRecoveryCopy(text: string): CopyReading {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error('Recovery copy is no JSON text:', error);
    return { ok: false, problem: 'It is no JSON text.' };
  }
  if (!isRecord(parsed)) return { ok: false, problem: 'It is no recovery copy of a design.' };
  const problem = copyMembersProblem(parsed);
  if (problem) return { ok: false, problem };
  const copy = parsed as unknown as RecoveryCopy;
  const reading = readDesignContent(copy.content, JSON.stringify(copy.content).slice(0, 80));
  if (!reading.ok) return { ok: false, problem: reading.refusal };
  return { ok: true, copy, read: reading.read };
}

/** The words that say what came back, with what the load left out or changed. */
export function recoveredText(copy: RecoveryCopy, warning: string | undefined): string {
  const named = copy.name.trim() === '' ? 'The design' : `The design ${quotedValue(copy.name)}`;
  const said = `${named} is back as it was when the editor ended. Its changes are not saved yet: save it to keep them.`;
  return warning ? `${said} ${warning}` : said;
}

export function refusedCopyText(problem: string): string {
  return `A recovery copy of unsaved changes was found, but it cannot be opened. ${problem} It was removed.`;
}

/**
 * Takes back the copy the shell holds for this window, if any, and puts its design on screen with the
 * message that says so. Answers whether a design came back. A copy refused here is removed, so that it
 * never stands in the way of the next start; one the shell refused itself it has removed already.
 */
export async function takeBackRecoveryCopy(mark: UnsavedMark): Promise<boolean> {
  let text: string | null;
  try {
    text = await invokeCommand<string | null>('take_recovery_copy');
  } catch (failure) {
    console.error('Recovery copy refused:', failure);
    void showErrorAlert(NOT_RECOVERED_TITLE, errorText(failure));
    return false;
  }
  if (text === null) return false;
  const reading = readRecoveryCopy(text);
  if (!reading.ok) {
    console.error('Recovery copy refused:', reading.problem);
    try {
      await invokeCommand('drop_recovery_copy');
      void showErrorAlert(NOT_RECOVERED_TITLE, refusedCopyText(reading.problem));
    } catch (failure) {
      void showErrorAlert(
        NOT_RECOVERED_TITLE,
        `A recovery copy of unsaved changes was found, but it cannot be opened. ${reading.problem} It could not be removed: ${errorText(failure)}`,
      );
    }
    return false;
  }
  const warning = loadRecoveredDesign(reading.copy, reading.read, mark);
  console.log('Recovered unsaved changes of:', reading.copy.name);
  void showInfoAlert(RECOVERED_TITLE, recoveredText(reading.copy, warning));
  return true;
}

/**
 * The page's keeper of its recovery copy: the copy of the design on screen, written through the shell;
 * `unsaved` tells the copy's unsaved mark.
 */
export function createPageRecoveryKeeper(unsaved: () => boolean): RecoveryKeeper {
  return createRecoveryKeeper({
    gather: () => recoveryCopyText(gatherRecoveryCopy(unsaved())),
    // The copy's text is the whole of the arguments: the shell takes it as it is, without reading it as JSON.
    keep: (copy) => invokeCommand('keep_recovery_copy', copy),
    drop: () => invokeCommand('drop_recovery_copy'),
    input: window,
  });
}

/**
 * Inside the shell: takes back what a page or program that ended left, then keeps the copy of the design
 * on screen for as long as the page lives. The returned function stops that.
 */
export function installRecovery(mark: UnsavedMark, keeper: RecoveryKeeper): () => void {
  if (!isInsideShell()) return () => undefined;
  let ended = false;
  let stop: (() => void) | null = null;
  const stopListening = onLabelSizeChanged(() => keeper.labelChanged());
  void takeBackRecoveryCopy(mark).then((back) => {
    if (!ended) stop = keeper.start(back);
  });
  if (window.__QUORIX_AUTOMATION__ === true) {
    // Under WebDriver only: the benchmark times the making of a copy, and types and drags beside a page whose
    // copy is not kept.
    window.__quorixRecovery = Object.freeze({
      copyText: () => recoveryCopyText(gatherRecoveryCopy(true)),
      pause: () => {
        stop?.();
        stop = null;
      },
      resume: () => {
        stop ??= keeper.start(true);
      },
    });
  }
  return () => {
    ended = true;
    stopListening();
    stop?.();
  };
}
