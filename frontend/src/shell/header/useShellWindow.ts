// What the title bar knows of the window it lives in: whether the shell's window operations answer, the
// platform, and whether the window is maximised, kept up to date on every resize.

import { useEffect, useState } from 'react';
import { getCurrentWindow, type UnlistenFn } from '../../bridge';

export interface ShellWindowState {
  maximized: boolean;
  insideShell: boolean;
  onMac: boolean;
  /** The window has answered the first question. */
  answered: boolean;
}

export function isMacUserAgent(userAgent: string = navigator.userAgent): boolean {
  return userAgent.toLowerCase().includes('mac');
}

export function useShellWindow(): [ShellWindowState, (maximized: boolean) => void] {
  const [state, setState] = useState<ShellWindowState>({ maximized: false, insideShell: true, onMac: false, answered: false });
  const setMaximized = (maximized: boolean) => setState((s) => ({ ...s, maximized }));

  useEffect(() => {
    let live = true;
    const shellWindow = getCurrentWindow();
    shellWindow.isMaximized().then(
      (maximized) => {
        if (live) setState({ maximized, insideShell: true, onMac: isMacUserAgent(), answered: true });
      },
      (error) => {
        if (live) setState((s) => ({ ...s, insideShell: false }));
        console.warn('Window controls are not available outside the application:', error);
      },
    );
    let unlisten: UnlistenFn | null = null;
    shellWindow
      .onResized(() => {
        shellWindow.isMaximized().then(
          (maximized) => {
            if (live) setState((s) => ({ ...s, maximized }));
          },
          () => undefined,
        );
      })
      .then(
        (stop) => {
          if (live) unlisten = stop;
          else stop();
        },
        (error) => console.warn('Failed to setup resize listener:', error),
      );
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);

  return [state, setMaximized];
}
