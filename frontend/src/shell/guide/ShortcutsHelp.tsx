// The user guide: frequent questions and the keyboard and mouse shortcuts, as the shortcut table lists them
// for it. Only its close button closes it; neither the overlay nor Escape does, and while it is open the
// editor behind it hears no keys. Its key opens it over any other dialog, so it stands in front of them.

import { MousePointer, X } from 'lucide-react';
import { GUIDE_ROWS } from '../../designer/shortcuts/shortcuts';
import { FAQ_CARDS, splitKeyText } from './guideContent';
import { ModalWindow } from '../../kit';

export interface ShortcutsHelpProps {
  isOpen: boolean;
  onClose: () => void;
}

function KeyText({ keys }: { keys: string }) {
  return (
    <kbd className="inline-flex items-center gap-1 rounded bg-[#f3f4f6] px-3 py-2 font-mono text-sm font-medium text-[rgb(31,41,55)]">
      {splitKeyText(keys).map((part, index) =>
        part.kind === 'text' ? (
          // An empty leading text takes no room, so a key text that starts with the pointer stays aligned.
          part.text !== '' && <span key={index}>{part.text}</span>
        ) : (
          <span key={index} className="inline-flex items-center gap-1">
            <MousePointer size={12} aria-label="Mouse" data-mouse-icon="" />
            <span>{part.text}</span>
          </span>
        ),
      )}
    </kbd>
  );
}

export function ShortcutsHelp({ isOpen, onClose }: ShortcutsHelpProps) {
  if (!isOpen) return null;
  return (
    <ModalWindow
      marker="data-user-guide"
      layerClassName="z-[60] bg-[rgba(0,0,0,0.5)]"
      aria-labelledby="user-guide-title"
      className="flex max-h-[90vh] w-[800px] max-w-[90vw] flex-col rounded-lg bg-white shadow-2xl"
    >
      <div className="flex items-center justify-between border-b border-gray-200 p-4">
        <h2 id="user-guide-title" className="text-xl font-bold text-[rgb(31,41,55)]">
          User Guide
        </h2>
        <button type="button" aria-label="Close" data-autofocus="" onClick={onClose} className="text-[#6b7280] hover:text-[rgb(55,65,81)]">
          <X size={24} aria-hidden="true" />
        </button>
      </div>
      {/* In the tab order, so that the arrow and page keys scroll it. */}
      <div tabIndex={0} role="region" aria-labelledby="user-guide-title" className="min-h-0 flex-1 space-y-6 overflow-y-auto px-6 pb-4 pt-3">
        <section>
          <h3 className="mb-4 text-lg font-semibold text-[rgb(31,41,55)]">Frequently Asked Questions</h3>
          <div className="space-y-4">
            {FAQ_CARDS.map((card) => (
              <div key={card.question} className="rounded-lg p-4" style={{ backgroundColor: card.colors.background }}>
                <h4 className="mb-2 font-medium" style={{ color: card.colors.question }}>
                  {card.question}
                </h4>
                <p className="text-sm" style={{ color: card.colors.answer }}>
                  {card.answer}
                </p>
              </div>
            ))}
          </div>
        </section>
        <section>
          <h3 className="mb-4 text-lg font-semibold text-[rgb(31,41,55)]">Keyboard Shortcuts</h3>
          <div>
            {GUIDE_ROWS.map((shortcut) => (
              <div
                key={shortcut.keys}
                className="flex items-center justify-between border-b border-gray-200 p-3 last:border-b-0"
                data-shortcut-row=""
              >
                <KeyText keys={shortcut.keys} />
                <span className="text-[rgb(55,65,81)]">{shortcut.description}</span>
              </div>
            ))}
          </div>
        </section>
      </div>
    </ModalWindow>
  );
}
ShortcutsHelp.displayName = 'ShortcutsHelp';
