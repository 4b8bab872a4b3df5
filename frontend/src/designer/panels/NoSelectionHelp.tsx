import { Layers } from 'lucide-react';
import { PANEL_GROUPS } from '../shortcuts/shortcuts';

/** What the side panel shows while nothing is selected; its shortcuts are the rows the shortcut table gives it. */
export function NoSelectionHelp() {
  return (
    <div className="py-6 text-center text-sm text-gray-500" data-testid="no-selection-help">
      <Layers size={32} className="mx-auto mb-2 text-gray-300" aria-hidden="true" />
      <p>Select an object to view its properties.</p>
      <div className="mt-6 border-t border-gray-200 pt-4 text-left">
        <h3 className="mb-3 text-center font-medium text-gray-700">Keyboard Shortcuts</h3>
        <div className="flex flex-col gap-4">
          {PANEL_GROUPS.map((group) => (
            <div key={group.heading}>
              <h4 className="mb-1 text-xs font-medium text-gray-600">{group.heading}</h4>
              <div className="flex flex-col gap-1">
                {group.rows.map(({ description, keys }) => (
                  <div key={description} className="flex items-center justify-between gap-2 text-xs" data-panel-shortcut-row="">
                    <span>{description}</span>
                    <kbd className="rounded bg-gray-100 px-1.5 py-0.5 font-mono text-gray-700">{keys}</kbd>
                  </div>
                ))}
              </div>
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
