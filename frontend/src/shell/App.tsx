import { useEffect } from 'react';
import { invokeCommand, isInsideShell } from '../bridge';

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

export default function App() {
  useEffect(() => scheduleReadySignal(), []);
  return (
    <div className="app-root-shell font-sans">
      <div className="app-main-window" data-testid="app-main-window" />
    </div>
  );
}
