// A number field that keeps what the user types while it has the focus. The shown value comes from the
// store, rounded; writing back on every keystroke would otherwise replace a half-typed "1." or a field
// emptied to type anew with the stored value.

import { useState } from 'react';
import { Input, type InputProps } from '../../kit/Input';

export interface NumberFieldProps extends Omit<InputProps, 'value' | 'onChange' | 'type'> {
  /** The stored value as shown. */
  value: string;
  /** Every edit, typed or stepped, with the field's text. */
  onEdit: (text: string) => void;
}

export function NumberField({ value, onEdit, onFocus, onBlur, ...rest }: NumberFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const [focused, setFocused] = useState(false);
  return (
    <Input
      {...rest}
      type="number"
      value={focused && draft !== null ? draft : value}
      onFocus={(event) => {
        setFocused(true);
        setDraft(null);
        onFocus?.(event);
      }}
      onBlur={(event) => {
        setFocused(false);
        setDraft(null);
        onBlur?.(event);
      }}
      onChange={(event) => {
        if (focused && !event.late) setDraft(event.target.value);
        onEdit(event.target.value);
      }}
    />
  );
}

/** A typed number; an emptied field counts as 0, text that is no number as nothing. */
export function typedNumberOrZero(text: string): number | null {
  if (text.trim() === '') return 0;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

/** A typed number; an emptied field or text that is no number as nothing. */
export function typedNumber(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}
