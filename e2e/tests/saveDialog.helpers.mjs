// The native save dialog, answered as a user does: real X key presses in GTK's file chooser.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { OUT, sleep, until } from '../wd.mjs';
import { activateWindow } from '../keys.mjs';

/**
 * Answers the native save dialog with real X key presses: the path (a full one, or a bare name that lands in
 * the folder the dialog shows) in the name field, then Enter; null cancels.
 */
export async function answerSaveDialog(path, shot) {
  const id = await until(saveDialogShown, 'the save dialog to appear', { timeoutMs: 30000 });
  // GTK's file chooser fills itself in a moment after it is shown, and X does not tell when: keys typed
  // before that are lost, and the picture would show it half drawn.
  await sleep(500);
  if (shot) execFileSync('import', ['-window', 'root', join(OUT, `${shot}.png`)]);
  activateWindow(id);
  if (path === null) {
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape']);
  } else {
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    execFileSync('xdotool', ['type', '--delay', '5', path]);
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Return']);
  }
  // As before, a dialog that stays is left for the caller's next step to find.
  await until(() => !saveDialogShown(), 'the save dialog to close', { timeoutMs: 5000 }).catch(() => {});
}

/** The id of the save dialog on the screen, or '' while there is none. */
function saveDialogShown() {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Save$'], { encoding: 'utf8' }).trim().split('\n')[0];
  } catch {
    return '';
  }
}

export async function waitForFile(path) {
  await until(() => existsSync(path), `${path} to be written`);
  return readFileSync(path);
}
