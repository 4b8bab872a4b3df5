// The title bar's own window-button drawings: 16 × 16 designs in the text colour, shown at 12 × 12 px.

import type { ReactNode } from 'react';

function WindowIcon({ children }: { children: ReactNode }) {
  return (
    <svg width={12} height={12} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth={1} aria-hidden="true">
      {children}
    </svg>
  );
}

export function MinimizeIcon() {
  return (
    <WindowIcon>
      <line x1={3.5} y1={7.5} x2={12.5} y2={7.5} />
    </WindowIcon>
  );
}

export function MaximizeIcon() {
  return (
    <WindowIcon>
      <rect x={3.5} y={3.5} width={9} height={9} />
    </WindowIcon>
  );
}

export function RestoreIcon() {
  return (
    <WindowIcon>
      <rect x={3.5} y={5.5} width={7} height={7} />
      <path d="M5.5 5.5 V3.5 H12.5 V10.5 H10.5" />
    </WindowIcon>
  );
}
