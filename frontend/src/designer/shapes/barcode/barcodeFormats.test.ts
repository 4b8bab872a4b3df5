import { describe, expect, it } from 'vitest';
import { barcodeExamples, barcodeFormatLabel, barcodeFormats, isValidBarcodeValue } from './barcodeFormats';

describe('barcode validity (the encoder decides)', () => {
  it.each([
    ['CODE128', '123456789', true],
    ['CODE128', '', false],
    ['CODE128', 'é', false],
    ['CODE39', 'abc-12', true],
    ['CODE93', 'abc-12', false],
    ['CODE93', 'ABC-12', true],
    ['EAN13', '123456789012', true],
    ['EAN13', '1234567890128', true],
    ['EAN13', '1234567890127', false],
    ['EAN13', '123456789', false],
    ['EAN8', '1234567', true],
    ['EAN8', '12345671', false],
    ['EAN5', '01234', true],
    ['EAN5', '0123', false],
    ['EAN2', '01', true],
    ['UPC', '01234567890', true],
    ['UPC', '012345678906', false],
    ['ITF14', '1001234500001', true],
    ['ITF14', '10012345000018', false],
    ['ITF', '123456', true],
    ['ITF', '12345', false],
    ['ITF', '', false],
    ['MSI', '12a', false],
    ['pharmacode', '3', true],
    ['pharmacode', '131070', true],
    ['pharmacode', '2', false],
    ['pharmacode', '131071', false],
    ['pharmacode', '12abc', false],
    ['CODE128', 'Ñ', false],
    ['codabar', '1234567890', true],
    ['codabar', 'A123B', true],
    ['codabar', 'A12', false],
  ])('%s accepts %j: %s', (format, value, expected) => {
    expect(isValidBarcodeValue(format, value)).toBe(expected);
  });

  it('accepts every format its own example and refuses names outside the thirteen', () => {
    for (const format of barcodeFormats) expect(isValidBarcodeValue(format, barcodeExamples[format])).toBe(true);
    for (const name of ['QR', 'render', 'options', 'CODE128A', '']) expect(isValidBarcodeValue(name, '123')).toBe(false);
  });

  it('shows a format with its first letter raised', () => {
    expect(barcodeFormats.map(barcodeFormatLabel)).toContain('Pharmacode');
    expect(barcodeFormatLabel('codabar')).toBe('Codabar');
    expect(barcodeFormatLabel('EAN13')).toBe('EAN13');
  });
});
