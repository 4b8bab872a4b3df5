import type Konva from 'konva';
import { act, createElement, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { whenAssetsSettled } from './assetLoads';
import { NodeRedrawContext, useCanvasFont, type NodeRedraw } from './canvasFonts';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A text node as far as laying it out anew needs one: its events and its layer. */
function textNode(layer: { batchDraw(): void } | null = null) {
  const fired = vi.fn();
  const node = { fire: fired, getAttr: () => 'Arrived', getLayer: () => layer } as unknown as Konva.Text;
  return { node, fired };
}

function Laid({ node }: { node: Konva.Text }) {
  useCanvasFont({ current: node }, 'normal 12px "Arrived"');
  return null;
}

describe('a text laid out anew once its font arrives', () => {
  const host = document.createElement('div');
  const root = createRoot(host);
  beforeEach(() => {
    vi.stubGlobal('requestAnimationFrame', (run: () => void) => setTimeout(run, 0));
    Object.defineProperty(document, 'fonts', { configurable: true, value: { load: () => Promise.resolve([]) } });
  });
  afterEach(() => {
    act(() => root.render(null));
    Reflect.deleteProperty(document, 'fonts');
    vi.unstubAllGlobals();
  });

  const layOut = async (wrap: (child: ReactNode) => ReactNode, node: Konva.Text) => {
    act(() => root.render(wrap(createElement(Laid, { node }))));
    await whenAssetsSettled(1000);
  };

  it('is drawn by the redraw its canvas hands, which makes the change', async () => {
    const layer = { batchDraw: vi.fn() };
    const { node, fired } = textNode(layer);
    const redraw = vi.fn<NodeRedraw>((_, change) => change());
    await layOut((child) => createElement(NodeRedrawContext.Provider, { value: redraw }, child), node);
    expect(redraw).toHaveBeenCalled();
    expect(redraw.mock.calls.every(([drawn]) => drawn === node)).toBe(true);
    expect(fired).toHaveBeenCalledTimes(redraw.mock.calls.length);
    expect(fired).toHaveBeenCalledWith('fontFamilyChange', { oldVal: '', newVal: 'Arrived' });
    expect(layer.batchDraw).not.toHaveBeenCalled();
  });

  it('outside a canvas draws its whole layer', async () => {
    const layer = { batchDraw: vi.fn() };
    const { node, fired } = textNode(layer);
    await layOut((child) => child, node);
    expect(fired).toHaveBeenCalled();
    expect(layer.batchDraw).toHaveBeenCalledTimes(fired.mock.calls.length);
  });
});
