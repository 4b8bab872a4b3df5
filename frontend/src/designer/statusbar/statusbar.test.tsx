import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { cleanup, click, byText, render } from '../../kit/testing';
import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { dispatchLabelSizeChanged, getLabelParameters, onLabelSizeChanged, setLabelParameters, type LabelSizeChangedDetail } from '../labelParameters';
import { LABEL_SETTINGS_KEY, loadLabelSettings } from '../labelSettings';
import { computeCanvasFit } from '../canvas/fit';
import { applyLabelSize } from './applyLabelSize';
import { GRID_CONTROLS_SETTINGS_KEY, loadStoredZoom, storeZoom } from './gridControlsSettings';
import { GridControls, keepZoomWhileWindowSettles, labelSizeText, persistZoom, WINDOW_SETTLE_MS, type CanvasZoomView } from './GridControls';
import { clampZoom, formatZoom, isCurrentPreset, presetZoom, zoomedIn, zoomedOut, zoomPresets, zoomShowsLabel } from './zoom';

const MM = 3.779528;

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  setLabelParameters({ labelWidth: 60, labelHeight: 30, labelMargin: 0, labelType: 'rectangle', pixelsPerMm: MM });
  useUiStore.setState({ rulerUnit: 'mm', isRulerVisible: true, isGridVisible: true });
  useDesignStore.setState({ canvasScale: 1 });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('zoom steps', () => {
  it.each([
    ['Zoom Out at 0.5 stays', zoomedOut, 0.5, 0.5],
    ['Zoom In at 20 stays', zoomedIn, 20, 20],
    ['Zoom Out from 1', zoomedOut, 1, 0.75],
    ['Zoom In from 2.25', zoomedIn, 2.25, 2.5],
    ['Zoom Out from 0.6 clamps', zoomedOut, 0.6, 0.5],
    ['Zoom In from 19.9 clamps', zoomedIn, 19.9, 20],
  ])('%s', (_, step, from, to) => {
    expect(step(from)).toBe(to);
  });

  it('offers only presets inside the zoom range', () => {
    expect(zoomPresets).toEqual([50, 75, 100, 125, 150, 175, 200, 225, 250, 300, 400, 500]);
  });

  it.each([
    [25, 0.5],
    [100, 1],
    [300, 3],
    [500, 5],
  ])('the %d %% preset sets %d', (percent, scale) => {
    expect(presetZoom(percent)).toBe(scale);
  });

  it('clamps, formats without decimals and highlights within 0.1 per cent', () => {
    expect([clampZoom(0), clampZoom(100), clampZoom(3.3)]).toEqual([0.5, 20, 3.3]);
    expect([formatZoom(1), formatZoom(2.25), formatZoom(0.5), formatZoom(1.2345)]).toEqual(['100%', '225%', '50%', '123%']);
    expect(isCurrentPreset(300, 3)).toBe(true);
    expect(isCurrentPreset(300, 3.0009)).toBe(true);
    expect(isCurrentPreset(300, 3.002)).toBe(false);
  });
});

describe('stored zoom ("gridControlsSettings")', () => {
  it.each([
    ['a valid record', '{"canvasScale":3}', 3],
    ['a zoom above the range, restored as the default', '{"canvasScale":42}', 1],
    ['a zoom of 0', '{"canvasScale":0}', 1],
    ['a negative zoom', '{"canvasScale":-2}', 1],
    ['a zoom of 1e6', '{"canvasScale":1e6}', 1],
    ['the edges of the range', '{"canvasScale":0.5}', 0.5],
    ['no record', null, null],
    ['a record without canvasScale', '{"zoom":2}', null],
    ['a canvasScale that is no number', '{"canvasScale":"2"}', null],
    ['JSON null', 'null', null],
  ])('%s gives %s', (_, text, zoom) => {
    if (text !== null) localStorage.setItem(GRID_CONTROLS_SETTINGS_KEY, text);
    expect(loadStoredZoom()).toBe(zoom);
  });

  it('logs an unreadable record and ignores it', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem(GRID_CONTROLS_SETTINGS_KEY, '{canvasScale: 2');
    expect(loadStoredZoom()).toBeNull();
    expect(error.mock.calls[0][0]).toBe('Failed to parse saved grid controls settings:');
  });

  it('writes {canvasScale}, and a refused write is not an error', () => {
    storeZoom(2.5);
    expect(JSON.parse(localStorage.getItem(GRID_CONTROLS_SETTINGS_KEY)!)).toEqual({ canvasScale: 2.5 });
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    storeZoom(3);
    expect(JSON.parse(localStorage.getItem(GRID_CONTROLS_SETTINGS_KEY)!)).toEqual({ canvasScale: 2.5 });
  });
});

