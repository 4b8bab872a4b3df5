import { afterEach, describe, expect, it, vi } from 'vitest';
import { scheduleReadySignal, READY_SIGNAL_DELAY_MS } from './App';
import { setTransport } from '../bridge';

describe('ready signal', () => {
  afterEach(() => {
    setTransport(null);
    vi.useRealTimers();
  });

  it('reports "frontend" once, 100 ms after mounting, and not when cancelled first', async () => {
    vi.useFakeTimers();
    const calls: Array<[string, unknown]> = [];
    setTransport(async (cmd, args) => {
      calls.push([cmd, args]);
      return null;
    });
    scheduleReadySignal();
    vi.advanceTimersByTime(READY_SIGNAL_DELAY_MS - 1);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual([['set_complete', { task: 'frontend' }]]);

    const cancel = scheduleReadySignal();
    cancel();
    vi.advanceTimersByTime(READY_SIGNAL_DELAY_MS * 2);
    expect(calls).toHaveLength(1);
  });

});
