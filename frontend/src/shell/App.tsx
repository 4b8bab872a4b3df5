import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { beginWork, invokeCommand, isInsideShell, reportUnsaved } from '../bridge';
import { exposeForAutomation } from '../designer/canvas/automation';
import { defaultLabelName, getLabelParameters, PIXELS_PER_MM, setLabelParameters, takeHandedInIdentity, type LabelParameters } from '../designer/labelParameters';
import { loadLabelSettings } from '../designer/labelSettings';
import { persistLabelSettings } from '../designer/persistLabelSettings';
import { SaveServiceProvider } from '../library/SaveFlow';
import { createPageRecoveryKeeper, installRecovery } from '../library/recoveryCopy';
import { createSaveService, type SaveService } from '../library/saveService';
import { navigation } from './header/useUnsavedChanges';
import { installPageClose } from './pageClose';
import { AppMainWindow } from './layout/AppMainWindow';

/** How long after mounting the page tells the native side that it is ready. */
export const READY_SIGNAL_DELAY_MS = 100;
export const READY_MARK = 'quorix:frontend-reported';

/** Schedules the one ready report of this page load; the returned function cancels it. */
export function scheduleReadySignal(): () => void {
  if (!isInsideShell()) return () => undefined;
  const timer = window.setTimeout(() => {
    // The moment of the report, for the start-up benchmark (it reads the page's performance marks).
    performance.mark?.(READY_MARK);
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

/**
 * Settles the label parameters before any other part reads them: the stored label settings when no design
 * is handed in, then the defaults for what is still missing, and the default name.
 */
export function settleLabelParameters(): LabelParameters {
  takeHandedInIdentity();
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
    values.labelName = defaultLabelName(values.labelType, values.labelWidth, values.labelHeight);
  }
  setLabelParameters(values);
  const { designId, designKey, labelName, labelWidth, labelHeight, labelType, pixelsPerMm } = values;
  console.log('Global configuration initialized:', { designId, designKey, labelName, labelWidth, labelHeight, labelType, pixelsPerMm });
  return { ...getLabelParameters() } as LabelParameters;
}

/**
 * Tells the native side, for as long as the flow runs a save, that the page is at work: a large design's
 * save keeps the page from answering for a while, and must not be taken for a hung page. The returned
 * function stops it.
 */
export function reportSavesAsWork(flow: SaveService): () => void {
  let end: (() => void) | null = null;
  const follow = () => {
    if (flow.isSaving() && !end) end = beginWork();
    else if (!flow.isSaving() && end) {
      end();
      end = null;
    }
  };
  const stop = flow.subscribe(follow);
  follow();
  return () => {
    stop();
    end?.();
  };
}

/**
 * Stores the label settings when the page unloads (a close of the window stores them too, see
 * `installPageClose`). The returned function stops that.
 */
export function installSettingsPersistence(): () => void {
  const onBeforeUnload = () => persistLabelSettings();
  window.addEventListener('beforeunload', onBeforeUnload);
  return () => window.removeEventListener('beforeunload', onBeforeUnload);
}

export default function App() {
  // Settled once, during the first render, so that no part below reads the label before it is settled.
  const settled = useRef(false);
  if (!settled.current) {
    settled.current = true;
    settleLabelParameters();
    exposeForAutomation();
  }
  // The page's one save flow, handed down to everything that saves or would leave the design on screen, and
  // the recovery copy that follows what it has not saved.
  const [{ saveFlow, recovery }] = useState(() => {
    const keeper = createPageRecoveryKeeper(() => flow.hasUnsavedChanges());
    const flow = createSaveService({
      navigate: (address) => navigation.load(address),
      onSaved: (saved) => console.log('Design saved successfully:', saved),
      onUnsavedChange: reportUnsaved,
      onChanged: keeper.changed,
      onDesignSafe: keeper.settled,
    });
    return { saveFlow: flow, recovery: keeper };
  });
  // From before any part below draws a design: a design handed in counts as unsaved, as it is in no library.
  useLayoutEffect(() => saveFlow.trackChanges(), [saveFlow]);
  useEffect(() => installSettingsPersistence(), []);
  useEffect(
    () => installPageClose(saveFlow, { beforeClose: () => persistLabelSettings(), beforeDestroy: () => recovery.carriedOut() }),
    [saveFlow, recovery],
  );
  useEffect(() => reportSavesAsWork(saveFlow), [saveFlow]);
  useEffect(() => installRecovery(saveFlow, recovery), [saveFlow, recovery]);
  useEffect(() => scheduleReadySignal(), []);
  return (
    <div className="app-root-shell font-sans">
      <SaveServiceProvider service={saveFlow}>
        <AppMainWindow />
      </SaveServiceProvider>
    </div>
  );
}
