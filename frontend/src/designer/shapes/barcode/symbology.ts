// The module pattern that the encoder makes of a value, for sizing the symbol to its box. Which formats
// exist and which values each accepts is `barcodeFormats`, shared with the panels.

import JsBarcode from 'jsbarcode';
import { isBarcodeFormat } from './barcodeFormats';

/** One part of an encoded symbol; EAN and UPC give their guard patterns as parts of their own. */
interface EncodedPart {
  data: string;
}
type Encoded = EncodedPart | Encoded[];

interface Encoder {
  valid(): boolean;
  encode(): Encoded;
}
type EncoderClass = new (value: string, options: Record<string, unknown>) => Encoder;

const encoderLookup = JsBarcode as unknown as { getModule(name: string): EncoderClass | undefined };

function flatten(encoded: Encoded, parts: string[]): string[] {
  if (Array.isArray(encoded)) for (const part of encoded) flatten(part, parts);
  else parts.push(String(encoded.data ?? ''));
  return parts;
}

/**
 * The symbol's module pattern, "1" a bar module and "0" a space, part by part. Built without options, so
 * no human-readable parts join the pattern. Fails for an unknown format and for an invalid value.
 */
export function encodeBarcode(format: unknown, value: unknown): string[] {
  const Encoder = isBarcodeFormat(format) ? encoderLookup.getModule(format) : undefined;
  if (!Encoder) throw new Error(`Unknown barcode format: ${String(format)}`);
  const encoder = new Encoder(String(value ?? ''), {});
  if (!encoder.valid()) throw new Error(`The value is not valid for ${String(format)}`);
  return flatten(encoder.encode(), []);
}

/** The number of modules of the symbol, at least 1. */
export function barcodeModuleCount(format: unknown, value: unknown): number {
  return Math.max(1, encodeBarcode(format, value).reduce((total, part) => total + part.length, 0));
}
