import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setTransport } from './invoke';
import { beginWork, reportUnsaved, resetPageStateForTest, whileAtWork } from './pageState';

describe('what the page tells the shell it holds', () => {
  let calls: Array<Record<string, unknown> | undefined>;
  beforeEach(() => {
    resetPageStateForTest();
    calls = [];
    setTransport(async (cmd, args) => {
      if (cmd === 'set_page_state' && typeof args !== 'string') calls.push(args);
      return null;
    });
  });
  afterEach(() => setTransport(null));

  const frames = () =>
    typeof requestAnimationFrame === 'function'
      ? new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())))
      : Promise.resolve();

  it('tells each change of the unsaved mark once, in order', () => {
    reportUnsaved(true);
    reportUnsaved(true);
    reportUnsaved(false);
    expect(calls).toEqual([
      { unsaved: true, atWork: false },
      { unsaved: false, atWork: false },
    ]);
  });

  it('tells work under way before it runs, and over once it and its drawing are done, however it ends', async () => {
    reportUnsaved(true);
    const seenDuring: number[] = [];
    expect(whileAtWork(() => seenDuring.push(calls.length) && 'done')).toBe('done');
    expect(seenDuring).toEqual([2]);
    await frames();
    expect(() =>
      whileAtWork(() => {
        throw new Error('broken file');
      }),
    ).toThrow('broken file');
    await frames();
    await expect(whileAtWork(() => Promise.reject(new Error('refused')))).rejects.toThrow('refused');
    await frames();
    await frames();
    const atWork = calls.map((c) => c!.atWork);
    expect(atWork).toEqual([false, true, false, true, false, true, false]);
    expect(calls.every((c) => c!.unsaved === true)).toBe(true);
  });

  it('tells work that overlaps as one span', async () => {
    const endFirst = beginWork();
    const endSecond = beginWork();
    endFirst();
    endFirst();
    expect(calls.map((c) => c!.atWork)).toEqual([true]);
    endSecond();
    expect(calls.map((c) => c!.atWork)).toEqual([true, false]);
  });

  it('tells nothing outside the application', () => {
    setTransport(null);
    reportUnsaved(true);
    expect(calls).toEqual([]);
  });
});
