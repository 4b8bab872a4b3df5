// The drop-down list: a button showing the chosen option and a floating list with pointer, keyboard and
// type-ahead selection. The list is drawn into the page body with fixed coordinates, so no dialog or
// scrolling container clips it.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { createPortal } from 'react-dom';
import { Check, ChevronDown } from 'lucide-react';
import { joinClassNames, splitSizeClasses } from './classNames';
import { useListHoldsKeys } from './keyHolders';
import { placeListBesideButton, type ListPlacement } from './windowFit';
import { findTypeAheadMatch } from './typeAhead';

export interface SelectOption {
  value: string;
  label: string;
  description?: string;
  /** Text style of the label, e.g. a font family shown in its own face. */
  style?: CSSProperties;
  disabled?: boolean;
}

export interface SelectBoxProps {
  options: readonly SelectOption[];
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  className?: string;
  placement?: 'bottom' | 'top';
}

/** How long typed letters are remembered for the type-ahead search. */
export const TYPE_AHEAD_RESET_MS = 500;
const LIST_GAP_PX = 4;
/** The tallest a list grows before it scrolls. */
export const LIST_MAX_HEIGHT_PX = 240;

interface ListPosition extends ListPlacement {
  left: number;
  width: number;
}

export function SelectBox({
  options,
  value,
  onChange,
  placeholder = 'Select an option',
  disabled = false,
  className,
  placement = 'bottom',
}: SelectBoxProps) {
  const [open, setOpen] = useState(false);
  const [highlighted, setHighlighted] = useState(-1);
  const [position, setPosition] = useState<ListPosition | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const typed = useRef({ buffer: '', timer: undefined as number | undefined });

  // An open list has the keys: arrows, Enter and Escape are its own, not the editor's nor its dialog's.
  useListHoldsKeys(open);

  const selected = options.find((option) => option.value === value);
  const { width, height, rest } = splitSizeClasses(className);

  const close = useCallback(() => {
    setOpen(false);
    setHighlighted(-1);
    window.clearTimeout(typed.current.timer);
    typed.current = { buffer: '', timer: undefined };
  }, []);

  const pick = (option: SelectOption | undefined) => {
    if (!option || option.disabled) return;
    onChange(option.value);
    close();
  };

  const place = useCallback(() => {
    const button = buttonRef.current;
    if (!button) return;
    const rect = button.getBoundingClientRect();
    // Once the list is drawn its entries' height is known (borders included); before, it counts as tallest.
    const list = listRef.current;
    const contentHeight = list ? list.scrollHeight + list.offsetHeight - list.clientHeight : LIST_MAX_HEIGHT_PX;
    const side = placeListBesideButton(rect, contentHeight, window.innerHeight, placement, LIST_GAP_PX, LIST_MAX_HEIGHT_PX);
    setPosition({ left: rect.left, width: rect.width, ...side });
  }, [placement]);

  // The list follows its button while open: on every scroll anywhere in the page and on resizes, and it
  // is placed anew when its entries change.
  useLayoutEffect(() => {
    if (!open) return;
    place();
    window.addEventListener('scroll', place, true);
    window.addEventListener('resize', place);
    return () => {
      window.removeEventListener('scroll', place, true);
      window.removeEventListener('resize', place);
    };
  }, [open, place, options.length]);

  // A press outside both the box and its list closes the list.
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (rootRef.current?.contains(target) || listRef.current?.contains(target))) return;
      close();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [close]);

  useEffect(() => () => window.clearTimeout(typed.current.timer), []);

  useEffect(() => {
    if (disabled) close();
  }, [disabled, close]);

  // The latest values for the document key listener, which is installed once per opening.
  const latest = useRef({ options, highlighted, pick, close });
  latest.current = { options, highlighted, pick, close };

  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const { options: list, highlighted: h, pick: choose, close: shut } = latest.current;
      const n = list.length;
      switch (event.key) {
        case 'ArrowDown':
          event.preventDefault();
          if (n > 0) setHighlighted((h + 1 + n) % n);
          return;
        case 'ArrowUp':
          event.preventDefault();
          if (n > 0) setHighlighted((((h - 1) % n) + n) % n);
          return;
        case 'Enter':
          event.preventDefault();
          choose(list[h]);
          return;
        case 'Escape':
          event.preventDefault();
          shut();
          return;
      }
      if (Array.from(event.key).length !== 1 || event.ctrlKey || event.metaKey || event.altKey) return;
      event.preventDefault();
      const state = typed.current;
      window.clearTimeout(state.timer);
      state.buffer += event.key.toLowerCase();
      state.timer = window.setTimeout(() => {
        typed.current.buffer = '';
      }, TYPE_AHEAD_RESET_MS);
      const match = findTypeAheadMatch(list, state.buffer, h);
      if (match) {
        state.buffer = match.buffer;
        setHighlighted(match.index);
      }
    };
    // Before the dialog around the list hears the press, so that Escape closes the list and not the dialog.
    document.addEventListener('keydown', onKeyDown, true);
    return () => document.removeEventListener('keydown', onKeyDown, true);
  }, [open]);

  // Keeps the highlighted entry in view, moving the list by the shortest distance.
  useEffect(() => {
    if (!open || highlighted < 0) return;
    const entry = listRef.current?.children[highlighted] as HTMLElement | undefined;
    if (entry && typeof entry.scrollIntoView === 'function') entry.scrollIntoView({ block: 'nearest', behavior: 'smooth' });
  }, [open, highlighted]);

  const toggle = () => {
    if (disabled) return;
    if (open) close();
    else {
      setHighlighted(-1);
      place();
      setOpen(true);
    }
  };

  const list =
    open &&
    position &&
    createPortal(
      <ul
        ref={listRef}
        role="listbox"
        className="fixed z-[9999] overflow-auto rounded border border-[#e5e7eb] bg-white shadow-lg"
        data-list-side={position?.side}
        style={{ left: position.left, width: position.width, top: position.top, bottom: position.bottom, maxHeight: position.maxHeight }}
      >
        {options.map((option, index) => {
          const isSelected = option.value === value && selected === option;
          const isHighlighted = index === highlighted && !option.disabled;
          return (
            <li
              key={`${index}:${option.value}`}
              role="option"
              aria-selected={isSelected}
              aria-disabled={option.disabled || undefined}
              className={joinClassNames(
                'flex items-center p-2 text-sm',
                option.disabled
                  ? 'cursor-not-allowed text-[#9ca3af] opacity-50'
                  : isSelected
                    ? 'cursor-pointer bg-[#eff6ff] text-[#0a84ff]'
                    : isHighlighted
                      ? 'cursor-pointer bg-[#f3f4f6]'
                      : 'cursor-pointer',
              )}
              data-highlighted={isHighlighted || undefined}
              onMouseEnter={() => setHighlighted(index)}
              onMouseDown={(event) => {
                event.preventDefault();
                event.stopPropagation();
                pick(option);
              }}
            >
              <div className="min-w-0 flex-1">
                <div className={joinClassNames('truncate', isSelected && 'font-medium')} style={option.style}>
                  {option.label}
                </div>
                {option.description && <div className="mt-0.5 text-xs text-[#6b7280]">{option.description}</div>}
              </div>
              {isSelected && <Check size={16} className="ml-2 shrink-0 text-[#0a84ff]" aria-hidden="true" />}
            </li>
          );
        })}
      </ul>,
      document.body,
    );

  return (
    <div ref={rootRef} className={joinClassNames('relative', width, rest)}>
      <button
        ref={buttonRef}
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        disabled={disabled}
        onClick={toggle}
        // Tab, or anything else that puts the focus on another control, leaves the list behind: it closes.
        // A press in the list itself moves the focus nowhere and keeps it open.
        onBlur={(event) => open && event.relatedTarget !== null && close()}
        onKeyUp={(event) => {
          // While the list is open the space bar types; it must not also press the button.
          if (open && event.key === ' ') event.preventDefault();
        }}
        className={joinClassNames(
          'flex w-full items-center justify-between rounded border border-[#e5e7eb] bg-white px-2 py-1 text-left text-base',
          'focus:border-[#0a84ff] focus:outline-none focus:ring-2 focus:ring-[#0a84ff] disabled:cursor-not-allowed disabled:opacity-50',
          open && 'border-[#0a84ff] ring-2 ring-[#0a84ff]',
          height || 'h-10',
        )}
      >
        <span className="min-w-0 flex-1">
          {selected ? (
            <>
              <span className="block truncate font-medium" style={selected.style}>
                {selected.label}
              </span>
              {selected.description && <span className="block truncate text-xs text-[#6b7280]">{selected.description}</span>}
            </>
          ) : (
            <span className="block truncate text-[#6b7280]">{placeholder}</span>
          )}
        </span>
        <ChevronDown
          size={16}
          aria-hidden="true"
          className={joinClassNames('ml-2 shrink-0 text-[#9ca3af] transition-transform', open && 'rotate-180')}
        />
      </button>
      {list}
    </div>
  );
}
SelectBox.displayName = 'SelectBox';
