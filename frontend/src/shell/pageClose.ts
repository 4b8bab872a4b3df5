// The page's side of closing its window. The shell hands every close request to the page first; the page
// holds it back, asks the "Unsaved Changes" question when the design has changes that are not saved, and
// then destroys the window once, itself. It never asks the shell to close a second time: a second request
// would only come back here as another close request.
//
// While the question is on screen the page holds the close (the shell then watches that the page still
// answers, and offers to close a page that stops answering). A request that arrives meanwhile leaves the
// question as it is. A request that comes while a save runs waits for that save: the window never closes
// under it, and its outcome decides as if the request came after it.

import { getCurrentWindow, isInsideShell, type ShellWindow, type UnlistenFn } from '../bridge';
import type { SaveService } from '../library/saveService';

export interface PageCloseOptions {
  /** Runs at every request that is taken up, before anything is asked: what must be kept whatever the answer. */
  beforeClose?: () => void;
  /**
   * Settles once what the page sent the shell has been carried out (the recovery copy's last write or
   * removal); the window is destroyed after that, or after `DESTROY_WAIT_LIMIT_MS` at most.
   */
  beforeDestroy?: () => Promise<void>;
  /** The window whose requests are answered; the page's own by default. */
  shellWindow?: ShellWindow;
}

/** The longest a window waits, once the user let it go, for what the page sent the shell to be carried out. */
export const DESTROY_WAIT_LIMIT_MS = 10_000;

/** Resolves when `work` settles, or after `ms` at most. */
function settledOrAfter(work: Promise<void>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    work.then(
      () => {
        clearTimeout(timer);
        resolve();
      },
      (error: unknown) => {
        clearTimeout(timer);
        console.error('What the page sent before its window went failed:', error);
        resolve();
      },
    );
  });
}

/** Resolves once no save of the flow is running. */
function saveSettled(flow: SaveService): Promise<void> {
  return new Promise((resolve) => {
    if (!flow.isSaving()) {
      resolve();
      return;
    }
    const stop = flow.subscribe(() => {
      if (flow.isSaving()) return;
      stop();
      resolve();
    });
  });
}

/**
 * Answers the window's close requests for as long as the page lives; outside the shell there are none.
 * The returned function stops answering.
 */
export function installPageClose(flow: SaveService, { beforeClose, beforeDestroy, shellWindow }: PageCloseOptions = {}): () => void {
  if (!shellWindow && !isInsideShell()) return () => undefined;
  const shell = shellWindow ?? getCurrentWindow();
  // 'open': no request stands; 'deciding': a request is taken (waiting for a save, or for the user's answer);
  // 'destroying': the window is on its way out.
  let phase: 'open' | 'deciding' | 'destroying' = 'open';
  let held = false;
  let ended = false;
  let unlisten: UnlistenFn | null = null;

  const hold = () => {
    if (held) return;
    held = true;
    shell.holdClose().catch(() => undefined);
  };
  const destroy = async () => {
    phase = 'destroying';
    if (beforeDestroy) {
      // A turn first: the answer that lets the window go is still being carried out by the save flow (a
      // "Don't Save" or a save removes the recovery copy after this returns), and that must be sent first.
      await new Promise((resolve) => setTimeout(resolve, 0));
      await settledOrAfter(beforeDestroy(), DESTROY_WAIT_LIMIT_MS);
    }
    await shell.destroy().catch((error: unknown) => {
      // The window stays: the next request is taken up anew.
      console.error('Failed to close the window:', error);
      phase = 'open';
      held = false;
    });
  };
  const stay = () => {
    phase = 'open';
    held = false;
    shell.releaseClose().catch(() => undefined);
  };

  const decide = async () => {
    if (flow.isSaving()) {
      hold();
      await saveSettled(flow);
    }
    if (!flow.hasUnsavedChanges()) {
      await destroy();
      return;
    }
    hold();
    flow.guard({ proceed: () => void destroy(), stayed: stay });
  };

  shell
    .onCloseRequested(async (event) => {
      // Held back always: the window goes only when this page destroys it.
      event.preventDefault();
      if (phase !== 'open') return;
      phase = 'deciding';
      try {
        beforeClose?.();
      } catch (error) {
        // The window closes all the same.
        console.error('Failed to keep what a close keeps:', error);
      }
      await decide();
    })
    .then(
      (stop) => {
        if (ended) stop();
        else unlisten = stop;
      },
      () => undefined,
    );
  return () => {
    ended = true;
    unlisten?.();
  };
}
