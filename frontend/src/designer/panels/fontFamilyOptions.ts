import { useUiStore } from '../uiStore';

/**
 * The font families of the interface store, each drawn in its own face. Read when a picker is drawn, not
 * subscribed to: the list is filled once at start.
 */
export function fontFamilySelectOptions() {
  return useUiStore.getState().fontFamilies.map((family) => ({ value: family, label: family, style: { fontFamily: family } }));
}
