// The native save dialog, answered as a user does: real X key presses in GTK's file chooser.

import assert from 'node:assert/strict';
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
  let id = '';
  for (let i = 0; i < 100 && !id; i++) {
    try {
      id = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Save$'], { encoding: 'utf8' }).trim().split('\n')[0];
    } catch {
      await sleep(100);
    }
  }
  assert.ok(id, 'the save dialog did not appear');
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
  for (let i = 0; i < 50; i++) {
    try {
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Save$']);
      await sleep(100);
    } catch {
      return;
    }
  }
}

export async function waitForFile(path) {
  await until(() => existsSync(path), `${path} to be written`);
  return readFileSync(path);
}
