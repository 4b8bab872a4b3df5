// The button looks of the library, print and export dialogs.

const base =
  'inline-flex h-10 items-center justify-center gap-2 whitespace-nowrap rounded-lg text-sm font-medium transition-colors ' +
  'focus:outline-none focus:ring-2 focus:ring-[#0a84ff] focus:ring-offset-1 disabled:cursor-not-allowed disabled:opacity-50';
const secondaryLook = 'border border-[#e5e7eb] bg-white text-[rgb(55,65,81)] hover:bg-[#f3f4f6]';

export const primaryButton = `${base} px-4 bg-[#0a84ff] text-white hover:bg-[#0070e0]`;
export const secondaryButton = `${base} px-4 ${secondaryLook}`;
/** A secondary button for tight rows (the library's footer). */
export const compactButton = `${base} shrink-0 px-2.5 ${secondaryLook}`;
export const dangerButton = `${base} px-4 bg-[#dc2626] text-white hover:bg-[#b91c1c]`;
/** A small square button holding one icon. */
export const iconButton =
  'inline-flex h-10 w-10 shrink-0 items-center justify-center rounded-lg border border-[#e5e7eb] bg-white text-[#4b5563] ' +
  'transition-colors hover:bg-[#f3f4f6] disabled:cursor-not-allowed disabled:opacity-50';
