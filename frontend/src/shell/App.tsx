import { useEffect, useRef, useState } from 'react';
import { invokeCommand, isInsideShell } from '../bridge';
import { exposeForAutomation } from '../designer/canvas/automation';
import { CanvasStage } from '../designer/canvas/CanvasStage';
import { getLabelParameters, PIXELS_PER_MM, setLabelParameters, type LabelParameters } from '../designer/labelParameters';
import { loadLabelSettings } from '../designer/labelSettings';

/** How long after mounting the page tells the native side that it is ready. */
export const READY_SIGNAL_DELAY_MS = 100;

/** Schedules the one ready report of this page load; the returned function cancels it. */
export function scheduleReadySignal(): () => void {
  if (!isInsideShell()) return () => undefined;
  const timer = window.setTimeout(() => {
    invokeCommand('set_complete', { task: 'frontend' }).catch((error) => {
      console.debug('Failed to signal frontend ready:', error);
    });
  }, READY_SIGNAL_DELAY_MS);
  return () => window.clearTimeout(timer);
}

/** A page global as a number; the fallback when that is 0 or not a number. */
function numberOr(value: unknown, fallback: number): number {
  const n = Number(value);
  return Number.isFinite(n) && n !== 0 ? n : fallback;
}

/** A label side in the default name: whole numbers without decimals, others in their shortest form. */
function nameNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  const whole = Math.round(value);
  return Math.abs(value - whole) <= 0.000001 ? String(whole) : String(value);
}

/**
 * Settles the label parameters before any other part reads them: the stored label settings when no design
 * is handed in, then the defaults for what is still missing, and the default name.
 */
export function settleLabelParameters(): LabelParameters {
  const page = getLabelParameters();
  const handedIn =
    (typeof page.designKey === 'string' && page.designKey.trim() !== '') ||
    (page.labelContent !== null && page.labelContent !== undefined) ||
    (typeof page.designId === 'number' && page.designId > 0);
  const values: Partial<LabelParameters> = { ...page };
  if (!handedIn) {
    values.isNewDesign = true;
    const stored = loadLabelSettings();
    if (stored) {
      values.labelWidth = stored.widthMm;
      values.labelHeight = stored.labelType === 'circle' ? stored.widthMm : stored.heightMm;
      values.labelMargin = stored.marginMm;
      values.labelType = stored.labelType;
    }
  }
  if (!values.labelName) values.labelName = 'New Design';
  if (!values.designId) values.designId = 0;
  if (values.designKey === undefined) values.designKey = '';
  values.labelWidth = numberOr(values.labelWidth, 60);
  values.labelHeight = numberOr(values.labelHeight, 30);
  values.labelMargin = numberOr(values.labelMargin, 0);
  if (!values.labelType) values.labelType = 'rectangle';
  values.pixelsPerMm = numberOr(values.pixelsPerMm, PIXELS_PER_MM);
  if (values.labelName.trim() === '' || values.labelName === 'New Design') {
    values.labelName = `${values.labelType}_${nameNumber(values.labelWidth)}x${nameNumber(values.labelHeight)}`;
  }
  setLabelParameters(values);
  const { designId, designKey, labelName, labelWidth, labelHeight, labelType, pixelsPerMm } = values;
  console.log('Global configuration initialized:', { designId, designKey, labelName, labelWidth, labelHeight, labelType, pixelsPerMm });
  return { ...getLabelParameters() } as LabelParameters;
}

function useWindowSize() {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}

export default function App() {
  // Settled once, during the first render, so that no part below reads the label before it is settled.
  const settled = useRef(false);
  if (!settled.current) {
    settled.current = true;
    settleLabelParameters();
    exposeForAutomation();
  }
  useEffect(() => scheduleReadySignal(), []);
  const size = useWindowSize();
  return (
    <div className="app-root-shell font-sans">
      <div className="app-main-window" data-testid="app-main-window">
        <div className="workspace-area" style={{ position: 'relative', width: size.width, height: size.height }}>
          <CanvasStage width={size.width} height={size.height} />
        </div>
      </div>
    </div>
  );
}
