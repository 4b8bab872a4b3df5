import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import { pendingAssetLoads, whenAssetsSettled } from '../../drawing/assetLoads';
import { usePicture } from './usePicture';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function Picture({ src }: { src: string }) {
  usePicture(src, '');
  return null;
}

describe('usePicture', () => {
  const host = document.createElement('div');
  const root = createRoot(host);
  afterEach(() => act(() => root.render(null)));

  // jsdom never finishes loading a picture, like a slow one that is replaced or removed mid-load.
  it('ends the pending load of a picture that is replaced or removed before it arrives', async () => {
    act(() => root.render(createElement(Picture, { src: 'data:image/png;base64,AAAA' })));
    expect(pendingAssetLoads()).toBe(1);
    act(() => root.render(createElement(Picture, { src: 'data:image/png;base64,BBBB' })));
    act(() => root.render(null));
    await whenAssetsSettled(5);
    expect(pendingAssetLoads()).toBe(0);
  });
});
