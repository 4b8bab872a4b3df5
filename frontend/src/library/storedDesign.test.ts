import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setTransport } from '../bridge';
import { MAX_DESIGN_SHAPES } from '../designer/loadValidation';
import { showErrorAlert } from '../kit/alerts';
import { rectanglesStageText } from './designFixtures';
import { tooManyShapesText } from './designLoader';
import { fakeNative, type NativeHandler } from './dialogTesting';
import type { StoredLabel } from './libraryActions';
import { INVALID_DESIGN_DATA, readCard } from './storedDesign';

vi.mock('../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));

const row = (extra: Partial<Record<keyof StoredLabel, unknown>> = {}) => ({
  id: 9,
  name: 'Crate',
  description: '',
  key: 'KEY0000009',
  width: 60,
  height: 40,
  shape_type: 'rectangle',
  margin: 2,
  content: rectanglesStageText(2),
  thumbnail: '',
  created_at: '2025-03-01T10:20:30.123+00:00',
  updated_at: '2025-03-09T10:20:30+00:00',
  ...extra,
});

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  setTransport(null);
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe('reading a card of the library', () => {
  it('asks the library for the card by its key and answers its row with the shapes read, telling nothing', async () => {
    const stored = row();
    const native = fakeNative({ get_label_by_key: () => stored });
    const card = await readCard('KEY0000009', 'open');
    expect(native.argsOf('get_label_by_key')).toEqual([{ key: 'KEY0000009' }]);
    expect(card).toMatchObject({ row: stored, read: { found: 2, shapes: [{ id: 'r0', type: 'rectangle' }, { id: 'r1', type: 'rectangle' }] } });
    expect(showErrorAlert).not.toHaveBeenCalled();
  });

  const tooMany = tooManyShapesText(MAX_DESIGN_SHAPES + 1);
  const noneValid = 'All 1 shape of this design is invalid, so it was not opened. The design on screen is unchanged.';
  it.each<[string, 'open' | 'duplicate', NativeHandler, string, string, unknown[]]>([
    ['a key the library no longer holds', 'open', () => { throw 'Label not found'; }, 'Open Failed', 'Failed to open design', ['Open error:', 'Label not found']],
    // The library's own text goes to the log; the alert says what failed.
    ['a library that cannot be read', 'duplicate', () => { throw 'database disk image is malformed'; }, 'Duplicate Failed', 'Failed to duplicate design', ['Duplicate error:', 'database disk image is malformed']],
    ['an answer that is no record', 'open', () => null, 'Open Failed', 'This design cannot be opened. The stored design is not a record.', ['Open error:', 'This design cannot be opened. The stored design is not a record.']],
    [
      'a label the label setup refuses',
      'duplicate',
      () => row({ width: 5000 }),
      'Duplicate Failed',
      'This design cannot be opened. The label width 5000 mm is outside 10 to 200 mm.',
      ['Duplicate error:', 'This design cannot be opened. The label width 5000 mm is outside 10 to 200 mm.'],
    ],
    ['content that is no JSON text', 'open', () => row({ content: '{not json' }), 'Open Failed', INVALID_DESIGN_DATA, ['JSON parse error:', expect.any(SyntaxError)]],
    ['content that holds no design', 'duplicate', () => row({ content: '[]' }), 'Duplicate Failed', INVALID_DESIGN_DATA, ['Open error: the stored content holds no design:', '[]']],
    ['more shapes than the editor opens', 'open', () => row({ content: rectanglesStageText(MAX_DESIGN_SHAPES + 1) }), 'Open Failed', tooMany, ['Design content refused:', tooMany]],
    [
      'only shapes that cannot be loaded',
      'open',
      () => row({ content: JSON.stringify([{ id: 'a', type: 'star', x: 1, y: 1, width: 5, height: 5 }]) }),
      'Open Failed',
      noneValid,
      ['Design content refused:', noneValid],
    ],
  ])('%s (%s) answers no card, after one alert and the log of why', async (_, as, answer, title, text, log) => {
    fakeNative({ get_label_by_key: answer });
    await expect(readCard('KEY0000009', as)).resolves.toBeNull();
    expect(vi.mocked(showErrorAlert).mock.calls).toEqual([[title, text]]);
    expect(console.error).toHaveBeenCalledWith(...log);
  });
});
