// The title bar's Save button and everything a save may ask: the name of a design saved for the first
// time, and whether to save before leaving with unsaved changes. The page reaches the same flow through
// the handle `saveDialogRef` (Ctrl+S on the canvas, the title bar's navigation guard, the window's close
// request and the library's loading actions).

import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Save } from 'lucide-react';
import { NameInputDialog } from './NameInputDialog';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { makeDefaultLabelName } from './defaultLabelName';
import { DesignGoneError, FALLBACK_DESIGN_NAME, currentSaveName, dispatchResetUnsavedChanges, saveDesign } from './saveDesign';
import { markUnsaved, type PendingAction } from './unsavedChanges';

export interface SaveButtonProps {
  /** Called with the name after every successful save. */
  onSaveSuccess?: (name: string) => void;
  /** Called with the remembered address when the flow navigates; without it the page's location is set. */
  onNavigateAfterSave?: (address: string) => void;
}

/**
 * What waits for the answer to the unsaved-changes question: an address to load into the page, or an
 * action of the page's own (closing the window, loading another design).
 */
export type SaveTarget = string | PendingAction;

/** The page-wide handle published while the button is mounted. */
export interface SaveDialogRef {
  handleSave(): Promise<void>;
  showSavePrompt(target: SaveTarget): void;
}

type SaveHandleWindow = { saveDialogRef?: SaveDialogRef };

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

