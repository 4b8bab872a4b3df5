// The print dialog's remembered choices and the options it offers.


import { parseStoredRecord, readStoredText } from '../kit/storedSettings';
import type { SelectOption } from '../kit';

export const PRINT_SETTINGS_KEY = 'printSettings';

/** The system print path, on every platform; only its label names the platform. */
export const SYSTEM_PRINTING = 'windows_printing';

/** Members in the order they are stored. */
export interface PrintSettings {
  printerName: string;
  protocol: string;
  dpi: number;
  copies: number;
  /** Millimetres, any sign. */
  offsetX: number;
  offsetY: number;
  rotate90: boolean;
  /** 7, 12 or 15. */
  printDepth: number;
}

export const DEFAULT_PRINT_SETTINGS: Readonly<PrintSettings> = Object.freeze({
  printerName: '',
  protocol: SYSTEM_PRINTING,
  dpi: 203,
  copies: 1,
  offsetX: 0,
  offsetY: 0,
  rotate90: false,
  printDepth: 12,
});

/**
 * The settings a stored text gives, member by member over the defaults: a member that is missing, 0, empty,
 * false or null, or of another type than the member's, takes its default. A text that does not parse gives
 * the defaults (and the diagnostic).
 */
export function parsePrintSettings(text: string | null): PrintSettings {
  const settings = { ...DEFAULT_PRINT_SETTINGS };
  if (text === null) return settings;
  const stored = parseStoredRecord(text, 'print settings');
  if (stored === null) return settings;
  const text_ = (name: 'printerName' | 'protocol') => {
    const value = stored[name];
    if (typeof value === 'string' && value !== '') settings[name] = value;
  };
  const number_ = (name: 'dpi' | 'copies' | 'offsetX' | 'offsetY' | 'printDepth') => {
    const value = stored[name];
    if (typeof value === 'number' && Number.isFinite(value) && value !== 0) settings[name] = value;
  };
  text_('printerName');
  text_('protocol');
  number_('dpi');
  number_('copies');
  number_('offsetX');
  number_('offsetY');
  if (stored.rotate90 === true) settings.rotate90 = true;
  number_('printDepth');
  return settings;
}

/** The stored record, its members in table order. */
export function printSettingsText(settings: PrintSettings): string {
  const { printerName, protocol, dpi, copies, offsetX, offsetY, rotate90, printDepth } = settings;
  return JSON.stringify({ printerName, protocol, dpi, copies, offsetX, offsetY, rotate90, printDepth });
}

/** Reads the stored record; storage that refuses to be read gives the defaults. */
export function readPrintSettings(): PrintSettings {
  // Storage that refuses to be read leaves the choices to last until the front end closes.
  return parsePrintSettings(readStoredText(PRINT_SETTINGS_KEY));
}

export function writePrintSettings(settings: PrintSettings): void {
  try {
    localStorage.setItem(PRINT_SETTINGS_KEY, printSettingsText(settings));
  } catch {
    // Storage that refuses the record only costs remembering the choices.
  }
}

/**
 * The label of the system print path: it names the platform the user agent reports, Linux (through CUPS)
 * included, where the same path prints.
 */
export function systemPrintingLabel(userAgent: string): string {
  const agent = userAgent.toLowerCase();
  if (agent.includes('mac')) return 'macOS Printing';
  if (agent.includes('linux')) return 'Linux Printing (CUPS)';
  return 'Windows Printing (GDI)';
}

export function protocolOptions(userAgent: string): SelectOption[] {
  return [
    { value: SYSTEM_PRINTING, label: systemPrintingLabel(userAgent) },
    { value: 'TSPL', label: 'TSPL Protocol' },
    { value: 'ZPL', label: 'ZPL Protocol' },
    { value: 'EPL', label: 'EPL Protocol' },
    { value: 'CPCL', label: 'CPCL Protocol' },
  ];
}

export const STANDARD_DPIS: readonly number[] = [203, 300, 600];

/**
 * The resolutions the queue reports, or 203, 300 and 600 where it reports none; with a detected resolution
 * above 0 added, ascending.
 */
export function dpiOptions(detected: number | null, queueResolutions: readonly number[] = []): SelectOption[] {
  const values = queueResolutions.length > 0 ? [...queueResolutions] : [...STANDARD_DPIS];
  if (detected !== null && detected > 0 && !values.includes(detected)) values.push(detected);
  return values.sort((a, b) => a - b).map((dpi) => ({ value: String(dpi), label: String(dpi) }));
}

export const PRINT_DEPTH_OPTIONS: readonly SelectOption[] = [
  { value: '7', label: 'Low' },
  { value: '12', label: 'Medium' },
  { value: '15', label: 'High' },
];
