// A number field that keeps what the user is typing ("-", "2.") while the dialog holds the number that
// the typed text stands for.

import { useState } from 'react';
import { Input } from '../kit';

export interface NumberFieldProps {
  id?: string;
  value: number;
  /** The number a typed text stands for; the text is empty when the field holds no number. */
  toValue: (text: string) => number;
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  disabled?: boolean;
  /** The id of the text that says why the field is disabled. */
  describedBy?: string;
}

export function NumberField({ id, value, toValue, onChange, min, max, step, disabled, describedBy }: NumberFieldProps) {
  const [draft, setDraft] = useState<string | null>(null);
  // The typed text is shown for as long as it reads as the value held (or is empty, which WebKit also
  // reports for a lone "-"); otherwise, as after typing 0 copies or a step button, the value is shown.
  // Once the field is left it shows the value held, the number that will be used: an emptied Copies
  // field reads 1 again, not nothing.
  const shown = draft !== null && (draft === '' || Number.parseFloat(draft) === value) ? draft : String(value);
  return (
    <Input
      type="number"
      id={id}
      className="w-full disabled:text-[#9ca3af]"
      value={shown}
      min={min}
      max={max}
      step={step}
      disabled={disabled}
      aria-describedby={describedBy}
      onChange={(event) => {
        // Keys that arrived once the field was left change the value alone: it shows what will be used.
        setDraft(event.late ? null : event.target.value);
        onChange(toValue(event.target.value));
      }}
      onBlur={() => setDraft(null)}
    />
  );
}
NumberField.displayName = 'NumberField';
