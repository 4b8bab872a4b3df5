// One design of the library dialog: its picture, name and creation date, with "Duplicate" and "Delete" on hover,
// and while the keyboard's focus is on the card or on them, so that Tab reaches them too.

import { useState, type MouseEvent } from 'react';
import { Copy, Trash2 } from 'lucide-react';
import type { LabelListItem } from './libraryActions';

/** The card's date in the platform's locale: numeric year, month and day, two-digit hour and minute. */
export function formatCardDate(stamp: string): string {
  const date = new Date(stamp);
  if (Number.isNaN(date.getTime())) return stamp;
  return date.toLocaleString(undefined, { year: 'numeric', month: 'numeric', day: 'numeric', hour: '2-digit', minute: '2-digit' });
}

export interface DesignCardProps {
  item: LabelListItem;
  hovered: boolean;
  onHover: (id: number | null) => void;
  onOpen: (key: string) => void;
  onDuplicate: (key: string) => void;
  onDelete: (id: number) => void;
}

const cornerButton =
  'flex h-7 w-7 items-center justify-center rounded-md bg-white/90 text-[#4b5563] shadow hover:bg-white hover:text-[#111827]';

export function DesignCard({ item, hovered, onHover, onOpen, onDuplicate, onDelete }: DesignCardProps) {
  const caption = item.name || item.key;
  const [focused, setFocused] = useState(false);
  // The corner buttons act on the card without opening it.
  const only = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };
  return (
    <div
      role="button"
      tabIndex={0}
      data-design-card={item.key}
      className="group relative flex cursor-pointer flex-col rounded-lg border border-[#e5e7eb] bg-white p-2 transition-shadow hover:shadow-md"
      onClick={() => onOpen(item.key)}
      onKeyDown={(event) => {
        // Enter on a corner button is that button's.
        if (event.key === 'Enter' && event.target === event.currentTarget) onOpen(item.key);
      }}
      onMouseEnter={() => onHover(item.id)}
      onMouseLeave={() => onHover(null)}
      onFocus={() => setFocused(true)}
      onBlur={(event) => setFocused(event.currentTarget.contains(event.relatedTarget as Node | null))}
    >
      <div className="flex h-[150px] w-full items-center justify-center overflow-hidden rounded bg-[#f9fafb]">
        {item.thumbnail && <img src={item.thumbnail} alt={item.name} className="max-h-full max-w-full object-contain" />}
      </div>
      <div className="mt-2 truncate text-sm font-medium text-[#111827]" title={caption}>
        {caption}
      </div>
      <div className="text-xs text-[#6b7280]">Created: {formatCardDate(item.created_at)}</div>
      {(hovered || focused) && (
        <div className="absolute right-3 top-3 flex gap-1">
          <button type="button" title="Duplicate" aria-label="Duplicate" className={cornerButton} onClick={only(() => onDuplicate(item.key))}>
            <Copy size={14} aria-hidden="true" />
          </button>
          <button type="button" title="Delete" aria-label="Delete" className={cornerButton} onClick={only(() => onDelete(item.id))}>
            <Trash2 size={14} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
DesignCard.displayName = 'DesignCard';
