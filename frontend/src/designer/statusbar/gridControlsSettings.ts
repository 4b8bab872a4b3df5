// The zoom kept across runs under "gridControlsSettings".

import { parseStoredRecord, readStoredText } from '../../kit/storedSettings';
import { DEFAULT_ZOOM, isZoomInRange } from './zoom';

export const GRID_CONTROLS_SETTINGS_KEY = 'gridControlsSettings';

export interface GridControlsSettings {
  canvasScale: number;
}

/**
 * The stored zoom, or null when none is stored. A stored zoom outside the zoom range (0, a negative one,
 * 1e6: the label would vanish or fill the screen) is restored as the default zoom; a text that is not JSON
 * is logged and ignored.
 */
export function loadStoredZoom(): number | null {
  const text = readStoredText(GRID_CONTROLS_SETTINGS_KEY);
  if (text === null) return null;
  const stored = parseStoredRecord(text, 'grid controls settings');
  if (stored === null) return null;
  const { canvasScale } = stored as Partial<GridControlsSettings>;
  if (typeof canvasScale !== 'number' || !Number.isFinite(canvasScale)) return null;
  return isZoomInRange(canvasScale) ? canvasScale : DEFAULT_ZOOM;
}

/** Stores the zoom; a storage that refuses the write only costs the zoom at the next start. */
export function storeZoom(canvasScale: number): void {
  try {
    window.localStorage.setItem(GRID_CONTROLS_SETTINGS_KEY, JSON.stringify({ canvasScale } satisfies GridControlsSettings));
  } catch (error) {
    console.debug('Could not store the zoom:', error);
  }
}