describe('a stored zoom too large for the window', () => {
  // A 60 × 30 mm label (226.8 × 113.4 px) fitted at 2.25 into an 856 × 744 area, its top-left at (172.9, 244.4).
  const label = { width: 60 * MM, height: 30 * MM };
  const view = (freeHeight: number): CanvasZoomView => ({
    label,
    position: { x: 172.88, y: 244.44 },
    free: { width: 856, height: freeHeight },
    area: { width: 856, height: 744 },
  });

  it.each([
    ['the fitted zoom', 2.25, 680, true],
    ['a zoom whose label ends just inside the right edge and above the status bar', 3, 680, true],
    ['the same zoom with the status bar higher up', 3, 560, false],
    ['a zoom whose label ends past the right edge', 3.25, 2000, false],
  ])('%s (%s) shows the whole label: %s', (_, scale, freeHeight, shown) => {
    expect(zoomShowsLabel(scale, view(freeHeight))).toBe(shown);
  });

  it('leaves the fitted zoom, keeps the stored one through later fits, and stores the next zoom of the user\'s', () => {
    let current = view(680);
    useDesignStore.getState().setCanvasScale(2.25);
    const written: number[] = [];
    const stop = persistZoom(useDesignStore, 4, () => current, false, (scale) => written.push(scale));
    try {
      expect(useDesignStore.getState().canvasScale).toBe(2.25);
      // The window shrinks and the canvas fits the label anew: still not the user's zoom.
      current = { ...view(440), area: { width: 640, height: 500 } };
      const refit = computeCanvasFit(current.area, label).scale;
      expect(refit).not.toBe(2.25);
      useDesignStore.getState().setCanvasScale(refit);
      expect(written).toEqual([]);
      useDesignStore.getState().setCanvasScale(2.75);
      expect(written).toEqual([2.75]);
    } finally {
      stop();
    }
  });

  it('restores a stored zoom that shows the label, or that cannot be checked without a canvas', () => {
    for (const readView of [() => view(680), () => null]) {
      useDesignStore.getState().setCanvasScale(2.25);
      const stop = persistZoom(useDesignStore, 3, readView, false, () => undefined);
      expect(useDesignStore.getState().canvasScale).toBe(3);
      stop();
    }
  });
});

describe('a zoom restored while the window is hidden', () => {
  it('replaces the fit that follows a resize of the settling window, once, and nothing after the window settled', async () => {
    vi.useFakeTimers({ toFake: ['performance'] });
    let visibility: DocumentVisibilityState = 'hidden';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    const store = useDesignStore;
    store.getState().setCanvasScale(4);
    const stop = keepZoomWhileWindowSettles(4, store);
    try {
      // A zoom change without a resize before it stays.
      store.getState().setCanvasScale(3);
      expect(store.getState().canvasScale).toBe(3);
      store.getState().setCanvasScale(4);

      visibility = 'visible';
      document.dispatchEvent(new Event('visibilitychange'));
      vi.advanceTimersByTime(50);
      window.dispatchEvent(new Event('resize'));
      vi.advanceTimersByTime(600);
      store.getState().setCanvasScale(2.25); // the canvas fits the settled window
      await Promise.resolve();
      expect(store.getState().canvasScale).toBe(4);
      store.getState().setCanvasScale(3); // the user's next zoom
      await Promise.resolve();
      expect(store.getState().canvasScale).toBe(3);

      vi.advanceTimersByTime(WINDOW_SETTLE_MS);
      window.dispatchEvent(new Event('resize'));
      store.getState().setCanvasScale(2.25); // a real resize later on fits as always
      await Promise.resolve();
      expect(store.getState().canvasScale).toBe(2.25);
    } finally {
      stop();
      vi.useRealTimers();
    }
  });
});

