// Fields whose every key would otherwise write the design: the field keeps what is typed, and the design
// gets the latest text at the next animation frame, and at once when the field is left. A write redraws
// the selection and every panel that shows it (a QR code is encoded anew), which costs more than the time
// between two keys on a busy machine; keys are then held back, and a click that overtakes them ends the
// edit without them.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Input, type InputProps } from '../../kit/Input';
import { latestWrites } from '../drawing/nextFrame';
import { catchLateKeys, editEndedAt, fieldText, notePresses } from '../../kit/lateKeys';

export type FrameWrites = ReturnType<typeof latestWrites>;

/** Writes made at the next frame, the latest per field; whatever is still waiting is made on unmount. */
export function useFrameWrites(): FrameWrites {
  const writes = useMemo(() => latestWrites(), []);
  useEffect(() => () => writes.flush(), [writes]);
  return writes;
}

export interface DraftInputProps extends Omit<InputProps, 'value' | 'onChange'> {
  /** The stored value as shown. */
  value: string;
  /** Every typed edit, with the field's text. */
  onEdit: (text: string) => void;
  /** The field is left (loss of focus, Enter): what it waits to write must be written now. */
  onLeave: () => void;
  /**
   * Keys typed into the field before the click that took its focus away, which reached the page after it:
   * the field's text with them, to be written where the field's earlier keys were.
   */
  onLateEdit?: (text: string) => void;
}

/**
 * A text field that shows what the user typed until the stored value catches up with it; a stored value
 * that changes to anything else (a pick from a list, an undo) replaces the typed text.
 */
export function DraftInput({ value, onEdit, onLeave, onLateEdit, onFocus, onBlur, onKeyDown, ...rest }: DraftInputProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const focused = useRef<HTMLInputElement | null>(null);
  const left = useRef({ onLeave, onLateEdit });
  left.current = { onLeave, onLateEdit };
  const leave = (field: HTMLInputElement) => {
    focused.current = null;
    left.current.onLeave();
    const late = left.current.onLateEdit;
    if (late) catchLateKeys(fieldText(field, false), editEndedAt(), late);
  };
  // A click that clears the selection takes the field away with the focus still in it, and the engine
  // reports no loss of focus then: the field is left all the same. (Still in the page at this point.)
  useLayoutEffect(
    () => () => {
      const field = focused.current;
      if (field && document.activeElement === field) leave(field);
    },
    [],
  );
  const [seen, setSeen] = useState(value);
  if (seen !== value) {
    setSeen(value);
    if (draft !== null && draft !== value) setDraft(null);
  }
  return (
    <Input
      {...rest}
      value={draft ?? value}
      onChange={(event) => {
        setDraft(event.target.value);
        onEdit(event.target.value);
      }}
      onFocus={(event) => {
        notePresses();
        focused.current = event.target;
        onFocus?.(event);
      }}
      onBlur={(event) => {
        leave(event.target);
        setDraft(null);
        onBlur?.(event);
      }}
      onKeyDown={(event) => {
        if (event.key === 'Enter') onLeave();
        onKeyDown?.(event);
      }}
    />
  );
}
