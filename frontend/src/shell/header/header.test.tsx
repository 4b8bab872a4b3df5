import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { setTransport } from '../../bridge';
import { deliverForTest } from '../../bridge/events';
import { useDesignStore } from '../../designer/designStore';
import { cleanup, click, render, typeInto } from '../../kit/testing';
import { AppHeader } from './AppHeader';
import { navigation } from './useUnsavedChanges';
import { getLabelParameters, setLabelParameters } from '../../designer/labelParameters';
import { SaveServiceProvider } from '../../library/SaveFlow';
import { createSaveService, type SaveService } from '../../library/saveService';

/** A native side for the window: answers the window operations and hands out listener ids. */
function fakeShell({ maximized = false, fail = [] as string[] } = {}) {
  const calls: string[] = [];
  const listeners = new Map<string, number>();
  let nextId = 1;
  const state = { maximized };
  setTransport(async (cmd, args) => {
    calls.push(cmd);
    if (fail.includes(cmd)) throw new Error(`${cmd} failed`);
    if (cmd === 'plugin:event|listen') {
      const id = nextId++;
      listeners.set(String((args as Record<string, unknown> | undefined)?.event), id);
      return id;
    }
    if (cmd === 'plugin:window|is_maximized') return state.maximized;
    if (cmd === 'plugin:window|maximize') state.maximized = true;
    if (cmd === 'plugin:window|unmaximize') state.maximized = false;
    return null;
  });
  const resize = async () => {
    await act(async () => {
      deliverForTest({ event: 'quorix://resize', payload: null, id: listeners.get('quorix://resize')! });
      await Promise.resolve();
    });
  };
  return { calls, state, resize };
}

let saveFlow: SaveService;
let stopTracking: (() => void) | null = null;

async function mount(title = 'rectangle_60x30 (60 \u00d7 30mm)') {
  saveFlow = createSaveService();
  // As the shell does where it makes the service.
  stopTracking = saveFlow.trackChanges();
  const rendered = render(
    <SaveServiceProvider service={saveFlow}>
      <AppHeader title={title} />
    </SaveServiceProvider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return rendered;
}

const byTitle = (title: string) => document.querySelector<HTMLButtonElement>(`button[title="${title}"]`);

beforeEach(() => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  useDesignStore.getState().loadDesign([]);
});

afterEach(() => {
  stopTracking?.();
  stopTracking = null;
  cleanup();
  setTransport(null);
  vi.restoreAllMocks();
  setLabelParameters({ labelName: undefined });
});

describe('window buttons', () => {
  it('inside the shell on Linux: minimise, maximise (which turns into restore) and close', async () => {
    const shell = fakeShell();
    await mount();
    expect(document.querySelector('[data-window-divider]')).not.toBeNull();
    expect([...document.querySelectorAll('[data-window-buttons] button')].map((b) => b.getAttribute('aria-label'))).toEqual([
      'Minimize window',
      'Maximize window',
      'Close window',
    ]);
    click(byTitle('Minimize')!);
    await act(async () => click(byTitle('Maximize')!));
    expect(shell.calls.filter((c) => c.startsWith('plugin:window|'))).toEqual([
      'plugin:window|is_maximized',
      'plugin:window|minimize',
      'plugin:window|is_maximized',
      'plugin:window|maximize',
    ]);
    expect(byTitle('Restore')).not.toBeNull();
    await act(async () => click(byTitle('Restore')!));
    expect(shell.calls.at(-1)).toBe('plugin:window|unmaximize');
    expect(byTitle('Maximize')).not.toBeNull();
    click(byTitle('Close')!);
    expect(shell.calls.at(-1)).toBe('plugin:window|close');
  });

  it('a window maximised by other means shows Restore at the next resize notification', async () => {
    const shell = fakeShell();
    await mount();
    expect(byTitle('Maximize')).not.toBeNull();
    shell.state.maximized = true;
    await shell.resize();
    expect(byTitle('Restore')).not.toBeNull();
  });

  it('a failed maximise is logged and leaves the button as it was', async () => {
    fakeShell({ fail: ['plugin:window|maximize'] });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await mount();
    await act(async () => click(byTitle('Maximize')!));
    expect(error.mock.calls[0][0]).toBe('Failed to toggle maximize window:');
    expect(byTitle('Maximize')).not.toBeNull();
  });

  it.each([
    ['on macOS', () => {
      fakeShell();
      vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15');
    }],
    ['outside the application shell', () => undefined],
  ])('no window buttons and no divider %s', async (_, setup) => {
    setup();
    await mount();
    expect(document.querySelector('[data-window-buttons]')).toBeNull();
    expect(document.querySelector('[data-window-divider]')).toBeNull();
    expect(byTitle('Print')).not.toBeNull();
  });
});

