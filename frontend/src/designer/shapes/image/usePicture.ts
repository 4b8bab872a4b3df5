// Loading the picture that a shape draws. The load counts as pending for pictures of the label until the
// node shows its result, so print, export and thumbnails never capture a missing or stale picture.

import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { trackAssetLoad } from '../../drawing/assetLoads';
import type { Shape } from '../types';
import { makePlaceholderImage } from './pictureUrl';

/**
 * Decodes `src` into a picture element; when that fails (an empty or damaged source), the same element
 * loads `fallbackSrc` instead. Until the first load completes, null; afterwards the picture shown stays
 * until a newer one has loaded, so a change never flickers.
 */
export function usePicture(src: string, fallbackSrc: string): HTMLImageElement | null {
  const [picture, setPicture] = useState<HTMLImageElement | null>(null);
  const shownRef = useRef<HTMLImageElement | null>(null);
  const onShown = useRef<(() => void) | null>(null);

  useLayoutEffect(() => {
    let alive = true;
    let markShown = () => {};
    const shown = new Promise<void>((resolve) => {
      markShown = resolve;
    });
    const element = new Image();
    let settle: (picture: HTMLImageElement | null) => void = () => {};
    const loaded = new Promise<HTMLImageElement | null>((resolve) => {
      settle = resolve;
      let usedFallback = false;
      element.onload = () => resolve(element);
      element.onerror = () => {
        if (!usedFallback && fallbackSrc && fallbackSrc !== element.src) {
          usedFallback = true;
          element.src = fallbackSrc;
        } else {
          resolve(null);
        }
      };
      // An empty source fires no load in every engine; it is a broken picture from the start.
      if (!src && !fallbackSrc) resolve(null);
      else element.src = src || fallbackSrc;
    });
    void trackAssetLoad(
      loaded.then((next) => {
        // Without a stand-in, a source that does not decode takes the picture away: no earlier one stays.
        if (alive && next === null && !fallbackSrc && shownRef.current !== null) {
          onShown.current = markShown;
          setPicture(null);
          return shown;
        }
        if (!alive || next === null || next === shownRef.current) {
          markShown();
          return;
        }
        onShown.current = markShown;
        setPicture(next);
        return shown;
      }),
    );
    return () => {
      alive = false;
      // A node that goes away before its picture is shown holds no picture of the label up.
      markShown();
      element.onload = null;
      element.onerror = null;
      // The handlers are gone, so the load must end here; else it would count as pending for ever and
      // every picture of the label would wait on it.
      settle(null);
    };
  }, [src, fallbackSrc]);

  // Runs in the commit that puts the picture on the node; the caller's own layout effects of the same
  // commit (a tint) have run before anyone awaiting the load resumes.
  useLayoutEffect(() => {
    shownRef.current = picture;
    onShown.current?.();
    onShown.current = null;
  }, [picture]);

  return picture;
}

/**
 * The picture of `src` for a shape's box; where it cannot be decoded, the shape's placeholder (the box in
 * its stroke colour) stands in.
 */
export function useShapePicture(src: string, shape: Pick<Shape, 'width' | 'height' | 'stroke'>): HTMLImageElement | null {
  // The placeholder depends on these fields alone; a move does not make it anew.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the shape is read only through the fields listed
  const placeholder = useMemo(() => makePlaceholderImage(shape), [shape.width, shape.height, shape.stroke]);
  return usePicture(src, placeholder);
}
