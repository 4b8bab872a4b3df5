import { describe, expect, it } from 'vitest';
import { pendingAssetLoads, trackAssetLoad, whenAssetsSettled } from './assetLoads';

const later = <T>(ms: number, value: T, fail = false) =>
  new Promise<T>((resolve, reject) => setTimeout(() => (fail ? reject(new Error('broken')) : resolve(value)), ms));

describe('waiting for the pictures and fonts of the label', () => {
  it('waits for every load, also one that another load starts and one that fails', async () => {
    const done: string[] = [];
    void trackAssetLoad(later(20, 'a').then(() => {
      done.push('a');
      void trackAssetLoad(later(20, 'b').then(() => done.push('b')));
    }));
    trackAssetLoad(later(5, 'c', true)).catch(() => done.push('c failed'));
    await whenAssetsSettled();
    expect(done.sort()).toEqual(['a', 'b', 'c failed']);
    expect(pendingAssetLoads()).toBe(0);
  });

  it('waits for a load registered by a render still to be committed when it was asked', async () => {
    let loaded = false;
    const settled = whenAssetsSettled();
    // The canvas commits a store change in a microtask; its renderers register their loads then.
    queueMicrotask(() => {
      void trackAssetLoad(later(10, null).then(() => (loaded = true)));
    });
    await settled;
    expect(loaded).toBe(true);
  });
});
