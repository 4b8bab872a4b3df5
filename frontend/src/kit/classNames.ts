// Class-name helpers shared by the interface kit.

/** Joins class lists with single blanks, dropping empty and absent parts. */
export function joinClassNames(...parts: Array<string | false | null | undefined>): string {
  return parts
    .filter((part): part is string => typeof part === 'string')
    .map((part) => part.trim())
    .filter((part) => part !== '')
    .join(' ');
}

function tokens(className: string | undefined): string[] {
  return (className ?? '').split(/\s+/).filter((token) => token !== '');
}

const isWidthClass = (token: string) => token.startsWith('w-') || token.startsWith('!w-');
const isHeightClass = (token: string) => token.startsWith('h-') || token.startsWith('!h-');

export interface SizeClasses {
  width: string;
  height: string;
  rest: string;
}

/**
 * Splits a caller's classes into its width classes ("w-…", "!w-…"), its height classes ("h-…", "!h-…") and
 * everything else, so that a composite control can size its outer box and style its inner field.
 */
export function splitSizeClasses(className: string | undefined): SizeClasses {
  const width: string[] = [];
  const height: string[] = [];
  const rest: string[] = [];
  for (const token of tokens(className)) {
    if (isWidthClass(token)) width.push(token);
    else if (isHeightClass(token)) height.push(token);
    else rest.push(token);
  }
  return { width: width.join(' '), height: height.join(' '), rest: rest.join(' ') };
}

// Families of utilities whose members set the same property. Two classes of one family on one element
// are decided by the order of the generated rules, not by the order in the class list, so a caller's
// class must replace the component's own instead of being added beside it.
const families: Array<(token: string) => boolean> = [
  isWidthClass,
  isHeightClass,
  (token) => /^!?px-/.test(token),
  (token) => /^!?py-/.test(token),
  (token) => /^!?text-(xs|sm|base|lg|xl|\dxl|\[\d+(\.\d+)?(px|rem|em)\])$/.test(token),
  (token) => /^!?rounded(-(none|sm|md|lg|xl|\dxl|full|\[.+\]))?$/.test(token),
];

/**
 * The component's own classes followed by the caller's, where an own class that the caller overrides
 * with a class of the same family (width, height, horizontal or vertical padding, text size, corner
 * radius) is left out.
 */
export function mergeClassNames(own: string, caller: string | undefined): string {
  const callerTokens = tokens(caller);
  const kept = tokens(own).filter(
    (token) => !families.some((family) => family(token) && callerTokens.some((other) => family(other))),
  );
  return joinClassNames(kept.join(' '), callerTokens.join(' '));
}