export function SaveButton({ onSaveSuccess, onNavigateAfterSave }: SaveButtonProps) {
  const [nameDialogOpen, setNameDialogOpen] = useState(false);
  const [offeredName, setOfferedName] = useState('');
  const [unsavedOpen, setUnsavedOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  // The handle acts on the state of the moment, so the state it reads lives in refs.
  const savingNow = useRef(false);
  const pendingTarget = useRef<SaveTarget | null>(null);
  const failedName = useRef<{ name: string; labelName: string } | null>(null);
  const nameConfirmed = useRef(false);
  const callbacks = useRef({ onSaveSuccess, onNavigateAfterSave });
  callbacks.current = { onSaveSuccess, onNavigateAfterSave };

  /** Carries out what waited for the answer; false when a waiting action did not replace the design. */
  const goToTarget = (): boolean => {
    const target = pendingTarget.current;
    if (target === null) return true;
    pendingTarget.current = null;
    if (typeof target !== 'string') {
      try {
        return target.proceed() !== false;
      } catch (error) {
        console.error('The action after the unsaved-changes question failed:', error);
        return false;
      }
    }
    const navigate = callbacks.current.onNavigateAfterSave;
    if (navigate) navigate(target);
    else window.location.href = target;
    return true;
  };

  /** The user stays: a waiting action of the page learns it and is dropped; an address is dropped too. */
  const dropTarget = () => {
    const target = pendingTarget.current;
    pendingTarget.current = null;
    if (target !== null && typeof target !== 'string') target.stayed?.();
  };

  /** An action of the page waits only while a question about it is on screen; an address outlives that. */
  const dropActionTarget = () => {
    if (pendingTarget.current !== null && typeof pendingTarget.current !== 'string') dropTarget();
  };

  /**
   * One save at a time: a request made while a save is running is ignored, so that a second click, Ctrl+S
   * or "Save & Continue" cannot store the design twice. Answers whether this request saved.
   */
  const save = async (name: string): Promise<boolean> => {
    if (savingNow.current) return false;
    savingNow.current = true;
    setSaving(true);
    try {
      await saveDesign(name, (saved) => callbacks.current.onSaveSuccess?.(saved));
      return true;
    } catch (error) {
      if (!(error instanceof DesignGoneError)) throw error;
      markUnsaved();
      // The row is gone: once the user has read why, the name dialog offers to store the design anew, and
      // whatever waited for this save waits for that one.
      void error.alerted.then(() => latest.current.openNameDialog());
      return false;
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  const openNameDialog = () => {
    const name = offeredDesignName(window.labelName, failedName.current);
    // A label without a name of its own takes the offered default at once, as the title then shows.
    if (PLACEHOLDER_NAMES.has((window.labelName ?? '').trim())) window.labelName = name;
    setOfferedName(name);
    nameConfirmed.current = false;
    setNameDialogOpen(true);
  };

  const handleSave = async (): Promise<void> => {
    if (savingNow.current) return;
    if (window.isNewDesign) {
      openNameDialog();
      return;
    }
    await save(currentSaveName());
  };

  const showSavePrompt = (target: SaveTarget) => {
    if (pendingTarget.current !== target) dropTarget();
    pendingTarget.current = target;
    setUnsavedOpen(true);
  };

  /** After a failed save the question comes back while something waits for it. */
  const askAgainAfterFailure = () => {
    if (pendingTarget.current !== null) setUnsavedOpen(true);
  };

  const onNameConfirmed = (name: string) => {
    nameConfirmed.current = true;
    const labelName = (window.labelName ?? '').trim();
    save(name).then(
      (saved) => {
        if (!saved) return;
        failedName.current = null;
        goToTarget();
      },
      (error) => {
        failedName.current = { name, labelName };
        console.error('Save and navigate after name input failed:', error);
        askAgainAfterFailure();
      },
    );
  };

  const onNameDialogClosed = () => {
    setNameDialogOpen(false);
    if (!nameConfirmed.current) dropActionTarget();
  };

  const saveAndContinue = () => {
    if (savingNow.current) return;
    setUnsavedOpen(false);
    if (window.isNewDesign) {
      openNameDialog();
      return;
    }
    save(currentSaveName()).then(
      (saved) => {
        if (saved) goToTarget();
      },
      (error) => {
        console.error('Save and navigate failed:', error);
        askAgainAfterFailure();
      },
    );
  };

  const latest = useRef({ handleSave, showSavePrompt, openNameDialog });
  latest.current = { handleSave, showSavePrompt, openNameDialog };
  useEffect(() => {
    const page = window as unknown as SaveHandleWindow;
    const handle: SaveDialogRef = {
      handleSave: () => latest.current.handleSave(),
      showSavePrompt: (target) => latest.current.showSavePrompt(target),
    };
    page.saveDialogRef = handle;
    return () => {
      if (page.saveDialogRef === handle) delete page.saveDialogRef;
    };
  }, []);

  return (
    <>
      <button
        type="button"
        title="Save"
        aria-label="Save"
        aria-busy={saving}
        disabled={saving}
        className="no-drag inline-flex h-8 w-10 items-center justify-center rounded-md border border-[#e5e7eb] bg-white text-[rgb(55,65,81)] transition-colors hover:bg-[#f3f4f6] disabled:cursor-wait disabled:opacity-50"
        onClick={() => void handleSave().catch(() => undefined)}
      >
        <Save size={18} aria-hidden="true" />
      </button>
      <NameInputDialog
        isOpen={nameDialogOpen}
        onClose={onNameDialogClosed}
        onConfirm={onNameConfirmed}
        title="Save New Design"
        label="Design Name"
        placeholder="Enter design name"
        initialValue={offeredName}
        confirmButtonText="Save"
        cancelButtonText="Cancel"
      />
      {unsavedOpen &&
        createPortal(
          <UnsavedChangesDialog
            isOpen
            saving={saving}
            onDismiss={() => {
              setUnsavedOpen(false);
              dropActionTarget();
            }}
            onCancel={() => {
              setUnsavedOpen(false);
              dropTarget();
            }}
            onDiscard={() => {
              setUnsavedOpen(false);
              dispatchResetUnsavedChanges();
              // The changes were given up for a design that did not come: they are still on screen, unsaved.
              if (!goToTarget()) markUnsaved();
            }}
            onSave={saveAndContinue}
          />,
          document.body,
        )}
    </>
  );
}
SaveButton.displayName = 'SaveButton';
