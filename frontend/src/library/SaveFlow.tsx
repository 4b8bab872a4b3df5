// The save service as the page's components reach it: the shell hands its one service down through
// `SaveServiceProvider`, which also shows the service's dialogs (the name of a first save and the
// unsaved-changes question) for as long as the page lives.

import { createContext, useContext, useSyncExternalStore, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { NameInputDialog } from './NameInputDialog';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { isAskingState, isSavingState, type SaveFlowView, type SaveService } from './saveService';

const SaveServiceContext = createContext<SaveService | null>(null);

/** The save service the shell handed down. */
export function useSaveService(): SaveService {
  const service = useContext(SaveServiceContext);
  if (!service) throw new Error('No save service: the component must be rendered inside a SaveServiceProvider');
  return service;
}

/** What the save flow has on screen, kept current. */
export function useSaveFlowView(service: SaveService): SaveFlowView {
  return useSyncExternalStore(service.subscribe, service.view);
}

function SaveFlowDialogs({ service }: { service: SaveService }) {
  const { state, offeredName } = useSaveFlowView(service);
  const saving = isSavingState(state);
  return (
    <>
      <NameInputDialog
        isOpen={state === 'naming'}
        onClose={service.nameDialogClosed}
        onConfirm={service.confirmName}
        title="Save New Design"
        label="Design Name"
        placeholder="Enter design name"
        initialValue={offeredName}
        confirmButtonText="Save"
        cancelButtonText="Cancel"
      />
      {isAskingState(state) &&
        createPortal(
          <UnsavedChangesDialog
            isOpen
            saving={saving}
            onDismiss={service.dismiss}
            onCancel={service.stay}
            onDiscard={service.discardAndContinue}
            onSave={service.saveAndContinue}
          />,
          document.body,
        )}
    </>
  );
}

export function SaveServiceProvider({ service, children }: { service: SaveService; children?: ReactNode }) {
  return (
    <SaveServiceContext.Provider value={service}>
      {children}
      <SaveFlowDialogs service={service} />
    </SaveServiceContext.Provider>
  );
}
