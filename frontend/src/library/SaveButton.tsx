// The title bar's Save button and everything a save may ask: the name of a design saved for the first
// time, and whether to save before leaving with unsaved changes. The page reaches the same flow through
// the handle `saveDialogRef` (Ctrl+S on the canvas, the title bar's navigation guard).

import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { Save } from 'lucide-react';
import { NameInputDialog } from './NameInputDialog';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { makeDefaultLabelName } from './defaultLabelName';
import { FALLBACK_DESIGN_NAME, currentSaveName, dispatchResetUnsavedChanges, saveDesign } from './saveDesign';

export interface SaveButtonProps {
  /** Called with the name after every successful save. */
  onSaveSuccess?: (name: string) => void;
  /** Called with the remembered address when the flow navigates; without it the page's location is set. */
  onNavigateAfterSave?: (address: string) => void;
}

/** The page-wide handle published while the button is mounted. */
export interface SaveDialogRef {
  handleSave(): Promise<void>;
  showSavePrompt(target: string): void;
}

type SaveHandleWindow = { saveDialogRef?: SaveDialogRef };

/** Names that stand for "no name chosen yet". */
const PLACEHOLDER_NAMES: ReadonlySet<string> = new Set(['', FALLBACK_DESIGN_NAME, 'New Design']);

export function SaveButton({ onSaveSuccess, onNavigateAfterSave }: SaveButtonProps) {
  const [nameDialogOpen, setNameDialogOpen] = useState(false);
  const [pendingName, setPendingNameState] = useState(() => currentSaveName());
  const [unsavedOpen, setUnsavedOpen] = useState(false);
  // The handle acts on the state of the moment, so the state it reads lives in refs as well.
  const pendingNameRef = useRef(pendingName);
  const pendingTarget = useRef<string | null>(null);
  const callbacks = useRef({ onSaveSuccess, onNavigateAfterSave });
  callbacks.current = { onSaveSuccess, onNavigateAfterSave };

  const setPendingName = (name: string) => {
    pendingNameRef.current = name;
    setPendingNameState(name);
  };

  const navigateToTarget = () => {
    const target = pendingTarget.current;
    if (target === null) return;
    pendingTarget.current = null;
    const navigate = callbacks.current.onNavigateAfterSave;
    if (navigate) navigate(target);
    else window.location.href = target;
  };

  const save = (name: string) => saveDesign(name, (saved) => callbacks.current.onSaveSuccess?.(saved));

  /** Offers the name typed last, unless it is a placeholder or merely the label's own name. */
  const openNameDialog = () => {
    const offered = pendingNameRef.current.trim();
    if (PLACEHOLDER_NAMES.has(offered) || offered === (window.labelName ?? '').trim()) {
      const name = makeDefaultLabelName();
      setPendingName(name);
      window.labelName = name;
    }
    setNameDialogOpen(true);
  };

  const handleSave = async (): Promise<void> => {
    if (window.isNewDesign) {
      openNameDialog();
      return;
    }
    await save(currentSaveName());
  };

  const showSavePrompt = (target: string) => {
    pendingTarget.current = target;
    setUnsavedOpen(true);
  };

  const onNameConfirmed = (name: string) => {
    setPendingName(name);
    save(name).then(navigateToTarget, (error) => console.error('Save and navigate after name input failed:', error));
  };

  const saveAndContinue = () => {
    setUnsavedOpen(false);
    if (window.isNewDesign) {
      openNameDialog();
      return;
    }
    save(currentSaveName()).then(navigateToTarget, (error) => {
      console.error('Save and navigate failed:', error);
      setUnsavedOpen(true);
    });
  };

  const latest = useRef({ handleSave, showSavePrompt });
  latest.current = { handleSave, showSavePrompt };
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
        className="no-drag inline-flex h-8 w-10 items-center justify-center rounded-md border border-[#e5e7eb] bg-white text-[rgb(55,65,81)] transition-colors hover:bg-[#f3f4f6]"
        onClick={() => void handleSave().catch(() => undefined)}
      >
        <Save size={18} aria-hidden="true" />
      </button>
      <NameInputDialog
        isOpen={nameDialogOpen}
        onClose={() => setNameDialogOpen(false)}
        onConfirm={onNameConfirmed}
        title="Save New Design"
        label="Design Name"
        placeholder="Enter design name"
        initialValue={pendingName}
        confirmButtonText="Save"
        cancelButtonText="Cancel"
      />
      {unsavedOpen &&
        createPortal(
      <UnsavedChangesDialog
        isOpen
        onDismiss={() => setUnsavedOpen(false)}
        onCancel={() => {
          setUnsavedOpen(false);
          pendingTarget.current = null;
        }}
        onDiscard={() => {
          setUnsavedOpen(false);
          dispatchResetUnsavedChanges();
          navigateToTarget();
        }}
        onSave={saveAndContinue}
      />,
          document.body,
        )}
    </>
  );
}
SaveButton.displayName = 'SaveButton';
