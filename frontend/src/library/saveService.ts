// The editor's save flow as one service, created by the app shell and handed down to whatever saves or
// would leave the design on screen: storing the design (the title bar's Save button, Ctrl+S), the name a
// design's first save asks, the unsaved-changes mark, and the question asked before the design on screen
// is replaced or closed (leaving the page, closing the window, loading another design from the library).
//
// Its state lives here and nowhere else; the button and the dialogs only show it. The mark is set by any
// change of the drawn shapes (a loaded design included) and by a rename, and cleared after a save or a
// "Don't Save", and when a stored design has just been opened as it is in the library.

import { useDesignStore } from '../designer/designStore';
import { makeDefaultLabelName } from './defaultLabelName';
import { DesignGoneError, FALLBACK_DESIGN_NAME, currentSaveName, saveDesign } from './saveDesign';

/** Something that would drop the design on screen, waiting for the user's answer. */
export interface PendingAction {
  /**
   * Runs once the design is safe: saved, or given up with "Don't Save". `afterQuestion` is true when the
   * user was asked first; by then the design on screen may have been stored, so what the action read
   * before the question may be stale. Answers (or settles with) false when it did not replace the design
   * after all (it was refused on the way); the unsaved mark then stays as it was.
   */
  proceed(afterQuestion: boolean): boolean | void | Promise<boolean | void>;
  /** The user chose to stay: nothing is replaced or closed. */
  stayed?(): void;
}

/**
 * What waits for the answer to the unsaved-changes question: an address to load into the page, or an
 * action of the page's own (closing the window, loading another design).
 */
export type SaveTarget = string | PendingAction;

/** What the flow has on screen. */
export interface SaveFlowView {
  /** A save is running: the Save button and "Save & Continue" wait for it. */
  saving: boolean;
  /** The unsaved-changes question is on screen. */
  asking: boolean;
  /** The name dialog of a first save is on screen. */
  naming: boolean;
  /** The name that dialog offers. */
  offeredName: string;
}

export interface SaveServiceOptions {
  /** Loads an address into the page once the design is safe; without it the page's location is set. */
  navigate?: (address: string) => void;
  /** Told the name after every successful save. */
  onSaved?: (name: string) => void;
  /** Told each time the user changes the design on screen: a shape, its order, or its name. */
  onChanged?: () => void;
  /**
   * Told each time the design on screen holds nothing that waits to be saved: it was saved, its changes
   * were given up, it is the design stored in the library, or another design the user has not changed yet
   * took its place.
   */
  onDesignSafe?: () => void;
}

export interface SaveService {
  /** What the flow has on screen now; a new object after every change, for `useSyncExternalStore`. */
  view(): SaveFlowView;
  subscribe(listener: () => void): () => void;

  hasUnsavedChanges(): boolean;
  markUnsaved(): void;
  /**
   * The design on screen is the one stored in the library: a design opened from the library is unchanged
   * until the user changes it, so leaving it asks nothing (a question asked for nothing teaches "Don't Save").
   */
  markUnchanged(): void;
  /**
   * Another design took the place of the one on screen (a new, an imported or a copied design): the mark
   * stays as its load set it, but nothing the user made waits to be saved until they change it.
   */
  designReplaced(): void;
  /**
   * Keeps the mark up to date with the drawn shapes until the returned function is called. The mark starts
   * cleared: what the page shows at that moment counts as saved.
   */
  trackChanges(): () => void;

  /**
   * Saves the design: a new one asks its name first, a stored one is saved over its row. Ignored while a
   * save runs. Rejects, after "Save Failed" was shown, when the save fails.
   */
  save(): Promise<void>;
  /** Asks the unsaved-changes question for `target`, which waits for the answer. */
  askBeforeLeaving(target: SaveTarget): void;
  /** Runs `action` at once when nothing is unsaved; otherwise asks first. */
  guard(action: PendingAction): void;

  // The answers of the dialogs.
  confirmName(name: string): void;
  nameDialogClosed(): void;
  saveAndContinue(): void;
  discardAndContinue(): void;
  /** "Cancel" and the question's close button: the user stays, and nothing waits any more. */
  stay(): void;
  /** Escape and the dimmed area: closed without an answer; an address keeps waiting for the next save. */
  dismiss(): void;
}

/** Names that stand for "no name chosen yet". */
const PLACEHOLDER_NAMES: ReadonlySet<string> = new Set(['', FALLBACK_DESIGN_NAME, 'New Design']);

/**
 * The name the first save offers: the label's own name, or the default name of its outline and size when
 * it has none yet. A name typed for a save that failed is offered again while the label keeps its name.
 */
export function offeredDesignName(labelName: unknown, retry: { name: string; labelName: string } | null): string {
  const current = typeof labelName === 'string' ? labelName.trim() : '';
  if (retry && retry.labelName === current) return retry.name;
  return PLACEHOLDER_NAMES.has(current) ? makeDefaultLabelName() : current;
}

/** Runs `then` with whether a waiting action replaced the design: at once when the action answers at once. */
function whenDone(result: boolean | void | Promise<boolean | void>, then: (replaced: boolean) => void): void {
  if (!(result instanceof Promise)) {
    then(result !== false);
    return;
  }
  result.then(
    (answer) => then(answer !== false),
    (error) => {
      console.error('The action after the unsaved-changes question failed:', error);
      then(false);
    },
  );
}

