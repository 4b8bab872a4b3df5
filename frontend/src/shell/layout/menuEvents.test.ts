import { afterEach, describe, expect, it, vi } from 'vitest';
import { setTransport } from '../../bridge';
import { deliverForTest } from '../../bridge/events';
import { showErrorAlert } from '../../kit/alerts';
import { createUiStore } from '../../designer/uiStore';
import { listenToMenuEvents, userManualFailureText } from './menuEvents';

vi.mock('../../kit/alerts', async (original) => ({ ...(await original<object>()), showErrorAlert: vi.fn(async () => undefined) }));

afterEach(() => {
  setTransport(null);
  vi.clearAllMocks();
});

describe('the user manual that did not open', () => {
  it.each([
    [
      'no program for it',
      { path: '/opt/quorix/share/quorix/README.html', found: true, error: 'No application is registered as handling this file.' },
      'No program could open the user manual (No application is registered as handling this file). Open it in a web browser yourself: /opt/quorix/share/quorix/README.html',
    ],
    [
      'a failure without words',
      { path: '/x/README.html', found: true, error: '' },
      'No program could open the user manual. Open it in a web browser yourself: /x/README.html',
    ],
    ['a missing file', { path: '/x/README.html', found: false, error: 'Resource file not found: README.html' }, 'The user manual is missing. It belongs at /x/README.html'],
  ])('%s is explained with where the manual lies', (_, failure, text) => {
    expect(userManualFailureText(failure)).toBe(text);
  });
});

describe('the menu events', () => {
  /** A shell that hands out listener ids per event. */
  function shell() {
    const ids = new Map<string, number>();
    setTransport(async (cmd, args) => {
      if (cmd !== 'plugin:event|listen') return null;
      const id = ids.size + 1;
      ids.set(String((args as Record<string, unknown> | undefined)?.event), id);
      return id;
    });
    return (event: string, payload: unknown) => deliverForTest({ event, payload, id: ids.get(event)! });
  }

  it('About opens the about dialog; a manual that did not open is told in an alert; both stop when ended', async () => {
    const send = shell();
    const ui = createUiStore();
    const stop = listenToMenuEvents(ui);
    await vi.waitFor(() => expect(send('show-about', null)).toBe(true));
    expect(ui.getState().openDialogs).toEqual(['about']);
    expect(send('user-manual-failed', { path: '/x/README.html', found: false, error: '' })).toBe(true);
    expect(showErrorAlert).toHaveBeenCalledWith('Failed to Open User Manual', 'The user manual is missing. It belongs at /x/README.html');
    stop();
    ui.getState().closeAboutDialog();
    expect(send('show-about', null)).toBe(false);
    expect(ui.getState().openDialogs).toEqual([]);
  });
});