describe('applying a label size', () => {
  it('sets the label, announces it, sizes the canvas and stores the settings', () => {
    const seen: LabelSizeChangedDetail[] = [];
    const stop = onLabelSizeChanged((detail) => seen.push(detail));
    applyLabelSize(100, 50, 5, 'rectangle');
    stop();
    expect(window).toMatchObject({ labelWidth: 100, labelHeight: 50, labelMargin: 5, labelType: 'rectangle' });
    expect(seen).toEqual([{ width: 100, height: 50, margin: 5, labelType: 'rectangle' }]);
    expect(useDesignStore.getState().canvasSizePixels).toEqual({ width: 100 * MM, height: 50 * MM });
    expect(loadLabelSettings()).toMatchObject({ widthMm: 100, heightMm: 50, marginMm: 5, labelType: 'rectangle', rulerUnit: 'mm' });
  });

  it('a round label of width 40 is 40 × 40 and stores heightMm 40', () => {
    applyLabelSize(40, 25, 0, 'circle');
    expect(window).toMatchObject({ labelWidth: 40, labelHeight: 40, labelType: 'circle' });
    expect(loadLabelSettings()).toMatchObject({ widthMm: 40, heightMm: 40, labelType: 'circle' });
  });

  it.each([
    ['the default name of the old size follows it', 'rectangle_60x30', true, 'rectangle', 'rectangle_100x150'],
    ['and the outline too', 'rectangle_60x30', true, 'circle', 'circle_100x100'],
    ['a name of the user\'s stays', 'Shipping', true, 'rectangle', 'Shipping'],
    ['a name that is the default of another size stays', 'rectangle_80x40', true, 'rectangle', 'rectangle_80x40'],
    ['a stored design keeps the name it was saved under', 'rectangle_60x30', false, 'rectangle', 'rectangle_60x30'],
    ['a design without a name still has none', '', true, 'rectangle', ''],
  ])('%s', (_, name, isNewDesign, type, expected) => {
    setLabelParameters({ labelWidth: 60, labelHeight: 30, labelType: 'rectangle', labelName: name, isNewDesign });
    applyLabelSize(100, 150, 0, type as 'rectangle' | 'circle');
    expect(getLabelParameters().labelName).toBe(expected);
    setLabelParameters({ isNewDesign: true });
  });

  it('without margin and type it keeps them and announces only the size', () => {
    setLabelParameters({ labelMargin: 3, labelType: 'circle' });
    const seen: LabelSizeChangedDetail[] = [];
    const stop = onLabelSizeChanged((detail) => seen.push(detail));
    applyLabelSize(50, 20);
    stop();
    expect(seen).toEqual([{ width: 50, height: 50 }]);
    expect(window).toMatchObject({ labelWidth: 50, labelHeight: 50, labelMargin: 3, labelType: 'circle' });
    expect(loadLabelSettings()).toMatchObject({ widthMm: 50, heightMm: 50, marginMm: 3 });
  });
});

