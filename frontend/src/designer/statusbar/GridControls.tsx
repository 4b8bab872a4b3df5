// The floating status bar over the bottom of the canvas: the label's size (opening the label setup), the
// grid and ruler switches with the ruler unit, and the zoom.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { Settings, ZoomIn, ZoomOut } from 'lucide-react';
import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import { computeCanvasFit } from '../canvas/fit';
import { getDesignStage } from '../canvas/stageAccess';
import { getLabelParameters, getLabelSize, MM_PER_INCH, onLabelSizeChanged, type LabelType, type RulerUnit } from '../labelParameters';
import { LabelSetupDialog } from '../labelSetup/LabelSetupDialog';
import { persistLabelSettings } from '../persistLabelSettings';
import { applyLabelSize } from './applyLabelSize';
import { loadStoredZoom, storeZoom } from './gridControlsSettings';
import { formatZoom, isCurrentPreset, presetZoom, zoomedIn, zoomedOut, zoomPresets, zoomShowsLabel, type ZoomView } from './zoom';

interface Displayed {
  width: number;
  height: number;
  type: LabelType;
}

/** The label's size as the bar shows it, in the unit, from the page globals (60 × 30 when unset). */
export function displayedLabel(unit: RulerUnit): Displayed {
  const label = getLabelParameters();
  const mm = (value: unknown, fallback: number) => {
    const n = Number(value);
    return Number.isFinite(n) && n !== 0 ? n : fallback;
  };
  const factor = unit === 'in' ? 1 / MM_PER_INCH : 1;
  return {
    width: mm(label.labelWidth, 60) * factor,
    height: mm(label.labelHeight, 30) * factor,
    type: label.labelType === 'circle' ? 'circle' : 'rectangle',
  };
}

/** The size button's text: whole numbers in mm (60 × 30 mm), two decimals in inches (2.36 × 1.18 in). */
export function labelSizeText(width: number, height: number, type: LabelType, unit: RulerUnit): string {
  const format = (value: number) => (unit === 'in' ? value.toFixed(2) : value.toFixed(0));
  return `${format(width)} \u00d7 ${format(type === 'circle' ? width : height)} ${unit}`;
}

function Switch({ label, checked, onToggle }: { label: string; checked: boolean; onToggle: () => void }) {
  return (
    <button type="button" role="switch" aria-checked={checked} className="flex items-center gap-2 text-sm text-[rgb(55,65,81)]" onClick={onToggle}>
      <span className={`relative inline-flex h-5 w-9 shrink-0 rounded-full ${checked ? 'bg-[#2563eb]' : 'bg-[#d1d5db]'}`}>
        <span className={`absolute top-0.5 h-4 w-4 rounded-full bg-white shadow ${checked ? 'translate-x-4' : 'translate-x-0.5'}`} />
      </span>
      {label}
    </button>
  );
}

function UnitSwitch({ unit, onChange }: { unit: RulerUnit; onChange: (unit: RulerUnit) => void }) {
  const option = (value: RulerUnit, caption: string) => (
    <button
      type="button"
      aria-pressed={unit === value}
      className={`rounded px-2 py-0.5 text-xs font-medium ${unit === value ? 'bg-white text-[#2563eb] shadow-sm' : 'text-[#6b7280] hover:text-[#111827]'}`}
      onClick={() => onChange(value)}
    >
      {caption}
    </button>
  );
  return (
    <div className="flex rounded-md bg-[#f3f4f6] p-0.5" data-unit-switch="">
      {option('mm', 'mm')}
      {option('in', 'inch')}
    </div>
  );
}

const Divider = () => <div className="h-5 w-px bg-[#e5e7eb]" />;

const iconButton = 'flex h-7 w-7 items-center justify-center rounded-md text-[rgb(55,65,81)] hover:bg-[#f3f4f6]';

