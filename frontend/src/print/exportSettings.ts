// The export dialog's remembered choices and its formats.

import type { DialogFilter } from '../bridge';
import { parseStoredRecord, readStoredText } from '../kit/storedSettings';

export const EXPORT_SETTINGS_KEY = 'exportSettings';
/** The folder each kind of file was last exported to: {"png": "/home/u/labels", ...}. */
export const EXPORT_FOLDERS_KEY = 'exportFolders';

export type ExportFormat = 'png' | 'pdf' | 'json';

export interface ExportSettings {
  format: ExportFormat;
  /** Dots per inch of the picture. */
  dpi: number;
  includeBackground: boolean;
}

export const DEFAULT_EXPORT_SETTINGS: Readonly<ExportSettings> = Object.freeze({ format: 'png', dpi: 203, includeBackground: false });

export interface ExportFormatChoice {
  value: ExportFormat;
  title: string;
  description: string;
  extension: string;
  filter: DialogFilter;
}

export const EXPORT_FORMATS: readonly ExportFormatChoice[] = [
  {
    value: 'png',
    title: 'PNG Image',
    description: 'High quality raster image, perfect for digital use and web display',
    extension: '.png',
    filter: { name: 'PNG Image', extensions: ['png'] },
  },
  {
    value: 'pdf',
    title: 'PDF Document',
    description: 'One page of the label\'s size holding a picture of the label, ready to print or share',
    extension: '.pdf',
    filter: { name: 'PDF Document', extensions: ['pdf'] },
  },
  {
    value: 'json',
    title: 'JSON Data',
    description: 'Json format data, perfect for importing and further editing',
    extension: '.json',
    filter: { name: 'JSON File', extensions: ['json'] },
  },
];

export const EXPORT_DPIS: readonly { value: number; label: string; description: string }[] = [
  { value: 203, label: '203 DPI', description: 'Standard thermal printer' },
  { value: 300, label: '300 DPI', description: 'High quality printing' },
  { value: 600, label: '600 DPI', description: 'Professional quality' },
];

export function formatChoice(format: ExportFormat): ExportFormatChoice {
  return EXPORT_FORMATS.find((choice) => choice.value === format) ?? EXPORT_FORMATS[0];
}

/**
 * The settings a stored text gives, member by member over the defaults: a member that is missing, 0, empty,
 * false or null, or not of the member's kind (a format this dialog does not offer), takes its default.
 */
export function parseExportSettings(text: string | null): ExportSettings {
  const settings: ExportSettings = { ...DEFAULT_EXPORT_SETTINGS };
  if (text === null) return settings;
  const record = parseStoredRecord(text, 'export settings');
  if (record === null) return settings;
  if (EXPORT_FORMATS.some((choice) => choice.value === record.format)) settings.format = record.format as ExportFormat;
  if (typeof record.dpi === 'number' && Number.isFinite(record.dpi) && record.dpi > 0) settings.dpi = record.dpi;
  if (record.includeBackground === true) settings.includeBackground = true;
  return settings;
}

export function readExportSettings(): ExportSettings {
  try {
    return parseExportSettings(localStorage.getItem(EXPORT_SETTINGS_KEY));
  } catch {
    return { ...DEFAULT_EXPORT_SETTINGS };
  }
}

/** Stores the choices of a completed export; a refusal of the storage reaches the caller. */
export function writeExportSettings(settings: ExportSettings): void {
  const { format, dpi, includeBackground } = settings;
  localStorage.setItem(EXPORT_SETTINGS_KEY, JSON.stringify({ format, dpi, includeBackground }));
}

/** The folder the last export of this format went to; null when there was none (or it cannot be read). */
export function readExportFolder(format: ExportFormat): string | null {
  const text = readStoredText(EXPORT_FOLDERS_KEY);
  const record = text === null ? null : parseStoredRecord(text, 'export folders');
  const folder = record?.[format];
  return typeof folder === 'string' && folder.startsWith('/') ? folder : null;
}

/** Remembers where this format was exported to; storage that refuses it only costs the suggestion. */
export function writeExportFolder(format: ExportFormat, folder: string): void {
  try {
    const text = readStoredText(EXPORT_FOLDERS_KEY);
    const record = (text === null ? null : parseStoredRecord(text, 'export folders')) ?? {};
    localStorage.setItem(EXPORT_FOLDERS_KEY, JSON.stringify({ ...record, [format]: folder }));
  } catch {
    // Nothing else depends on it.
  }
}
