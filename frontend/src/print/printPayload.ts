// The one print request the print dialog sends; the native side rotates, offsets, converts and spools.

import { getLabelSize } from '../designer/labelParameters';
import type { PrintSettings } from './printSettings';

/** The most copies one request may ask for; more is a typing slip, and each copy is a job of its own. */
export const MAX_COPIES = 9999;
export const COPIES_RULE = 'Copies must be a whole number from 1 to 9,999';

/** Why a copy count cannot be printed, or null when it can: a whole number from 1 to 9,999. */
export function copiesProblem(copies: number): string | null {
  return Number.isInteger(copies) && copies >= 1 && copies <= MAX_COPIES ? null : COPIES_RULE;
}

/** Members in the order the native reader lists them. */
export interface ProtocolPrintPayload {
  printerName: string;
  /** PNG data URL of the label at the printer's resolution. */
  imageData: string;
  /** Millimetres. */
  width: number;
  height: number;
  offsetX: number;
  offsetY: number;
  copies: number;
  dpi: number;
  protocol: string;
  rotate90: boolean;
  printDepth: number;
}

export function buildPrintPayload(settings: PrintSettings, imageData: string): ProtocolPrintPayload {
  // The label's own size, with the label's own defaults where the page holds none.
  const label = getLabelSize('mm');
  return {
    printerName: settings.printerName,
    imageData,
    width: label.width,
    height: label.height,
    offsetX: settings.offsetX,
    offsetY: settings.offsetY,
    copies: Math.max(1, settings.copies),
    dpi: settings.dpi,
    protocol: settings.protocol,
    rotate90: settings.rotate90,
    printDepth: settings.printDepth,
  };
}