function ZoomGroup() {
  const canvasScale = useDesignStore((s) => s.canvasScale);
  const setCanvasScale = useDesignStore((s) => s.setCanvasScale);
  const [menuOpen, setMenuOpen] = useState(false);
  const groupRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!menuOpen) return;
    const onPress = (event: MouseEvent) => {
      if (event.target instanceof Node && groupRef.current?.contains(event.target)) return;
      setMenuOpen(false);
    };
    // From the next turn on, so the press that opened the menu does not close it again.
    const timer = window.setTimeout(() => document.addEventListener('mousedown', onPress, true), 0);
    return () => {
      window.clearTimeout(timer);
      document.removeEventListener('mousedown', onPress, true);
    };
  }, [menuOpen]);

  return (
    <div className="relative flex items-center gap-1" ref={groupRef}>
      <button type="button" className={iconButton} title="Zoom Out" aria-label="Zoom Out" onClick={() => setCanvasScale(zoomedOut(canvasScale))}>
        <ZoomOut size={16} aria-hidden="true" />
      </button>
      <button
        type="button"
        className="min-w-[56px] rounded-md px-2 py-1 text-sm font-medium tabular-nums text-[rgb(55,65,81)] hover:bg-[#f3f4f6]"
        title="Select Zoom Level"
        data-zoom-level=""
        onClick={() => setMenuOpen((open) => !open)}
      >
        {formatZoom(canvasScale)}
      </button>
      <button type="button" className={iconButton} title="Zoom In" aria-label="Zoom In" onClick={() => setCanvasScale(zoomedIn(canvasScale))}>
        <ZoomIn size={16} aria-hidden="true" />
      </button>
      {menuOpen && (
        <div className="absolute bottom-full left-1/2 mb-2 flex -translate-x-1/2 flex-col rounded-lg border border-[#e5e7eb] bg-white py-1 shadow-lg" role="menu" data-zoom-menu="">
          {zoomPresets.map((percent) => (
            <button
              key={percent}
              type="button"
              role="menuitemradio"
              aria-checked={isCurrentPreset(percent, canvasScale)}
              className={`px-4 py-1 text-left text-sm tabular-nums hover:bg-[#f3f4f6] ${isCurrentPreset(percent, canvasScale) ? 'bg-[#eff6ff] font-medium text-[#2563eb]' : 'text-[rgb(55,65,81)]'}`}
              onClick={() => {
                setCanvasScale(presetZoom(percent));
                setMenuOpen(false);
              }}
            >
              {percent}%
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

/** How long after the window is first shown its size may still settle, and a fit may follow a resize. */
export const WINDOW_SETTLE_MS = 2000;

interface ScaleStore {
  getState(): { canvasScale: number; setCanvasScale(scale: number): void };
  subscribe(listener: (next: { canvasScale: number }, prev: { canvasScale: number }) => void): () => void;
}

/**
 * The main window loads its page while hidden and gets its final size only once shown (the menu bar takes
 * its share then), so the canvas fits the label once more shortly after start. That fit is not the user's
 * doing: a zoom change that follows a resize of the settling window is replaced by the restored zoom.
 */
export function keepZoomWhileWindowSettles(
  scale: number,
  store: ScaleStore,
  restore: (scale: number) => void = (zoom) => store.getState().setCanvasScale(zoom),
): () => void {
  let shownAt = Number.POSITIVE_INFINITY;
  let fitExpectedUntil = Number.NEGATIVE_INFINITY;
  const onVisible = () => {
    if (document.visibilityState === 'visible' && shownAt === Number.POSITIVE_INFINITY) shownAt = performance.now();
  };
  const onResize = () => {
    const now = performance.now();
    if (now - shownAt <= WINDOW_SETTLE_MS) fitExpectedUntil = now + WINDOW_SETTLE_MS;
  };
  const stopWatching = store.subscribe((next, prev) => {
    if (next.canvasScale === prev.canvasScale || performance.now() > fitExpectedUntil) return;
    fitExpectedUntil = Number.NEGATIVE_INFINITY;
    // Once every listener has seen the fit, so that none is left with the fitted value as the last word.
    if (next.canvasScale !== scale) queueMicrotask(() => restore(scale));
  });
  document.addEventListener('visibilitychange', onVisible);
  window.addEventListener('resize', onResize);
  return () => {
    stopWatching();
    document.removeEventListener('visibilitychange', onVisible);
    window.removeEventListener('resize', onResize);
  };
}

export type CanvasZoomView = ZoomView & {
  /** The canvas area's size, which the canvas fits the label into. */
  area: { width: number; height: number };
};

/** The canvas as the zoom check needs it, read from the page; null while there is no canvas. */
function currentZoomView(bar: HTMLElement | null): CanvasZoomView | null {
  const stage = getDesignStage();
  if (!stage) return null;
  const area = stage.container().getBoundingClientRect();
  const barTop = bar ? bar.getBoundingClientRect().top - area.top : area.height;
  const label = getLabelSize('px');
  return {
    label: { width: label.width, height: label.height },
    position: stage.position(),
    free: { width: area.width, height: Math.min(area.height, barTop) },
    area: { width: stage.width(), height: stage.height() },
  };
}

/**
 * Restores the stored zoom (after the canvas's first fit) and stores every later zoom. A stored zoom that
 * would not show the whole label in the window as it is now (175 % kept from a larger window) leaves the
 * fitted zoom on screen and stays stored for a later start, until the user zooms. `readView` answers null
 * when the canvas cannot be looked at; the stored zoom is then restored as it is.
 */
export function persistZoom(
  store: ScaleStore,
  stored: number | null,
  readView: () => CanvasZoomView | null,
  hiddenAtStart: boolean,
  write: (scale: number) => void = storeZoom,
): () => void {
  let heldBack = false;
  const restore = (scale: number) => {
    const view = readView();
    heldBack = view !== null && !zoomShowsLabel(scale, view);
    if (!heldBack) store.getState().setCanvasScale(scale);
  };
  let stopKeeping = () => undefined as void;
  if (stored !== null) {
    restore(stored);
    if (hiddenAtStart) stopKeeping = keepZoomWhileWindowSettles(stored, store, restore);
  }
  const stopStoring = store.subscribe((next, prev) => {
    if (next.canvasScale === prev.canvasScale) return;
    if (heldBack) {
      // The canvas fitting the label again is not the user's choice; any other zoom is.
      const view = readView();
      if (view && next.canvasScale === computeCanvasFit(view.area, view.label).scale) return;
      heldBack = false;
    }
    write(next.canvasScale);
  });
  return () => {
    stopKeeping();
    stopStoring();
  };
}

function useZoomPersistence(bar: RefObject<HTMLElement | null>): void {
  useEffect(
    () => persistZoom(useDesignStore, loadStoredZoom(), () => currentZoomView(bar.current), document.visibilityState === 'hidden'),
    [bar],
  );
}

export function GridControls() {
  const rulerUnit = useUiStore((s) => s.rulerUnit);
  const isGridVisible = useUiStore((s) => s.isGridVisible);
  const isRulerVisible = useUiStore((s) => s.isRulerVisible);
  const toggleGrid = useUiStore((s) => s.toggleGrid);
  const toggleRuler = useUiStore((s) => s.toggleRuler);
  const setRulerUnit = useUiStore((s) => s.setRulerUnit);
  const [displayed, setDisplayed] = useState<Displayed>(() => displayedLabel(rulerUnit));
  const [setupOpen, setSetupOpen] = useState(false);
  const unitRef = useRef(rulerUnit);
  unitRef.current = rulerUnit;
  const barRef = useRef<HTMLDivElement>(null);

  useZoomPersistence(barRef);

  // First display and every change of the unit: store the settings with it and show the size in it.
  useLayoutEffect(() => {
    persistLabelSettings({ rulerUnit });
    setDisplayed(displayedLabel(rulerUnit));
  }, [rulerUnit]);

  useEffect(
    () =>
      onLabelSizeChanged(() => {
        setDisplayed(displayedLabel(unitRef.current));
        persistLabelSettings();
      }),
    [],
  );

  // A round label is as high as it is wide.
  useEffect(() => {
    if (displayed.type !== 'circle' || displayed.width === displayed.height) return;
    setDisplayed((d) => ({ ...d, height: d.width }));
    const widthMm = displayedLabel('mm').width;
    applyLabelSize(widthMm, widthMm);
  }, [displayed]);

  const onSizeChange = useCallback((widthMm: number, heightMm: number, marginMm: number, labelType: LabelType) => {
    applyLabelSize(widthMm, heightMm, marginMm, labelType);
  }, []);

  return (
    <>
      <div
        ref={barRef}
        // One row where the workspace has the room; on a narrow one (a small or high-density screen) it wraps
        // onto a second row rather than running out of the window.
        className="absolute bottom-6 left-1/2 z-10 flex w-max max-w-[calc(100%-1rem)] -translate-x-1/2 flex-wrap items-center justify-center gap-3 whitespace-nowrap rounded-xl bg-white px-3 py-1.5 shadow-lg"
        data-grid-controls=""
      >
        <button
          type="button"
          className="flex items-center gap-2 rounded-md px-2 py-1 text-sm font-medium text-[rgb(55,65,81)] hover:bg-[#f3f4f6]"
          title="Configure Label Size"
          data-label-size=""
          onClick={() => setSetupOpen(true)}
        >
          <Settings size={16} aria-hidden="true" />
          {labelSizeText(displayed.width, displayed.height, displayed.type, rulerUnit)}
        </button>
        <Divider />
        <Switch label="Grid" checked={isGridVisible} onToggle={toggleGrid} />
        <Divider />
        <Switch label="Ruler" checked={isRulerVisible} onToggle={toggleRuler} />
        {isRulerVisible && <UnitSwitch unit={rulerUnit} onChange={setRulerUnit} />}
        <Divider />
        <ZoomGroup />
      </div>
      <LabelSetupDialog
        isOpen={setupOpen}
        onClose={() => setSetupOpen(false)}
        onSizeChange={onSizeChange}
        currentWidth={displayed.width}
        currentHeight={displayed.type === 'circle' ? displayed.width : displayed.height}
        labelType={displayed.type}
      />
    </>
  );
}
