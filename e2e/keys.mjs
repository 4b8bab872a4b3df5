// Real X key presses, which go through GTK (and its menu accelerators) as a user's would.

import { execFileSync } from 'node:child_process';

export function pressKeys(...keys) {
  execFileSync('xdotool', ['key', '--clearmodifiers', ...keys]);
}

/** Gives the window the input focus and waits until it has it, so that the next keys reach it. */
export function activateWindow(id) {
  execFileSync('xdotool', ['windowactivate', '--sync', id]);
}

export function activeWindowName() {
  try {
    return execFileSync('xdotool', ['getactivewindow', 'getwindowname'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

export function windowState(id) {
  return execFileSync('xprop', ['-id', id, '_NET_WM_STATE'], { encoding: 'utf8' });
}
