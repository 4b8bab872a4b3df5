import { describe, expect, it } from 'vitest';
import { NO_QUEUE_DETAILS, readQueueDetails, resolutionForQueue, smallLabelNote, type QueueDetails } from './printQueue';

describe('the queue as it reports itself', () => {
  it.each([
    ['a label driver', { resolutions: [300, 203, 600], defaultResolution: 300, smallestPage: { width: 12.7, height: 12.7 } }, { resolutions: [203, 300, 600], defaultResolution: 300, smallestPage: { width: 12.7, height: 12.7 } }],
    ['a raw queue', { resolutions: [], defaultResolution: null, smallestPage: null }, NO_QUEUE_DETAILS],
    ['an own resolution it does not list', { resolutions: [203], defaultResolution: 300, smallestPage: null }, { resolutions: [203], defaultResolution: null, smallestPage: null }],
    ['values that are no resolutions', { resolutions: [0, -203, '300', 203, 203, Number.NaN], defaultResolution: 203 }, { resolutions: [203], defaultResolution: 203, smallestPage: null }],
    ['a page without a height', { resolutions: [203], smallestPage: { width: 12.7 } }, { resolutions: [203], defaultResolution: null, smallestPage: null }],
    ['no answer', null, NO_QUEUE_DETAILS],
    ['a text', 'Zebra', NO_QUEUE_DETAILS],
  ])('%s', (_, answer, expected) => {
    expect(readQueueDetails(answer)).toEqual(expected);
  });
});

describe('the resolution once the queue has answered', () => {
  const driver = (resolutions: number[], own: number | null): QueueDetails => ({ resolutions, defaultResolution: own, smallestPage: null });
  it.each([
    ['a queue just chosen starts from its own', driver([203, 300, 600], 203), 300, true, 203],
    ['the same queue again keeps a choice it offers', driver([203, 300, 600], 203), 300, false, 300],
    ['a choice it does not offer gives way to its own', driver([203], 203), 300, false, 203],
    ['without an own one, the choice stays when offered', driver([300, 600], null), 600, true, 600],
    ['without an own one, its lowest', driver([300, 600], null), 203, false, 300],
    ['a queue that reports none leaves the choice', NO_QUEUE_DETAILS, 600, true, 600],
  ])('%s', (_, details, current, justChosen, expected) => {
    expect(resolutionForQueue(details, current, justChosen)).toBe(expected);
  });
});

describe('a label smaller than the queue prints', () => {
  const page = { width: 12.7, height: 12.7 };
  it.each([
    ['fits', page, { width: 60, height: 30 }, false, null],
    ['exactly the page', page, { width: 12.7, height: 12.7 }, false, null],
    ['no page reported', null, { width: 60, height: 8 }, false, null],
    ['too low', page, { width: 60, height: 8 }, false, "This printer's smallest page is 12.7 × 12.7 mm, larger than the label: it prints centred on that page, 2.3 mm lower than on the label. TSPL, ZPL, EPL and CPCL print it in place."],
    ['too narrow', page, { width: 10, height: 30 }, false, "This printer's smallest page is 12.7 × 12.7 mm, larger than the label: it prints centred on that page, 1.3 mm further right than on the label. TSPL, ZPL, EPL and CPCL print it in place."],
    ['turned, its width becomes the height', page, { width: 10, height: 30 }, true, "This printer's smallest page is 12.7 × 12.7 mm, larger than the label: it prints centred on that page, 1.3 mm lower than on the label. TSPL, ZPL, EPL and CPCL print it in place."],
    ['both', page, { width: 10, height: 10 }, false, "This printer's smallest page is 12.7 × 12.7 mm, larger than the label: it prints centred on that page, 1.3 mm lower and 1.3 mm further right than on the label. TSPL, ZPL, EPL and CPCL print it in place."],
  ])('%s', (_, smallest, label, rotate90, expected) => {
    expect(smallLabelNote(smallest, label, rotate90)).toBe(expected);
  });
});
