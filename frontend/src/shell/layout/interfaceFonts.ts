// The font families offered by the pickers: the interface list of the style sheet first, then the
// families installed on the machine.

import { invokeCommand, isInsideShell } from '../../bridge';
import { defaultFontFamilies, useUiStore } from '../../designer/uiStore';

/**
 * Splits the text of `--font-interface` into family names: quotes dropped, commas and line breaks split.
 * Single quotes go as well as double ones: the style sheet writes the names in single quotes, and the
 * engine hands a custom property's text back as written.
 */
export function parseFontList(text: string): string[] {
  return text
    .trim()
    .replace(/["']/g, '')
    .split(/[,\n\r]/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

/** The interface families as the style sheet computes them; the store's 13 defaults when it gives none. */
export function getInterfaceFonts(root: Element = document.documentElement): string[] {
  try {
    const families = parseFontList(getComputedStyle(root).getPropertyValue('--font-interface'));
    if (families.length > 0) return families;
  } catch {
    // Fall through to the defaults.
  }
  return [...defaultFontFamilies];
}

/** Sets the interface families, then (inside the shell) appends the installed ones. */
export async function loadFontFamilies(store = useUiStore): Promise<void> {
  store.getState().setFontFamilies(getInterfaceFonts());
  if (!isInsideShell()) return;
  try {
    const installed = await invokeCommand<unknown>('list_system_fonts');
    if (Array.isArray(installed) && installed.length > 0) {
      store.getState().appendFontFamilies(installed.filter((name): name is string => typeof name === 'string'));
    } else {
      console.debug('No system fonts reported; keeping the interface families');
    }
  } catch (error) {
    console.debug('Failed to load system fonts:', error);
  }
}
