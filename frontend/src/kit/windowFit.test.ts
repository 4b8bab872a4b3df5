import { describe, expect, it } from 'vitest';
import { placeListBesideButton, shiftIntoWindow } from './windowFit';

// A 40 px button in an 800 px high window; lists at most 240 px, 4 px from the button, 8 px from the edge.
const button = (top: number) => ({ top, bottom: top + 40 });
const place = (top: number, content: number, asked: 'bottom' | 'top' = 'bottom') =>
  placeListBesideButton(button(top), content, 800, asked, 4, 240);

describe('a list beside its button', () => {
  it.each([
    ['room below: below, up to 240 px', 100, 468, 'bottom', { side: 'bottom', top: 144, maxHeight: 240 }],
    ['at the bottom edge, 13 entries: above, 240 px', 700, 468, 'bottom', { side: 'top', bottom: 104, maxHeight: 240 }],
    ['at the bottom edge, a short list that fits below: below', 700, 40, 'bottom', { side: 'bottom', top: 744, maxHeight: 48 }],
    ['asked above with no room there: below', 10, 100, 'top', { side: 'bottom', top: 54, maxHeight: 240 }],
    ['asked above with room: above', 500, 100, 'top', { side: 'top', bottom: 304, maxHeight: 240 }],
  ] as const)('%s', (_, top, content, asked, expected) => {
    expect(place(top, content, asked)).toEqual(expected);
  });

  it('in a window too low for 240 px either way, it takes the room there is and scrolls', () => {
    expect(placeListBesideButton(button(150), 468, 330, 'bottom', 4, 240)).toEqual({ side: 'top', bottom: 184, maxHeight: 138 });
  });
});

describe('a panel moved into the window', () => {
  it.each([
    ['inside: stays', { left: 400, top: 300, width: 160, height: 200 }, { dx: 0, dy: 0 }],
    ['past the right edge: moved left to 8 px from it', { left: 950, top: 300, width: 160, height: 200 }, { dx: -118, dy: 0 }],
    ['past the bottom edge: moved up', { left: 400, top: 700, width: 160, height: 200 }, { dx: 0, dy: -108 }],
    ['in the corner: both', { left: 990, top: 790, width: 160, height: 200 }, { dx: -158, dy: -198 }],
    ['past the left edge: moved right', { left: -20, top: 300, width: 160, height: 200 }, { dx: 28, dy: 0 }],
    ['already nearer the edge than 8 px, inside: stays', { left: 3, top: 2, width: 160, height: 200 }, { dx: 0, dy: 0 }],
    ['taller than the window: its top at 8 px', { left: 400, top: 300, width: 160, height: 900 }, { dx: 0, dy: -292 }],
  ])('%s', (_, box, shift) => {
    expect(shiftIntoWindow(box, 1000, 800)).toEqual(shift);
  });
});
