// The text and number field of the interface kit.

import { useLayoutEffect, useRef, type FocusEvent, type InputHTMLAttributes } from 'react';
import { flushSync } from 'react-dom';
import { ChevronDown, ChevronUp } from 'lucide-react';
import { joinClassNames, mergeClassNames, splitSizeClasses } from './classNames';
import { catchLateKeys, editEndedAt, notePresses } from './lateKeys';
import { followNumberText, type NumberTextFollower } from './numberFieldText';

/** What `onChange` receives: a typed edit's change event, or the step buttons' notification. */
export interface InputChange {
  target: { value: string; name: string };
  /** The text that keys made which arrived once the field had been left (a number field's). */
  late?: boolean;
}

type NumberLike = string | number;

export interface InputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value' | 'min' | 'max' | 'step' | 'defaultValue'> {
  onChange?: (event: InputChange) => void;
  value?: NumberLike;
  min?: NumberLike;
  max?: NumberLike;
  step?: NumberLike;
}

/** A value read as a decimal number: the number written at the start of a text, NaN when there is none. */
function readNumber(value: NumberLike | undefined): number {
  if (value === undefined || value === null) return NaN;
  return typeof value === 'number' ? value : Number.parseFloat(value);
}

/**
 * The value a step button reports, or null when it would leave the limits. An unreadable current value
 * counts as 0, an absent, zero or unreadable step as 1; an absent or unreadable limit does not limit, and
 * a limit of 0 limits like any other.
 */
export function steppedValue(value: NumberLike | undefined, step: NumberLike | undefined, min: NumberLike | undefined, max: NumberLike | undefined, direction: 1 | -1): string | null {
  const current = readNumber(value);
  const stepNumber = readNumber(step);
  const size = Number.isNaN(stepNumber) || stepNumber === 0 ? 1 : stepNumber;
  const candidate = (Number.isNaN(current) ? 0 : current) + direction * size;
  const upper = readNumber(max);
  const lower = readNumber(min);
  if (!Number.isNaN(upper) && candidate > upper) return null;
  if (!Number.isNaN(lower) && candidate < lower) return null;
  return String(candidate);
}

const textFieldClasses =
  'flex h-10 w-full rounded-lg border border-[#e5e7eb] bg-white px-4 py-2 text-base placeholder:text-[#9ca3af] ' +
  'focus:border-[#0a84ff] focus:outline-none focus:ring-2 focus:ring-[#0a84ff] disabled:cursor-not-allowed disabled:opacity-50';

const numberFieldClasses =
  'min-w-0 flex-1 bg-white px-2 text-base outline-none [appearance:textfield] disabled:cursor-not-allowed ' +
  '[&::-webkit-inner-spin-button]:appearance-none [&::-webkit-outer-spin-button]:appearance-none';

// The box clips what lies outside it, so a step button's ring is drawn just inside the button.
const stepButtonClasses =
  'flex flex-1 items-center justify-center text-[#4b5563] hover:text-[#111827] focus-visible:outline-offset-[-2px] ' +
  'disabled:cursor-not-allowed disabled:opacity-50';

/**
 * A single-line field. With onChange the caller holds the value; with a value and no onChange the field
 * shows it read-only (unless readOnly is given); with neither it keeps what is typed. min, max and step
 * never limit typing: only the step buttons of a number field use them.
 */
export function Input({ className, type, onChange, value, min, max, step, readOnly, ...rest }: InputProps) {
  const holding =
    onChange !== undefined
      ? { value: value ?? '', onChange, readOnly }
      : value !== undefined
        ? { defaultValue: value, readOnly: readOnly ?? true }
        : { readOnly };

  if (type !== 'number') {
    return <input type={type} className={mergeClassNames(textFieldClasses, className)} {...rest} {...holding} />;
  }
  return <NumberInput className={className} onChange={onChange} value={value} min={min} max={max} step={step} holding={holding} {...rest} />;
}

interface NumberInputProps extends Omit<InputProps, 'type' | 'readOnly'> {
  holding: { value?: NumberLike; defaultValue?: NumberLike; onChange?: (event: InputChange) => void; readOnly?: boolean };
}

/**
 * The number field. The web engine hands the page one key at a time but lets a press of the pointer
 * through meanwhile: on a busy machine a click at once after typing arrives before the last keys, takes
 * the focus (often the field itself, with the selection it showed) and those keys landed elsewhere, on
 * the page and the editor's keyboard map. They are taken back and typed onto the field's text, which its
 * onChange gets as if typed, also once the field is gone.
 */
function NumberInput({ className, onChange, value, min, max, step, holding, onFocus, onBlur, ...rest }: NumberInputProps) {
  const { width, height, rest: fieldClasses } = splitSizeClasses(className);
  const stepBy = (direction: 1 | -1) => {
    if (!onChange) return;
    const next = steppedValue(value, step, min, max, direction);
    if (next !== null) onChange({ target: { value: next, name: rest.name ?? '' } });
  };
  const field = useRef<HTMLInputElement | null>(null);
  const following = useRef<NumberTextFollower | null>(null);
  const report = useRef({ onChange, name: rest.name ?? '' });
  report.current = { onChange, name: rest.name ?? '' };
  const leave = () => {
    const follower = following.current;
    following.current = null;
    if (!follower) return;
    follower.stop();
    if (!report.current.onChange) return;
    // Drawn at once, so that an action waiting for these keys (lateKeysSettled) reads what they changed.
    catchLateKeys(follower.text(), editEndedAt(), (text) =>
      flushSync(() => report.current.onChange?.({ target: { value: text, name: report.current.name }, late: true })),
    );
  };
  // A click that takes the field away (clearing the selection that the field edits) leaves the focus in
  // it, and the engine reports no loss of focus then: the field is left all the same.
  useLayoutEffect(
    () => () => {
      if (field.current && document.activeElement === field.current) leave();
    },
    [],
  );
  return (
    <div
      className={joinClassNames(
        'flex overflow-hidden rounded-lg border border-[#e5e7eb] has-[:focus]:border-[#0a84ff] has-[:focus]:ring-2 has-[:focus]:ring-[#0a84ff]',
        width || 'w-full',
        height || 'h-10',
      )}
      data-number-input=""
    >
      <input
        ref={field}
        type="number"
        className={joinClassNames(numberFieldClasses, fieldClasses)}
        {...rest}
        {...holding}
        onFocus={(event: FocusEvent<HTMLInputElement>) => {
          notePresses();
          following.current?.stop();
          following.current = followNumberText(event.currentTarget);
          onFocus?.(event);
        }}
        onBlur={(event: FocusEvent<HTMLInputElement>) => {
          leave();
          onBlur?.(event);
        }}
      />
      <div className="flex w-8 flex-col border-l border-[#e5e7eb]">
        <button type="button" aria-label="Increase value" className={stepButtonClasses} disabled={rest.disabled} onClick={() => stepBy(1)}>
          <ChevronUp size={16} aria-hidden="true" />
        </button>
        <button type="button" aria-label="Decrease value" className={stepButtonClasses} disabled={rest.disabled} onClick={() => stepBy(-1)}>
          <ChevronDown size={16} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
Input.displayName = 'Input';