describe('title, history and dialogs', () => {
  it('Undo is disabled at start, enabled after an add, and after undoing Redo is enabled instead', async () => {
    await mount();
    expect([byTitle('Undo')!.disabled, byTitle('Redo')!.disabled]).toEqual([true, true]);
    act(() => useDesignStore.getState().addShape('circle'));
    expect([byTitle('Undo')!.disabled, byTitle('Redo')!.disabled]).toEqual([false, true]);
    click(byTitle('Undo')!);
    expect(useDesignStore.getState().shapes).toHaveLength(0);
    expect([byTitle('Undo')!.disabled, byTitle('Redo')!.disabled]).toEqual([true, false]);
    click(byTitle('Redo')!);
    expect(useDesignStore.getState().shapes).toHaveLength(1);
  });

  it('renaming offers "New Label" for an empty name and writes the new name to the label', async () => {
    await mount();
    const title = document.querySelector<HTMLElement>('[data-title-text]')!;
    expect(title.title).toBe('Click to rename');
    click(title);
    const field = document.querySelector<HTMLInputElement>('#nameInput')!;
    expect(field.value).toBe('New Label');
    expect(document.body.textContent).toContain('Rename Label');
    typeInto(field, '  Shelf A ');
    click([...document.querySelectorAll('button')].find((b) => b.textContent === 'Rename')!);
    expect(getLabelParameters().labelName).toBe('Shelf A');
    expect(document.querySelector('#nameInput')).toBeNull();
    click(title);
    expect(document.querySelector<HTMLInputElement>('#nameInput')!.value).toBe('Shelf A');
  });
});

describe('unsaved changes', () => {
  const unload = () => {
    const event = new Event('beforeunload', { cancelable: true }) as BeforeUnloadEvent;
    window.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it('asks before unloading after a change of the design or a rename, not after a reset', async () => {
    await mount();
    expect(unload()).toBe(false);
    act(() => useDesignStore.getState().addShape('circle'));
    expect(unload()).toBe(true);
    // As a save or a "Don't Save" leaves the mark.
    act(() => saveFlow.markUnchanged());
    expect(unload()).toBe(false);
    act(() => useDesignStore.getState().selectAllShapes());
    expect(unload()).toBe(false);
    click(document.querySelector<HTMLElement>('[data-title-text]')!);
    click([...document.querySelectorAll('button')].find((b) => b.textContent === 'Rename')!);
    expect(unload()).toBe(true);
  });

  it('a step back in the history reloads "/" at once without changes, and asks through the save prompt with them', async () => {
    const load = vi.spyOn(navigation, 'load').mockImplementation(() => undefined);
    await mount();
    window.dispatchEvent(new PopStateEvent('popstate'));
    expect(load).toHaveBeenCalledWith('/');
    load.mockClear();

    const ask = vi.spyOn(saveFlow, 'askBeforeLeaving');
    act(() => useDesignStore.getState().addShape('circle'));
    act(() => {
      window.dispatchEvent(new PopStateEvent('popstate'));
    });
    expect(ask).toHaveBeenCalledWith('/');
    expect(load).not.toHaveBeenCalled();
    expect(document.querySelector('[data-unsaved-changes-dialog]')).not.toBeNull();
  });
});
