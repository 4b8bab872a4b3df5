// The editor's save flow as one service, created by the app shell and handed down to whatever saves or
// would leave the design on screen: storing the design (the title bar's Save button, Ctrl+S), the name a
// design's first save asks, the unsaved-changes mark, and the question asked before the design on screen
// is replaced or closed (leaving the page, closing the window, loading another design from the library).
//
// Its state lives here and nowhere else: the design's name and whether it is new to the library, the
// unsaved mark, and the flow's one named state; the button, the title and the dialogs only show it. The
// mark is set by any change of the drawn shapes (a loaded design included) and by a rename, and cleared
// after a save or a "Don't Save", and when a stored design has just been opened as it is in the library.

import { useDesignStore } from '../designer/designStore';
import { holdLabelIdentity, setLabelParameters, type LabelIdentity, type LabelIdentityHolder } from '../designer/labelParameters';
import { makeDefaultLabelName } from './defaultLabelName';
import { FALLBACK_DESIGN_NAME, designSaveSteps, saveNameOf, type SaveSteps, type StoreOutcome } from './saveDesign';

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

/**
 * Where the flow is: nothing on the way; a save running; the name dialog of a first save on screen; the
 * unsaved-changes question on screen, with no save or while one runs (its Save button waits for it).
 */
export type SaveFlowState = 'idle' | 'saving' | 'naming' | 'asking' | 'asking-while-saving';

/** What the flow has on screen. */
export interface SaveFlowView {
  state: SaveFlowState;
  /** The name the name dialog offers. */
  offeredName: string;
}

/** Whether a save runs in `state`. */
export const isSavingState = (state: SaveFlowState): boolean => state === 'saving' || state === 'asking-while-saving';
/** Whether the unsaved-changes question is on screen in `state`. */
export const isAskingState = (state: SaveFlowState): boolean => state === 'asking' || state === 'asking-while-saving';

/** The design on screen as the library knows it: its name, and whether it has no row there yet. */
export interface DesignIdentity {
  name: string;
  /** True while the design has not been stored: the first save asks for a name. */
  isNew: boolean;
}

export interface SaveServiceOptions {
  /** The design on screen at start; the name and flag the label held until now unless given. */
  design?: DesignIdentity;
  /** Loads an address into the page once the design is safe; without it the page's location is set. */
  navigate?: (address: string) => void;
  /** Told the name after every successful save. */
  onSaved?: (name: string) => void;
  /** Told the unsaved-changes mark at once whenever it changes. */
  onUnsavedChange?: (unsaved: boolean) => void;
  /** Told each time the user changes the design on screen: a shape, its order, or its name. */
  onChanged?: () => void;
  /**
   * Told each time the design on screen holds nothing that waits to be saved: it was saved, its changes
   * were given up, it is the design stored in the library, or another design the user has not changed yet
   * took its place.
   */
  onDesignSafe?: () => void;
  /** The steps a save runs; the design on screen stored in the library unless given. */
  steps?: SaveSteps;
}

/**
 * The page's one save service. Made, it holds the design's name and new-design flag for the label's
 * accessors (`getLabelParameters`, `setLabelParameters`), starting from what they held until then.
 */
