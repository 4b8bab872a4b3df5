import { defineShape } from '../schema';

export const barcodeSchema = defineShape<'barcode'>({
  type: 'barcode',
  displayName: { singular: 'Barcode', plural: 'Barcodes' },
  capabilities: { hasFill: true, hasStrokeWidth: false, hasFont: true, fixedHeight: false },
  ownDefaults: () => ({
    fontSize: 9,
    text: '123456789',
    format: 'CODE128',
    flat: false,
    displayValue: true,
    textMargin: 0,
    textAlign: 'center',
    strokeWidth: 0,
  }),
  ranges: { textMargin: { min: 0, max: 30 } },
});
