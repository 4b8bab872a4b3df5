// The zoom kept across runs under "gridControlsSettings".

import { parseStoredRecord, readStoredText } from '../../shell/storedSettings';

export const GRID_CONTROLS_SETTINGS_KEY = 'gridControlsSettings';

export interface GridControlsSettings {
  canvasScale: number;
}

/**
 * The stored zoom, or null when none can be used. A stored zoom is taken as it is, without a range test;
 * a text that is not JSON is logged and ignored.
 */
export function loadStoredZoom(): number | null {
  const text = readStoredText(GRID_CONTROLS_SETTINGS_KEY);
  if (text === null) return null;
  const stored = parseStoredRecord(text, 'grid controls settings');
  if (stored === null) return null;
  const { canvasScale } = stored as Partial<GridControlsSettings>;
  return typeof canvasScale === 'number' && Number.isFinite(canvasScale) ? canvasScale : null;
}

/** Stores the zoom; a storage that refuses the write only costs the zoom at the next start. */
export function storeZoom(canvasScale: number): void {
  try {
    window.localStorage.setItem(GRID_CONTROLS_SETTINGS_KEY, JSON.stringify({ canvasScale } satisfies GridControlsSettings));
  } catch (error) {
    console.debug('Could not store the zoom:', error);
  }
}
