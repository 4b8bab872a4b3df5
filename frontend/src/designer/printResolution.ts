// The resolution the print dialog prints at, which the canvas draws barcodes for: what the canvas shows
// of a barcode is what that printer prints. The print dialog sets it from its stored choice.

import { create } from 'zustand';

/** The commonest thermal printer's resolution, the print dialog's own default. */
export const DEFAULT_PRINT_DPI = 203;

export const usePrintResolution = create<{ dpi: number }>(() => ({ dpi: DEFAULT_PRINT_DPI }));

/** Takes the print dialog's resolution; anything that is not a resolution leaves the one held. */
export function setPrintResolution(dpi: number): void {
  if (Number.isFinite(dpi) && dpi > 0 && usePrintResolution.getState().dpi !== dpi) usePrintResolution.setState({ dpi });
}
