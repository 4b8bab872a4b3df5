// The two control builders every property panel shares. Each control writes its fields to every selected
// shape in one recorded `updateShapes` call, so one edit is one undo step.

import type { ReactNode } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { joinClassNames } from '../../kit/classNames';
import type { ShapeUpdate } from '../designStore';
import type { ShapeChanges } from '../shapes/types';

export type UpdateShapes = (updates: readonly ShapeUpdate[]) => void;

export interface PanelControlsInput {
  selectedShapes: readonly string[];
  updateShapes: UpdateShapes;
}

/** One recorded update that gives every selected shape the same fields. */
export function updateAll(selectedShapes: readonly string[], updateShapes: UpdateShapes, props: ShapeChanges): void {
  if (selectedShapes.length === 0) return;
  updateShapes(selectedShapes.map((id) => ({ id, props })));
}

export interface PanelControls {
  createSlider(
    label: string,
    value: number,
    unit: string,
    min: number,
    max: number,
    step: number,
    buttonStep: number,
    toProps: (value: number) => ShapeChanges,
    clamp?: boolean,
  ): ReactNode;
  createSelectButton(content: ReactNode, title: string, active: boolean, toProps: () => ShapeChanges): ReactNode;
}

function decimalsOf(n: number): number {
  const text = String(n);
  const dot = text.indexOf('.');
  return dot < 0 ? 0 : text.length - dot - 1;
}

/**
 * A step from the shown value, rid of the binary fractions that tenths leave behind (1.2 − 0.1 is
 * 1.0999999999999999), so the stored number is the one the user sees.
 */
function stepped(value: number, delta: number, step: number): number {
  const decimals = Math.max(decimalsOf(value), decimalsOf(delta), decimalsOf(step));
  return Number((value + delta).toFixed(Math.min(decimals, 10)));
}

export const selectButtonClasses = (active: boolean) =>
  joinClassNames(
    'flex flex-1 items-center justify-center rounded border p-2 text-sm transition-colors',
    active ? 'border-blue-500 bg-blue-50 text-blue-700' : 'border-gray-200 bg-white text-gray-700 hover:bg-gray-100',
  );

export function createPanelControls({ selectedShapes, updateShapes }: PanelControlsInput): PanelControls {
  const write = (props: ShapeChanges) => updateAll(selectedShapes, updateShapes, props);

  const createSlider: PanelControls['createSlider'] = (label, value, unit, min, max, step, buttonStep, toProps, clamp = true) => {
    const decrease = () => {
      const next = stepped(value, -buttonStep, step);
      write(toProps(clamp ? Math.max(min, next) : next));
    };
    const increase = () => {
      const next = stepped(value, buttonStep, step);
      write(toProps(clamp ? Math.min(max, next) : next));
    };
    return (
      <div key={label} className="flex flex-col gap-1" data-slider={label}>
        <div className="flex items-center justify-between text-sm">
          <span className="text-gray-500">{label}</span>
          <span className="text-gray-900" data-slider-value="">
            {value}
            {unit}
          </span>
        </div>
        <div className="flex items-center gap-2">
          <button type="button" title={`Decrease ${label}`} className="rounded p-0.5 text-gray-500 hover:bg-gray-100 hover:text-gray-900" onClick={decrease}>
            <ChevronLeft size={16} aria-hidden="true" />
          </button>
          <input
            type="range"
            aria-label={label}
            className="min-w-0 flex-1 accent-blue-500"
            min={min}
            max={max}
            step={step}
            value={value}
            onChange={(event) => {
              const next = Number(event.target.value);
              if (Number.isFinite(next)) write(toProps(next));
            }}
          />
          <button type="button" title={`Increase ${label}`} className="rounded p-0.5 text-gray-500 hover:bg-gray-100 hover:text-gray-900" onClick={increase}>
            <ChevronRight size={16} aria-hidden="true" />
          </button>
        </div>
      </div>
    );
  };

  function createSelectButton(content: ReactNode, title: string, active: boolean, toProps: () => ShapeChanges): ReactNode {
    return (
      <button
        key={title || String(content)}
        type="button"
        title={title || undefined}
        aria-pressed={active}
        className={selectButtonClasses(active)}
        onClick={() => write(toProps())}
      >
        {content}
      </button>
    );
  }

  return { createSlider, createSelectButton };
}

/** A row of select buttons sharing its width equally. */
export function ButtonRow({ children }: { children: ReactNode }) {
  return <div className="flex gap-2">{children}</div>;
}

/** A small grey caption over a group of controls. */
export function Caption({ children }: { children: ReactNode }) {
  return <div className="mb-1 text-sm text-gray-500">{children}</div>;
}

/** A labelled check box. */
export function CheckField({ label, checked, onChange }: { label: string; checked: boolean; onChange: (checked: boolean) => void }) {
  return (
    <label className="flex cursor-pointer items-center gap-2 text-sm text-gray-700">
      <input type="checkbox" className="h-4 w-4 accent-blue-500" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  );
}
