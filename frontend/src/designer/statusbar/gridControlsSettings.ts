// The zoom kept across runs under "gridControlsSettings".

export const GRID_CONTROLS_SETTINGS_KEY = 'gridControlsSettings';

export interface GridControlsSettings {
  canvasScale: number;
}

/**
 * The stored zoom, or null when none can be used. A stored zoom is taken as it is, without a range test;
 * a text that is not JSON is logged and ignored.
 */
export function loadStoredZoom(): number | null {
  let text: string | null;
  try {
    text = window.localStorage.getItem(GRID_CONTROLS_SETTINGS_KEY);
  } catch {
    return null;
  }
  if (text === null) return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error('Failed to parse saved grid controls settings:', error);
    return null;
  }
  if (typeof parsed !== 'object' || parsed === null) return null;
  const { canvasScale } = parsed as Partial<GridControlsSettings>;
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
