// The bar across the top of the editor: the label's title (click to rename), undo and redo, the library's
// Save button, print and export, and on platforms whose window has no buttons of the page's choosing, the
// window's minimise, maximise and close buttons.

import { useState } from 'react';
import { FileOutput, Printer, Redo2, Undo2, X, type LucideIcon } from 'lucide-react';
import { getCurrentWindow } from '../../bridge';
import { useDesignStore } from '../../designer/designStore';
import { getLabelParameters, setLabelParameters } from '../../designer/labelParameters';
import { NameInputDialog } from '../../library/NameInputDialog';
import { SaveButton } from '../../library/SaveButton';
import { useUiStore } from '../../designer/uiStore';
import { canRunPageAction, runPageAction } from '../actions/pageActions';
import { useShellWindow } from './useShellWindow';
import { useUnsavedChanges } from './useUnsavedChanges';
import { MaximizeIcon, MinimizeIcon, RestoreIcon } from './WindowIcons';

export interface AppHeaderProps {
  title: string;
}

/** The name the rename dialog offers. */
export function renameOffer(labelName: unknown): string {
  return typeof labelName === 'string' && labelName !== '' ? labelName : 'New Label';
}

const historyButton =
  'no-drag flex h-8 w-10 items-center justify-center rounded-lg text-[rgb(55,65,81)] enabled:hover:bg-[#f3f4f6] disabled:cursor-not-allowed disabled:opacity-50';
const toolButton =
  'no-drag flex h-8 w-10 items-center justify-center rounded border border-[#e5e7eb] text-[rgb(55,65,81)] hover:bg-[#f3f4f6]';
const windowButtonBase = 'no-drag flex h-8 w-10 items-center justify-center text-[rgb(55,65,81)]';
const windowButton = `${windowButtonBase} hover:bg-[#f3f4f6]`;
const closeButton = `${windowButtonBase} hover:bg-[#dc2626] hover:text-white`;

/** Undo or Redo: the action of the actions table, not offered while it cannot act. */
function HistoryButton({ action, title, icon: Icon }: { action: 'undo' | 'redo'; title: string; icon: LucideIcon }) {
  // The flag, not the history itself: a drag writes a merged record every frame, which would redraw the
  // button each time.
  const enabled = useDesignStore((s) => canRunPageAction(action, s));
  return (
    <button type="button" className={historyButton} title={title} aria-label={title} disabled={!enabled} onClick={() => runPageAction(action)}>
      <Icon size={18} aria-hidden="true" />
    </button>
  );
}

export function AppHeader({ title }: AppHeaderProps) {
  const openPrintDialog = useUiStore((s) => s.openPrintDialog);
  const openExportDialog = useUiStore((s) => s.openExportDialog);
  const [shell, setMaximized] = useShellWindow();
  const { markUnsaved } = useUnsavedChanges();
  const [renameOpen, setRenameOpen] = useState(false);
  const [name, setName] = useState(() => renameOffer(getLabelParameters().labelName));


  const openRename = () => {
    setName(renameOffer(getLabelParameters().labelName));
    setRenameOpen(true);
  };

  const rename = (next: string) => {
    setName(next);
    setLabelParameters({ labelName: next });
    markUnsaved();
  };

  const shellWindow = getCurrentWindow();
  const minimize = () => shellWindow.minimize().catch((error) => console.error('Failed to minimize window:', error));
  const toggleMaximize = async () => {
    try {
      const maximized = await shellWindow.isMaximized();
      if (maximized) await shellWindow.unmaximize();
      else await shellWindow.maximize();
      setMaximized(!maximized);
    } catch (error) {
      console.error('Failed to toggle maximize window:', error);
    }
  };
  const close = () => shellWindow.close().catch((error) => console.error('Failed to close window:', error));

  const showWindowButtons = shell.insideShell && shell.answered && !shell.onMac;

  // The rename dialog stands beside the bar, not in it: the bar's backdrop blur would make it the frame of
  // the dialog's window-wide layers.
  return (
    <>
      <header className="app-header drag relative z-20 flex items-center px-4" data-app-header="">
        <button
          type="button"
          className="no-drag cursor-pointer truncate text-[18px] font-medium text-[#111827] hover:text-[#2563eb] hover:underline"
          title="Click to rename"
          data-title-text=""
          onClick={openRename}
        >
          {title}
        </button>

        <div className="ml-auto flex items-center gap-2">
          <div className="flex rounded-lg border border-[#e5e7eb] bg-white shadow-[0_0_0_1px_rgba(0,0,0,0.02)]">
            <HistoryButton action="undo" title="Undo" icon={Undo2} />
            <HistoryButton action="redo" title="Redo" icon={Redo2} />
          </div>

          <SaveButton />

          <button type="button" className={toolButton} title="Print" aria-label="Print" onClick={openPrintDialog}>
            <Printer size={18} aria-hidden="true" />
          </button>
          <button type="button" className={toolButton} title="Export" aria-label="Export" onClick={openExportDialog}>
            <FileOutput size={18} aria-hidden="true" />
          </button>

          {showWindowButtons && (
            <>
              <div className="mx-2 h-6 w-px bg-[#e5e7eb]" data-window-divider="" />
              <div className="flex items-center" data-window-buttons="">
                <button type="button" className={windowButton} title="Minimize" aria-label="Minimize window" onClick={() => void minimize()}>
                  <MinimizeIcon />
                </button>
                <button
                  type="button"
                  className={windowButton}
                  title={shell.maximized ? 'Restore' : 'Maximize'}
                  aria-label="Maximize window"
                  onClick={() => void toggleMaximize()}
                >
                  {shell.maximized ? <RestoreIcon /> : <MaximizeIcon />}
                </button>
                <button
                  type="button"
                  className={closeButton}
                  title="Close"
                  aria-label="Close window"
                  onClick={() => void close()}
                >
                  <X size={14} aria-hidden="true" />
                </button>
              </div>
            </>
          )}
        </div>
      </header>

      <NameInputDialog
        isOpen={renameOpen}
        onClose={() => setRenameOpen(false)}
        onConfirm={rename}
        title="Rename Label"
        label="Label Name"
        placeholder="Enter label name"
        initialValue={name}
        confirmButtonText="Rename"
        cancelButtonText="Cancel"
      />
    </>
  );
}
