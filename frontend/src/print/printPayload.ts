// The one print request the print dialog sends; the native side rotates, offsets, converts and spools.

import type { PrintSettings } from './printSettings';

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

/** A label side as a number of millimetres; the fallback when the global reads as 0 or no number. */
function labelSide(value: unknown, fallback: number): number {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

export function buildPrintPayload(settings: PrintSettings, imageData: string): ProtocolPrintPayload {
  return {
    printerName: settings.printerName,
    imageData,
    width: labelSide(window.labelWidth, 60),
    height: labelSide(window.labelHeight, 40),
    offsetX: settings.offsetX,
    offsetY: settings.offsetY,
    copies: Math.max(1, settings.copies),
    dpi: settings.dpi,
    protocol: settings.protocol,
    rotate90: settings.rotate90,
    printDepth: settings.printDepth,
  };
}
