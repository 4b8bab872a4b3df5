// The image processor's five settings, kept in local storage as JSON text. A text that does not parse
// counts as absent; a field that is missing or of the wrong kind takes its default.

import { parseStoredRecord, readStoredText } from '../../kit/storedSettings';

export const IMAGE_PROCESSOR_SETTINGS_KEY = 'imageProcessorSettings';

export interface ImageProcessorSettings {
  /** Luminance from which a pixel counts as white, 0 to 255. */
  threshold: number;
  invertColor: boolean;
  /** The new image shape has no background (else a white one). */
  makeWhiteTransparent: boolean;
  smoothEdges: boolean;
  removeWhitespace: boolean;
}

/** 255 x 0.75, rounded. */
export const DEFAULT_THRESHOLD = 191;
/** 5 % of 255: one press of a threshold button. */
export const THRESHOLD_STEP = 12.75;

export function defaultImageProcessorSettings(): ImageProcessorSettings {
  return {
    threshold: DEFAULT_THRESHOLD,
    invertColor: false,
    makeWhiteTransparent: true,
    smoothEdges: false,
    removeWhitespace: true,
  };
}

export function clampThreshold(value: number): number {
  return Math.min(255, Math.max(0, value));
}

/** The threshold as the dialog shows it: a whole per cent of 255. */
export function thresholdPercent(threshold: number): string {
  return `${Math.round((threshold / 255) * 100)}%`;
}

function storage(): Storage | null {
  try {
    return window.localStorage ?? null;
  } catch {
    return null;
  }
}

const flag = (value: unknown, fallback: boolean) => (typeof value === 'boolean' ? value : fallback);

/** A stored threshold is taken when it is a finite number from 0 (every pixel white) to 255. */
export function isStoredThreshold(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 && value <= 255;
}

/** The settings as stored, over the defaults; a threshold outside 0 to 255 reads as the default. */
export function loadImageProcessorSettings(): ImageProcessorSettings {
  const settings = defaultImageProcessorSettings();
  const text = readStoredText(IMAGE_PROCESSOR_SETTINGS_KEY);
  if (text === null) return settings;
  const stored = parseStoredRecord(text, 'image processor settings');
  if (stored === null) return settings;
  if (isStoredThreshold(stored.threshold)) settings.threshold = stored.threshold;
  settings.invertColor = flag(stored.invertColor, settings.invertColor);
  settings.makeWhiteTransparent = flag(stored.makeWhiteTransparent, settings.makeWhiteTransparent);
  settings.smoothEdges = flag(stored.smoothEdges, settings.smoothEdges);
  settings.removeWhitespace = flag(stored.removeWhitespace, settings.removeWhitespace);
  return settings;
}

/** Stores the settings; a storage failure is ignored (the settings then last until the application ends). */
export function saveImageProcessorSettings(settings: ImageProcessorSettings): void {
  try {
    storage()?.setItem(
      IMAGE_PROCESSOR_SETTINGS_KEY,
      JSON.stringify({
        threshold: settings.threshold,
        invertColor: settings.invertColor,
        makeWhiteTransparent: settings.makeWhiteTransparent,
        smoothEdges: settings.smoothEdges,
        removeWhitespace: settings.removeWhitespace,
      }),
    );
  } catch {
    // Full or unavailable storage: the settings stay as they are for this run.
  }
}
