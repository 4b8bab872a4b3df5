// The title bar's Save button: it asks the save service handed down by the shell to save, and waits
// while a save runs. The name a first save asks, and the question before leaving, are the service's.

import { Save } from 'lucide-react';
import { useSaveFlowView, useSaveService } from './SaveFlow';
import { isSavingState } from './saveService';

export function SaveButton() {
  const service = useSaveService();
  const saving = isSavingState(useSaveFlowView(service).state);
  return (
    <button
      type="button"
      title="Save"
      aria-label="Save"
      aria-busy={saving}
      disabled={saving}
      className="no-drag inline-flex h-8 w-10 items-center justify-center rounded-md border border-[#e5e7eb] bg-white text-[rgb(55,65,81)] transition-colors hover:bg-[#f3f4f6] disabled:cursor-wait disabled:opacity-50"
      onClick={() => void service.save().catch(() => undefined)}
    >
      <Save size={18} aria-hidden="true" />
    </button>
  );
}
SaveButton.displayName = 'SaveButton';
