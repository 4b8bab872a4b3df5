// The module pattern that the encoder makes of a value, for sizing the symbol to its box and for drawing
// its bars. Which formats exist and which values each accepts is `barcodeFormats`, shared with the panels.

import JsBarcode from 'jsbarcode';
import { isBarcodeFormat, meetsTypedValueRule, type BarcodeFormat } from './barcodeFormats';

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

function knownFormat(format: unknown, value: string): BarcodeFormat {
  if (!isBarcodeFormat(format)) throw new Error(`Unknown barcode format: ${String(format)}`);
  if (!meetsTypedValueRule(format, value)) throw new Error(`The value is not valid for ${format}`);
  return format;
}

/**
 * The symbol's module pattern, "1" a bar module and "0" a space, part by part. Built without options, so
 * no human-readable parts join the pattern. Fails for an unknown format and for an invalid value.
 */
export function encodeBarcode(format: unknown, value: unknown): string[] {
  const text = String(value ?? '');
  const Encoder = encoderLookup.getModule(knownFormat(format, text));
  if (!Encoder) throw new Error(`Unknown barcode format: ${String(format)}`);
  const encoder = new Encoder(text, {});
  if (!encoder.valid()) throw new Error(`The value is not valid for ${String(format)}`);
  return flatten(encoder.encode(), []);
}

/** The number of modules of the symbol, at least 1. */
export function barcodeModuleCount(format: unknown, value: unknown): number {
  return Math.max(1, encodeBarcode(format, value).reduce((total, part) => total + part.length, 0));
}

/** The encoder's options that shape a symbol's parts: module width, bar height, font and value line. */
export interface SymbolOptions {
  flat: boolean;
  /** Module width. */
  width: number;
  /** Bar height. */
  height: number;
  margin: number;
  displayValue: boolean;
  font: string;
  fontSize: number;
  fontOptions: string;
  textMargin: number;
  textAlign: string;
}

/** One part of a symbol as it is drawn, with the options that hold for it (guard bars are taller, EAN digits smaller). */
export interface SymbolPart {
  data: string;
  /** The value's characters written under this part; empty for guard patterns. */
  text: string;
  options: SymbolOptions & { marginTop: number; marginBottom: number; marginLeft: number; marginRight: number };
}

/**
 * The symbol in the parts that the encoder draws for these options, with the value's parts (the leading
 * digit of a guarded EAN-13 and UPC-A) and every part's options merged in. Fails like `encodeBarcode`.
 */
export function symbolParts(format: unknown, value: unknown, options: SymbolOptions): SymbolPart[] {
  const text = String(value ?? '');
  const known = knownFormat(format, text);
  // A plain object as the target makes the encoder hand over its parts without drawing anything.
  const target: { encodings?: SymbolPart[] } = {};
  let valid = true;
  JsBarcode(target, text, { ...options, format: known, valid: (ok: boolean) => (valid = ok) });
  if (!valid || !target.encodings) throw new Error(`The value is not valid for ${known}`);
  return target.encodings.map((part) => ({ ...part, data: String(part.data ?? ''), text: String(part.text ?? '') }));
}
