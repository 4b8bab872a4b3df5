import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_PRINT_SETTINGS, dpiOptions, parsePrintSettings, printSettingsText, protocolOptions } from './printSettings';
import { buildPrintPayload, copiesProblem } from './printPayload';
import { setLabelGlobals } from '../library/dialogTesting';

afterEach(() => vi.restoreAllMocks());

describe('the stored print settings', () => {
  it.each([
    ['nothing stored', null, {}],
    ['a full record', JSON.stringify({ printerName: 'Zebra', protocol: 'ZPL', dpi: 300, copies: 3, offsetX: -1.5, offsetY: 2, rotate90: true, printDepth: 15 }),
      { printerName: 'Zebra', protocol: 'ZPL', dpi: 300, copies: 3, offsetX: -1.5, offsetY: 2, rotate90: true, printDepth: 15 }],
    ['zeros, empty texts, false and null', JSON.stringify({ printerName: '', protocol: null, dpi: 0, copies: 0, offsetX: 0, rotate90: false, printDepth: null }), {}],
    ['members of another type', JSON.stringify({ printerName: 7, dpi: '300', copies: true, rotate90: 'yes' }), {}],
    ['a record that is no object', '[1,2]', {}],
  ])('%s', (_, text, expected) => {
    expect(parsePrintSettings(text)).toEqual({ ...DEFAULT_PRINT_SETTINGS, ...expected });
  });

  it('a text that does not parse gives the defaults with the diagnostic', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(parsePrintSettings('{oops')).toEqual(DEFAULT_PRINT_SETTINGS);
    expect(error).toHaveBeenCalledWith('Failed to parse saved print settings:', expect.any(SyntaxError));
  });

  it('is written with its members in their order', () => {
    expect(printSettingsText({ ...DEFAULT_PRINT_SETTINGS, printDepth: 7, printerName: 'P' })).toBe(
      '{"printerName":"P","protocol":"windows_printing","dpi":203,"copies":1,"offsetX":0,"offsetY":0,"rotate90":false,"printDepth":7}',
    );
  });
});

describe('the options', () => {
  it.each([
    [null, [], ['203', '300', '600']],
    [406, [], ['203', '300', '406', '600']],
    [150, [], ['150', '203', '300', '600']],
    [300, [], ['203', '300', '600']],
    [0, [], ['203', '300', '600']],
    // The queue's own, in place of the usual three.
    [null, [203], ['203']],
    [null, [300, 600], ['300', '600']],
    [406, [203, 300], ['203', '300', '406']],
  ])('resolutions with the detected %s and the queue reporting %j', (detected, queue, values) => {
    expect(dpiOptions(detected, queue).map((o) => [o.value, o.label])).toEqual(values.map((v) => [v, v]));
  });

  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', 'macOS Printing'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/605.1.15', 'Windows Printing (GDI)'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Linux Printing (CUPS)'],
  ])('the system printing path is named after the user agent %s', (agent, label) => {
    expect(protocolOptions(agent).map((o) => [o.value, o.label])).toEqual([
      ['windows_printing', label],
      ['TSPL', 'TSPL Protocol'],
      ['ZPL', 'ZPL Protocol'],
      ['EPL', 'EPL Protocol'],
      ['CPCL', 'CPCL Protocol'],
    ]);
  });
});

describe('the print request', () => {
  it.each([
    ['the label size', { labelWidth: 50.5, labelHeight: 25 }, [50.5, 25]],
    // The label's own defaults, the same that the designer draws: 60 x 30 mm.
    ['unset sizes: 60 x 30', {}, [60, 30]],
    ['zero and unreadable sizes: 60 x 30', { labelWidth: 0, labelHeight: 'wide' }, [60, 30]],
  ])('carries %s', (_, globals, [width, height]) => {
    setLabelGlobals(globals);
    const settings = { ...DEFAULT_PRINT_SETTINGS, printerName: 'Zebra', protocol: 'TSPL', copies: 3, offsetX: -2, offsetY: 1.25, rotate90: true, printDepth: 7, dpi: 300 };
    const payload = buildPrintPayload(settings, 'data:image/png;base64,AAAA');
    expect(Object.entries(payload)).toEqual([
      ['printerName', 'Zebra'],
      ['imageData', 'data:image/png;base64,AAAA'],
      ['width', width],
      ['height', height],
      ['offsetX', -2],
      ['offsetY', 1.25],
      ['copies', 3],
      ['dpi', 300],
      ['protocol', 'TSPL'],
      ['rotate90', true],
      ['printDepth', 7],
    ]);
  });
});

describe('the copies rule', () => {
  it.each([
    [1, true],
    [9999, true],
    [0, false],
    [-3, false],
    [2.5, false],
    [10000, false],
    [100000, false],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
  ])('%s copies can be printed: %s', (copies, printable) => {
    expect(copiesProblem(copies)).toBe(printable ? null : 'Copies must be a whole number from 1 to 9,999');
  });
});
