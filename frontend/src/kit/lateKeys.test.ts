import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { catchLateKeys, lateKeysSettled, LATE_KEYS_QUIET_MS, typedKey, type TypedText } from './lateKeys';

const text = (value: string, start = value.length, end = start, multiline = true): TypedText => ({ value, start, end, multiline });
const key = (k: string, mods: { ctrlKey?: boolean; metaKey?: boolean } = {}) => ({ key: k, ctrlKey: false, metaKey: false, ...mods });

describe('a key typed into a text', () => {
  it.each([
    ['a letter at the end', text('TO: Al'), key('i'), 'TO: Ali', 7],
    ['a letter over a selection', text('TO: Bob', 4, 7), key('A'), 'TO: A', 5],
    ['a character outside the basic plane', text('a'), key('😀'), 'a😀', 3],
    ['Backspace', text('Road'), key('Backspace'), 'Roa', 3],
    ['Backspace at the start', text('Road', 0), key('Backspace'), 'Road', 0],
    ['Delete in the middle', text('Road', 1), key('Delete'), 'Rad', 1],
    ['Enter in a text', text('one'), key('Enter'), 'one\n', 4],
    ['Left, then a letter goes before the last one', text('ab'), key('ArrowLeft'), 'ab', 1],
    ['Home on the second line', text('one\ntwo'), key('Home'), 'one\ntwo', 4],
    ['End', text('one\ntwo', 0), key('End'), 'one\ntwo', 3],
  ])('%s', (_, before, pressed, value, caret) => {
    expect(typedKey(before, pressed)).toMatchObject({ value, start: caret, end: caret });
  });

  it.each([
    ['Enter in a one-line field', text('one', 3, 3, false), key('Enter')],
    ['a shortcut', text('one'), key('s', { ctrlKey: true })],
    ['a key that types nothing', text('one'), key('F5')],
  ])('%s changes nothing', (_, before, pressed) => {
    expect(typedKey(before, pressed)).toBeNull();
  });
});

describe('keys that arrive after the click that ended the edit', () => {
  let frames: Array<() => void> = [];
  beforeEach(() => {
    frames = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(() => callback(0)));
    vi.spyOn(window, 'cancelAnimationFrame').mockImplementation(() => undefined);
  });
  afterEach(() => vi.restoreAllMocks());

  /** A key event made at `at` on the page's clock. */
  function press(k: string, at: number, type = 'keydown') {
    const event = new KeyboardEvent(type, { key: k, bubbles: true, cancelable: true });
    Object.defineProperty(event, 'timeStamp', { value: at });
    document.body.dispatchEvent(event);
    return event;
  }
  const nextFrame = () => frames.splice(0).forEach((run) => run());

  it('types the keys made before the end into the text, keeps them from the page, and stops at the first key made after it', () => {
    const apply = vi.fn();
    const elsewhere = vi.fn();
    document.addEventListener('keydown', elsewhere);
    try {
      catchLateKeys(text('TO: Alice Smith, 12 Harbour '), 1000, apply);
      const late = ['R', 'o', 'a', 'd', 'x', 'Backspace'].map((k, i) => press(k, 900 + i));
      press('r', 990, 'keyup');
      expect(late.every((event) => event.defaultPrevented)).toBe(true);
      expect(elsewhere).not.toHaveBeenCalled();
      nextFrame();
      expect(apply.mock.calls).toEqual([['TO: Alice Smith, 12 Harbour Road']]);
      // A key made after the click is the page's again, and so is every one after it.
      expect(press('Delete', 1200).defaultPrevented).toBe(false);
      expect(press('z', 950).defaultPrevented).toBe(false);
      expect(elsewhere).toHaveBeenCalledTimes(2);
      nextFrame();
      expect(apply).toHaveBeenCalledTimes(1);
    } finally {
      document.removeEventListener('keydown', elsewhere);
    }
  });

  it('stops by itself after a while, reporting what came until then', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const apply = vi.fn();
      catchLateKeys(text('ab'), 1000, apply, 5000);
      press('c', 500);
      vi.advanceTimersByTime(5000);
      expect(apply.mock.calls).toEqual([['abc']]);
      expect(press('d', 600).defaultPrevented).toBe(false);
    } finally {
      vi.useRealTimers();
    }
  });

  describe('what waits for them', () => {
    beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] }));
    afterEach(() => vi.useRealTimers());
    const settled = () => {
      const done = vi.fn();
      void lateKeysSettled().then(done);
      return done;
    };

    it('goes ahead at once while no catch is under way', async () => {
      const done = settled();
      await vi.advanceTimersByTimeAsync(0);
      expect(done).toHaveBeenCalled();
    });

    it('goes ahead once the keys have stopped coming for a while, with what they typed reported first', async () => {
      const apply = vi.fn();
      const stop = catchLateKeys(text('42.'), 1000, apply);
      const done = settled();
      await vi.advanceTimersByTimeAsync(LATE_KEYS_QUIET_MS - 100);
      press('5', 900);
      await vi.advanceTimersByTimeAsync(LATE_KEYS_QUIET_MS - 1);
      expect(done).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(apply.mock.calls).toEqual([['42.5']]);
      expect(done).toHaveBeenCalled();
      stop();
    });

    it('goes ahead when the first key typed after the end comes', async () => {
      catchLateKeys(text('7'), 1000, vi.fn());
      const done = settled();
      press('Tab', 1100);
      await vi.advanceTimersByTimeAsync(0);
      expect(done).toHaveBeenCalled();
    });
  });
});
