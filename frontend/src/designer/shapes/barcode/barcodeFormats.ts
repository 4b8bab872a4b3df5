// The thirteen barcode symbologies a barcode shape can take, with the encoder's own validity test, the rule
// text and an example that the panels show for each. The barcode renderer and the panels share this table,
// so what the panels accept is exactly what the renderer can draw.

import JsBarcode from 'jsbarcode';

export const barcodeFormats = [
  'CODE39',
  'CODE93',
  'CODE128',
  'EAN13',
  'EAN8',
  'EAN5',
  'EAN2',
  'UPC',
  'ITF14',
  'ITF',
  'MSI',
  'pharmacode',
  'codabar',
] as const;

export type BarcodeFormat = (typeof barcodeFormats)[number];

const code39Rule = 'The format accepts uppercase letters (A-Z), digits (0-9), and limited special characters (- . $ / + %).';

export const barcodeRuleTexts: Readonly<Record<BarcodeFormat, string>> = {
  CODE39: code39Rule,
  CODE93: code39Rule,
  CODE128: 'The format accepts any ASCII characters.',
  EAN13: 'The format requires 12 or 13 digits. The 13th digit is a checksum.',
  EAN8: 'The format requires 7 or 8 digits. The 8th digit is a checksum.',
  EAN5: 'The format requires 5 digits.',
  EAN2: 'The format requires 2 digits.',
  UPC: 'The format requires 11 or 12 digits. The 12th digit is a checksum.',
  ITF14: 'The format requires 13 or 14 digits.',
  ITF: 'The format requires a even number of digits.',
  MSI: 'The format accepts digits (0-9) only.',
  pharmacode: 'The format accepts digits (0-9). The value must be between 3 and 131070.',
  codabar: 'The format accepts digits (0-9) and limited special characters (- $ : / + .).',
};

export const barcodeExamples: Readonly<Record<BarcodeFormat, string>> = {
  CODE39: 'ABC-123456',
  CODE93: 'ABC-123456',
  CODE128: 'ABC-123456',
  EAN13: '1234567890128',
  EAN8: '12345670',
  EAN5: '01234',
  EAN2: '01',
  UPC: '012345678905',
  ITF14: '10012345000017',
  ITF: '123456',
  MSI: '1234567890',
  pharmacode: '1234',
  codabar: '1234567890',
};

const known: ReadonlySet<string> = new Set(barcodeFormats);

export function isBarcodeFormat(format: unknown): format is BarcodeFormat {
  return typeof format === 'string' && known.has(format);
}

/** The format as the user sees it: its first letter in upper case (Pharmacode, Codabar). */
export function barcodeFormatLabel(format: string): string {
  return format.charAt(0).toUpperCase() + format.slice(1);
}

/**
 * Values that the encoder takes but cannot encode as typed. Pharmacode reads only the number at the start
 * ("12abc" would print 12). CODE128's set is ASCII; the encoder also takes the codes 200 to 211, which it
 * uses for its own shift, function and start symbols, so a typed "È" or "Ñ" would print a control symbol
 * instead of the letter.
 */
const typedValueRules: Partial<Record<BarcodeFormat, RegExp>> = {
  pharmacode: /^[0-9]+$/,
  CODE128: /^[\x00-\x7f]+$/,
};

/** Whether the value as typed is one the format's symbol can carry, beyond what the encoder checks. */
export function meetsTypedValueRule(format: BarcodeFormat, value: string): boolean {
  return typedValueRules[format]?.test(value) ?? true;
}

/**
 * The encoder's verdict on a value for a format, given no options of ours, after the typed-value rules above. A format outside the thirteen
 * has no encoder here and is refused; only the thirteen names reach the encoder, whose lookup would
 * otherwise also find its own method names.
 */
export function isValidBarcodeValue(format: unknown, value: unknown): boolean {
  if (!isBarcodeFormat(format)) return false;
  if (!meetsTypedValueRule(format, String(value ?? ''))) return false;
  let valid = false;
  try {
    // A plain object as the target makes the encoder report its encodings without drawing anything.
    JsBarcode({}, String(value ?? ''), { format, valid: (ok: boolean) => { valid = ok; } });
  } catch {
    return false;
  }
  return valid;
}
