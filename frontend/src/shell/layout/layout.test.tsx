import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { setTransport } from '../../bridge';
import { createDesignStore } from '../../designer/designStore';
import { setLabelParameters } from '../../designer/labelParameters';
import { SaveServiceProvider } from '../../library/SaveFlow';
import { createSaveService } from '../../library/saveService';
import { getShapeDefaults } from '../../designer/shapes/model';
import type { Shape } from '../../designer/shapes/types';
import { buildStageJson } from '../../library';
import { tooManyShapesText } from '../../library/designLoader';
import { showErrorAlert } from '../../kit/alerts';
import { cleanup, render } from '../../kit/testing';
import { defaultFontFamilies, useUiStore, type DialogName } from '../../designer/uiStore';
import { canvasAreaSize, EditorDialog, loadHandedInDesign, useTitleText } from './AppMainWindow';
import { getInterfaceFonts, loadFontFamilies, parseFontList } from './interfaceFonts';
import { buildTitleText, formatTitleNumber } from './titleText';

vi.mock('../../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));

const globals = ['labelWidth', 'labelHeight', 'labelContent'] as const;

afterEach(() => {
  cleanup();
  setTransport(null);
  useUiStore.getState().setRulerUnit('mm');
  useUiStore.setState({ openDialogs: [] });
  for (const name of globals) (window as unknown as Record<string, unknown>)[name] = undefined;
  setLabelParameters({ labelName: undefined });
  document.documentElement.style.removeProperty('--font-interface');
  vi.restoreAllMocks();
});

describe('title text', () => {
  it.each([
    ['rectangle_60x30', 60, 30, 'mm', 'rectangle_60x30 (60 \u00d7 30mm)'],
    ['rectangle_60x30', 60 / 25.4, 30 / 25.4, 'in', 'rectangle_60x30 (2.36 \u00d7 1.18in)'],
    ['Shelf A', 25.5, 10.25, 'mm', 'Shelf A (25.5 \u00d7 10.25mm)'],
    ['Tag', 100 / 25.4, 200 / 25.4, 'in', 'Tag (3.94 \u00d7 7.87in)'],
    ['Round', 50.8 / 25.4, 50.8 / 25.4, 'in', 'Round (2 \u00d7 2in)'],
  ] as const)('%s %d × %d %s', (name, w, h, unit, text) => {
    expect(buildTitleText(name, w, h, unit)).toBe(text);
  });

  it.each([
    [100, '100'],
    [10.5, '10.5'],
    [0.004, '0'],
    [1.999, '2'],
  ])('%d is written %s', (value, text) => {
    expect(formatTitleNumber(value)).toBe(text);
  });

  it('follows a rename, a new label size and the ruler unit at once', () => {
    setLabelParameters({ labelName: 'rectangle_60x30', labelWidth: 60, labelHeight: 30 });
    const shown: string[] = [];
    function Probe() {
      shown.push(useTitleText());
      return null;
    }
    render(
      <SaveServiceProvider service={createSaveService()}>
        <Probe />
      </SaveServiceProvider>,
    );
    expect(shown.at(-1)).toBe('rectangle_60x30 (60 \u00d7 30mm)');
    act(() => setLabelParameters({ labelName: 'Shelf A' }));
    expect(shown.at(-1)).toBe('Shelf A (60 \u00d7 30mm)');
    act(() => useUiStore.getState().setRulerUnit('in'));
    expect(shown.at(-1)).toBe('Shelf A (2.36 \u00d7 1.18in)');
    act(() => {
      window.labelWidth = 100;
      window.labelHeight = 50;
    });
    expect(shown.at(-1)).toBe('Shelf A (3.94 \u00d7 1.97in)');
    act(() => setLabelParameters({ labelName: '' }));
    expect(shown.at(-1)).toBe('New Design (3.94 \u00d7 1.97in)');
  });
});

describe('the application dialogs', () => {
  it('opening or closing one draws that dialog again and no other', () => {
    const drawn: string[] = [];
    const dialog = (name: DialogName) => (
      <EditorDialog name={name}>
        {(isOpen) => {
          drawn.push(`${name} ${isOpen ? 'open' : 'closed'}`);
          return null;
        }}
      </EditorDialog>
    );
    render(
      <>
        {dialog('export')}
        {dialog('shortcutsHelp')}
        {dialog('about')}
      </>,
    );
    drawn.length = 0;
    act(() => useUiStore.getState().openExportDialog());
    act(() => useUiStore.getState().openShortcutsHelp());
    act(() => useUiStore.getState().closeShortcutsHelp());
    act(() => useUiStore.getState().setRulerUnit('in'));
    expect(drawn).toEqual(['export open', 'shortcutsHelp open', 'shortcutsHelp closed']);
  });
});

describe('canvas area', () => {
  it('a 1,000 × 600 px window leaves 656 × 544 px for the canvas', () => {
    expect(canvasAreaSize(1000, 600)).toEqual({ width: 656, height: 544 });
  });
});

describe('font families at start', () => {
  it.each([
    ['"Manrope", "Oswald",\n  "Courier Quorix"', ['Manrope', 'Oswald', 'Courier Quorix']],
    ["'Manrope', 'Segoe UI'", ['Manrope', 'Segoe UI']],
    ['  Arial ,, Verdana  ', ['Arial', 'Verdana']],
    ['', []],
  ])('%j is read as %j', (text, families) => {
    expect(parseFontList(text)).toEqual(families);
  });

  it('uses the 13 default families when the style sheet defines no --font-interface', () => {
    expect(getInterfaceFonts()).toEqual([...defaultFontFamilies]);
    document.documentElement.style.setProperty('--font-interface', '"Oswald", "Arial"');
    expect(getInterfaceFonts()).toEqual(['Oswald', 'Arial']);
  });

  it('appends the installed families after the interface ones, without offering a family twice', async () => {
    const calls: string[] = [];
    setTransport(async (cmd) => {
      calls.push(cmd);
      return ['Arial', 'DejaVu Sans', 'Manrope', 'Noto Mono'];
    });
    await loadFontFamilies();
    expect(calls).toEqual(['list_system_fonts']);
    expect(useUiStore.getState().fontFamilies).toEqual([...defaultFontFamilies, 'DejaVu Sans', 'Noto Mono']);
  });

  it.each([
    ['fails', async () => Promise.reject(new Error('Command list_system_fonts not found'))],
    ['answers an empty list', async () => []],
  ])('keeps the interface families when the font list %s', async (_, transport) => {
    vi.spyOn(console, 'debug').mockImplementation(() => undefined);
    useUiStore.getState().setFontFamilies(['Stale']);
    setTransport(transport);
    await loadFontFamilies();
    expect(useUiStore.getState().fontFamilies).toEqual([...defaultFontFamilies]);
  });
});

describe('design handed in by the page', () => {
  const shape = { id: 's1', type: 'rectangle', x: 10, y: 10, width: 20, height: 20 };

  it.each([
    ['a list of shapes', [shape], ['s1']],
    ['a stored stage object', buildStageJson([{ ...getShapeDefaults('rectangle'), ...shape, name: 'Rectangle 1' } as Shape], { width: 200, height: 100 }), ['s1']],
  ])('loads %s into the design', (_, content, ids) => {
    const store = createDesignStore();
    window.labelContent = content;
    loadHandedInDesign(store);
    expect(store.getState().shapes.map((s) => s.id)).toEqual(ids);
  });

  it.each([
    ['none', null],
    ['an empty list', []],
    ['something unreadable', 42],
  ])('leaves the design unchanged for %s', (_, content) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const store = createDesignStore();
    store.getState().addShape('circle', { id: 'kept' });
    window.labelContent = content;
    loadHandedInDesign(store);
    expect(store.getState().shapes.map((s) => s.id)).toEqual(['kept']);
  });

  it('refuses a design of more shapes than the editor works with, with an alert', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createDesignStore();
    store.getState().addShape('circle', { id: 'kept' });
    window.labelContent = Array.from({ length: 10_001 }, (_, i) => ({ ...shape, id: `s${i}` }));
    loadHandedInDesign(store);
    expect(store.getState().shapes.map((s) => s.id)).toEqual(['kept']);
    expect(showErrorAlert).toHaveBeenCalledWith('Open Failed', tooManyShapesText(10_001));
  });
});
