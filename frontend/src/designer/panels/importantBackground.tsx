// The style sheet makes every form field white with the important flag, which no class and no plain inline
// style can override; only an important inline declaration does. These give a field its own background.

import { useLayoutEffect, useRef, type ReactNode } from 'react';

function paint(element: HTMLElement, color: string | null): void {
  if (color) element.style.setProperty('background-color', color, 'important');
  else element.style.removeProperty('background-color');
}

/** A ref for a form field of ours; null leaves the sheet's white. */
export function importantBackground(color: string | null) {
  return (element: HTMLElement | null) => {
    if (element) paint(element, color);
  };
}

/** Paints the fields inside a kit component that does not hand out its field. Lays out as its children. */
export function FieldBackground({ color, children }: { color: string | null; children: ReactNode }) {
  const box = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    box.current?.querySelectorAll('input').forEach((input) => paint(input, color));
  });
  return (
    <span ref={box} className="contents">
      {children}
    </span>
  );
}