export interface SaveService extends LabelIdentityHolder {
  /** What the flow has on screen now; a new object after every change, for `useSyncExternalStore`. */
  view(): SaveFlowView;
  /** The design on screen; a new object after every change, for `useSyncExternalStore`. */
  design(): DesignIdentity;
  /** Told of every change of the view and of the design. */
  subscribe(listener: () => void): () => void;
  /** Sets the design's name or new-design flag, as a load, a rename or the label's setup gives them. */
  setDesign(change: Partial<DesignIdentity>): void;
  isSaving(): boolean;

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

export function createSaveService({
  design: initialDesign,
  navigate,
  onSaved,
  onUnsavedChange,
  onChanged,
  onDesignSafe,
  steps = designSaveSteps,
}: SaveServiceOptions = {}): SaveService {
  let unsaved = false;
  const setUnsaved = (next: boolean) => {
    if (next === unsaved) return;
    unsaved = next;
    onUnsavedChange?.(next);
  };
  // As the label's accessors hold them: a page may leave the flag unset, which counts as a stored design
  // for a save and lets a default name follow the label's size.
  let identity: LabelIdentity = {};
  let design: DesignIdentity = { name: '', isNew: false };
  let shown: SaveFlowView = { state: 'idle', offeredName: '' };
  const listeners = new Set<() => void>();
  const tell = () => {
    for (const listener of [...listeners]) listener();
  };
  let pending: SaveTarget | null = null;
  let failedName: { name: string; labelName: string } | null = null;

  const show = (change: Partial<SaveFlowView>) => {
    shown = { ...shown, ...change };
    tell();
  };
  const setIdentity = (change: LabelIdentity) => {
    const next = { ...identity, ...change };
    if (next.labelName === identity.labelName && next.isNewDesign === identity.isNewDesign) return;
    identity = next;
    design = { name: next.labelName ?? '', isNew: next.isNewDesign === true };
    tell();
  };
  const setDesign = (change: Partial<DesignIdentity>) => {
    const values: LabelIdentity = {};
    if (change.name !== undefined) values.labelName = change.name;
    if (change.isNew !== undefined) values.isNewDesign = change.isNew;
    setIdentity(values);
  };
  const to = (state: SaveFlowState) => show({ state });
  const saving = () => isSavingState(shown.state);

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

  /** Opens the name dialog of a first save, in place of the question when that is on screen. */
  const openNameDialog = () => {
    const offeredName = offeredDesignName(design.name, failedName);
    // A label without a name of its own takes the offered default at once, as the title then shows.
    if (PLACEHOLDER_NAMES.has(design.name.trim())) setDesign({ name: offeredName });
    show({ state: 'naming', offeredName });
  };

  /** Takes in what the library made of a save of the design under `name`. */
  const adopt = (name: string, outcome: StoreOutcome) => {
    if (outcome.kind === 'created') {
      setLabelParameters({ designId: outcome.id, designKey: outcome.key });
      setDesign({ name, isNew: false });
    } else if (outcome.kind === 'row-gone') {
      // Nothing is stored and nothing is lost: the design stays on screen as a new, unsaved one.
      setLabelParameters({ designId: undefined, designKey: '' });
      setDesign({ isNew: true });
    }
  };

  /**
   * One save at a time: a request made while a save is running is ignored, so that a second click, Ctrl+S
   * or "Save & Continue" cannot store the design twice. Answers whether this request saved.
   */
  const store = async (name: string): Promise<boolean> => {
    if (saving()) return false;
    to('saving');
    let outcome: StoreOutcome;
    try {
      outcome = await steps.save(name, design.isNew);
      adopt(name, outcome);
    } catch (error) {
      steps.failed(error);
      throw error;
    } finally {
      to(shown.state === 'asking-while-saving' ? 'asking' : 'idle');
    }
    const told = steps.announce(name, outcome);
    if (outcome.kind === 'row-gone') {
      setUnsaved(true);
      // Once the user has read why, the name dialog offers to store the design anew, and whatever waited for
      // this save waits for that one.
      void told.then(openNameDialog);
      return false;
    }
    setUnsaved(false);
    onDesignSafe?.();
    onSaved?.(name);
    return true;
  };

  /** After a failed save the question comes back while something waits for it. */
  const askAgainAfterFailure = () => {
    if (pending !== null) to(saving() ? 'asking-while-saving' : 'asking');
  };

  /** Takes the question down, leaving a save that runs running. */
  const closeQuestion = () => {
    if (shown.state === 'asking') to('idle');
    else if (shown.state === 'asking-while-saving') to('saving');
  };

  const service: SaveService = {
    view: () => shown,
    design: () => design,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    setDesign,
    isSaving: saving,
    labelIdentity: () => identity,
    setLabelIdentity: setIdentity,

    hasUnsavedChanges: () => unsaved,
    markUnsaved() {
      setUnsaved(true);
      onChanged?.();
    },
    markUnchanged() {
      setUnsaved(false);
      onDesignSafe?.();
    },
    designReplaced() {
      onDesignSafe?.();
    },
    trackChanges() {
      setUnsaved(false);
      return useDesignStore.subscribe((next, prev) => {
        // A text box fitted to its text (its font arrived, it was selected) is no change of the design.
        if (next.shapes !== prev.shapes && !next.isFittingTexts()) {
          setUnsaved(true);
          onChanged?.();
        }
      });
    },

    async save() {
      if (saving()) return;
      if (design.isNew) {
        openNameDialog();
        return;
      }
      await store(saveNameOf(design.name));
    },

    askBeforeLeaving(target) {
      if (pending !== target) dropTarget();
      pending = target;
      if (!isAskingState(shown.state)) to(saving() ? 'asking-while-saving' : 'asking');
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
      const labelName = design.name.trim();
      if (shown.state === 'naming') to('idle');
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
      // Closed after its name was confirmed, the save it started goes on; closed without one, what waited
      // for it is dropped.
      if (shown.state !== 'naming') return;
      to('idle');
      dropActionTarget();
    },

    saveAndContinue() {
      if (saving()) return;
      if (design.isNew) {
        openNameDialog();
        return;
      }
      closeQuestion();
      store(saveNameOf(design.name)).then(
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
      closeQuestion();
      setUnsaved(false);
      // The changes were given up for a design that did not come: they are still on screen, unsaved.
      goToTarget((replaced) => {
        if (!replaced) setUnsaved(true);
        else onDesignSafe?.();
      });
    },

    stay() {
      closeQuestion();
      dropTarget();
    },

    dismiss() {
      closeQuestion();
      dropActionTarget();
    },
  };
  setIdentity(holdLabelIdentity(service));
  if (initialDesign) setDesign(initialDesign);
  return service;
}