describe('GridControls', () => {
  const button = (text: string) => byText(document.body, text, 'button')!;
  const sizeText = () => document.querySelector('[data-label-size]')!.textContent;
  const zoomText = () => document.querySelector('[data-zoom-level]')!.textContent;

  it.each([
    [60, 30, 'rectangle', 'mm', '60 \u00d7 30 mm'],
    [60 / 25.4, 30 / 25.4, 'rectangle', 'in', '2.36 \u00d7 1.18 in'],
    [40, 30, 'circle', 'mm', '40 \u00d7 40 mm'],
  ] as const)('shows %d × %d (%s) in %s as %s', (w, h, type, unit, text) => {
    expect(labelSizeText(w, h, type, unit)).toBe(text);
  });

  it('zooms in steps, clamps, and picks presets from its menu; every zoom is stored', () => {
    render(<GridControls />);
    expect(zoomText()).toBe('100%');
    click(document.querySelector('button[title="Zoom In"]')!);
    expect(zoomText()).toBe('125%');
    click(document.querySelector('[data-zoom-level]')!);
    expect(button('25%')).toBeUndefined();
    click(button('50%'));
    expect(zoomText()).toBe('50%');
    expect(document.querySelector('[data-zoom-menu]')).toBeNull();
    click(document.querySelector('button[title="Zoom Out"]')!);
    expect(useDesignStore.getState().canvasScale).toBe(0.5);
    click(document.querySelector('[data-zoom-level]')!);
    click(button('300%'));
    expect(zoomText()).toBe('300%');
    click(document.querySelector('[data-zoom-level]')!);
    const checked = [...document.querySelectorAll('[data-zoom-menu] [aria-checked="true"]')].map((el) => el.textContent);
    expect(checked).toEqual(['300%']);
    expect(JSON.parse(localStorage.getItem(GRID_CONTROLS_SETTINGS_KEY)!)).toEqual({ canvasScale: 3 });
  });

  it('the zoom menu closes on a press outside it, from the turn after it opened', () => {
    vi.useFakeTimers();
    try {
      render(<GridControls />);
      click(document.querySelector('[data-zoom-level]')!);
      document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      expect(document.querySelector('[data-zoom-menu]')).not.toBeNull();
      act(() => {
        vi.advanceTimersByTime(1);
      });
      act(() => {
        document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      });
      expect(document.querySelector('[data-zoom-menu]')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ['{"canvasScale":4}', 4, '400%'],
    ['{"canvasScale":0}', 1, '100%'],
    ['{"canvasScale":-2}', 1, '100%'],
    ['{"canvasScale":1000000}', 1, '100%'],
  ])('restores the stored zoom %s at its first display as %d', (stored, scale, shown) => {
    useDesignStore.getState().setCanvasScale(2);
    localStorage.setItem(GRID_CONTROLS_SETTINGS_KEY, stored);
    render(<GridControls />);
    expect(useDesignStore.getState().canvasScale).toBe(scale);
    expect(zoomText()).toBe(shown);
  });

  it('switching to inches stores the unit and shows the size in inches; hiding the rulers hides the switch', () => {
    render(<GridControls />);
    expect(sizeText()).toBe('60 \u00d7 30 mm');
    expect(loadLabelSettings()).toMatchObject({ rulerUnit: 'mm', widthMm: 60 });
    click(button('inch'));
    expect(useUiStore.getState().rulerUnit).toBe('in');
    expect(sizeText()).toBe('2.36 \u00d7 1.18 in');
    expect(JSON.parse(localStorage.getItem(LABEL_SETTINGS_KEY)!)).toMatchObject({ rulerUnit: 'in' });
    click([...document.querySelectorAll('[role="switch"]')].find((el) => el.textContent === 'Ruler')!);
    expect(useUiStore.getState().isRulerVisible).toBe(false);
    expect(document.querySelector('[data-unit-switch]')).toBeNull();
    expect(useUiStore.getState().rulerUnit).toBe('in');
  });

  it('follows a label opened elsewhere, in inches too', () => {
    useUiStore.setState({ rulerUnit: 'in' });
    render(<GridControls />);
    act(() => {
      setLabelParameters({ labelWidth: 100, labelHeight: 50 });
      dispatchLabelSizeChanged({ width: 100, height: 50 });
    });
    expect(sizeText()).toBe('3.94 \u00d7 1.97 in');
    expect(loadLabelSettings()).toMatchObject({ widthMm: 100, heightMm: 50, rulerUnit: 'in' });
  });

  it('makes a round label as high as it is wide when one arrives with two sizes', () => {
    render(<GridControls />);
    act(() => {
      setLabelParameters({ labelWidth: 40, labelHeight: 30, labelType: 'circle' });
      dispatchLabelSizeChanged({ width: 40, height: 30 });
    });
    expect(sizeText()).toBe('40 \u00d7 40 mm');
    expect(window.labelHeight).toBe(40);
    expect(loadLabelSettings()).toMatchObject({ widthMm: 40, heightMm: 40, labelType: 'circle' });
  });
});