export function createSaveService({ navigate, onSaved, onChanged, onDesignSafe }: SaveServiceOptions = {}): SaveService {
  let unsaved = false;
  let shown: SaveFlowView = { saving: false, asking: false, naming: false, offeredName: '' };
  const listeners = new Set<() => void>();
  let pending: SaveTarget | null = null;
  let failedName: { name: string; labelName: string } | null = null;
  let nameConfirmed = false;

  const show = (change: Partial<SaveFlowView>) => {
    shown = { ...shown, ...change };
    for (const listener of [...listeners]) listener();
  };

  /** Carries out what waited for the answer; `then` learns whether it replaced the design. */
  const goToTarget = (then: (replaced: boolean) => void = () => undefined) => {
    const target = pending;
    if (target === null) {
      then(true);
      return;
    }
    pending = null;
    if (typeof target === 'string') {
      if (navigate) navigate(target);
      else window.location.href = target;
      then(true);
      return;
    }
    let result: ReturnType<PendingAction['proceed']>;
    try {
      result = target.proceed(true);
    } catch (error) {
      console.error('The action after the unsaved-changes question failed:', error);
      then(false);
      return;
    }
    whenDone(result, then);
  };

  /** The user stays: a waiting action of the page learns it and is dropped; an address is dropped too. */
  const dropTarget = () => {
    const target = pending;
    pending = null;
    if (target !== null && typeof target !== 'string') target.stayed?.();
  };

  /** An action of the page waits only while a question about it is on screen; an address outlives that. */
  const dropActionTarget = () => {
    if (pending !== null && typeof pending !== 'string') dropTarget();
  };

  /** The change of view that opens the name dialog, to be shown with whatever closes at the same time. */
  const nameDialogOpening = (): Partial<SaveFlowView> => {
    const offeredName = offeredDesignName(window.labelName, failedName);
    // A label without a name of its own takes the offered default at once, as the title then shows.
    if (PLACEHOLDER_NAMES.has((window.labelName ?? '').trim())) window.labelName = offeredName;
    nameConfirmed = false;
    return { naming: true, offeredName };
  };

  /**
   * One save at a time: a request made while a save is running is ignored, so that a second click, Ctrl+S
   * or "Save & Continue" cannot store the design twice. Answers whether this request saved.
   */
  const store = async (name: string): Promise<boolean> => {
    if (shown.saving) return false;
    show({ saving: true });
    try {
      await saveDesign(name);
    } catch (error) {
      if (!(error instanceof DesignGoneError)) throw error;
      unsaved = true;
      // The row is gone: once the user has read why, the name dialog offers to store the design anew, and
      // whatever waited for this save waits for that one.
      void error.alerted.then(() => show(nameDialogOpening()));
      return false;
    } finally {
      show({ saving: false });
    }
    unsaved = false;
    onDesignSafe?.();
    onSaved?.(name);
    return true;
  };

  /** After a failed save the question comes back while something waits for it. */
  const askAgainAfterFailure = () => {
    if (pending !== null) show({ asking: true });
  };

  const service: SaveService = {
    view: () => shown,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    hasUnsavedChanges: () => unsaved,
    markUnsaved() {
      unsaved = true;
      onChanged?.();
    },
    markUnchanged() {
      unsaved = false;
      onDesignSafe?.();
    },
    designReplaced() {
      onDesignSafe?.();
    },
    trackChanges() {
      unsaved = false;
      return useDesignStore.subscribe((next, prev) => {
        // A text box fitted to its text (its font arrived, it was selected) is no change of the design.
        if (next.shapes !== prev.shapes && !next.isFittingTexts()) {
          unsaved = true;
          onChanged?.();
        }
      });
    },

    async save() {
      if (shown.saving) return;
      if (window.isNewDesign) {
        show(nameDialogOpening());
        return;
      }
      await store(currentSaveName());
    },

    askBeforeLeaving(target) {
      if (pending !== target) dropTarget();
      pending = target;
      show({ asking: true });
    },

    guard(action) {
      if (!unsaved) {
        // Nothing was asked, so nothing waits on the action; its failure is only told to the console.
        const result = action.proceed(false);
        if (result instanceof Promise) result.catch((error) => console.error('The action failed:', error));
        return;
      }
      service.askBeforeLeaving(action);
    },

    confirmName(name) {
      nameConfirmed = true;
      const labelName = (window.labelName ?? '').trim();
      store(name).then(
        (saved) => {
          if (!saved) return;
          failedName = null;
          goToTarget();
        },
        (error) => {
          failedName = { name, labelName };
          console.error('Save and navigate after name input failed:', error);
          askAgainAfterFailure();
        },
      );
    },

    nameDialogClosed() {
      show({ naming: false });
      if (!nameConfirmed) dropActionTarget();
    },

    saveAndContinue() {
      if (shown.saving) return;
      if (window.isNewDesign) {
        show({ asking: false, ...nameDialogOpening() });
        return;
      }
      show({ asking: false });
      store(currentSaveName()).then(
        (saved) => {
          if (saved) goToTarget();
        },
        (error) => {
          console.error('Save and navigate failed:', error);
          askAgainAfterFailure();
        },
      );
    },

    discardAndContinue() {
      show({ asking: false });
      unsaved = false;
      // The changes were given up for a design that did not come: they are still on screen, unsaved.
      goToTarget((replaced) => {
        if (!replaced) unsaved = true;
        else onDesignSafe?.();
      });
    },

    stay() {
      show({ asking: false });
      dropTarget();
    },

    dismiss() {
      show({ asking: false });
      dropActionTarget();
    },
  };
  return service;
}
