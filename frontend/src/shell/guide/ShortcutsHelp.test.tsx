import { afterEach, describe, expect, it, vi } from 'vitest';
import { ShortcutsHelp } from './ShortcutsHelp';
import { FAQ_CARDS, splitKeyText } from './guideContent';
import { cleanup, click, key, render } from '../../kit/testing';
import { AppHeader } from '../header/AppHeader';
import { SaveServiceProvider } from '../../library/SaveFlow';
import { createSaveService } from '../../library/saveService';

afterEach(cleanup);

describe('splitting key texts at [MOUSE]', () => {
  it.each([
    ['Shift + [MOUSE] Click', [{ kind: 'text', text: 'Shift +' }, { kind: 'mouse', text: 'Click' }]],
    ['[MOUSE] Scroll', [{ kind: 'text', text: '' }, { kind: 'mouse', text: 'Scroll' }]],
    ['A [MOUSE] B [MOUSE]', [{ kind: 'text', text: 'A' }, { kind: 'mouse', text: 'B' }, { kind: 'mouse', text: '' }]],
    ['Alt + Ctrl + [', [{ kind: 'text', text: 'Alt + Ctrl + [' }]],
  ])('%s', (keys, parts) => {
    expect(splitKeyText(keys)).toEqual(parts);
  });
});

describe('ShortcutsHelp', () => {
  it('draws nothing while closed', () => {
    expect(render(<ShortcutsHelp isOpen={false} onClose={() => undefined} />).container.innerHTML).toBe('');
  });

  it('shows the heading, the five questions and the shortcuts in order, with pointer icons', () => {
    const { container } = render(<ShortcutsHelp isOpen onClose={() => undefined} />);
    expect(container.querySelector('h2')!.textContent).toBe('User Guide');
    expect([...container.querySelectorAll('h3')].map((h) => h.textContent)).toEqual(['Frequently Asked Questions', 'Keyboard Shortcuts']);
    expect([...container.querySelectorAll('h4')].map((h) => h.textContent)).toEqual([
      'How do I add shapes to my design?',
      'How do I resize objects?',
      'How do I change object properties?',
      'How do I export my design?',
      'How do I print my labels?',
    ]);
    const rows = [...container.querySelectorAll('[data-shortcut-row]')];
    expect(rows).toHaveLength(19);
    expect(rows[0].querySelector('kbd')!.textContent).toBe('Scroll');
    expect(rows[0].querySelectorAll('[data-mouse-icon]')).toHaveLength(1);
    expect(rows[3].querySelector('kbd')!.textContent).toBe('Shift +Click');
    expect(rows[10].querySelector('kbd')!.textContent).toBe('Ctrl + [');
    expect(rows[10].querySelectorAll('[data-mouse-icon]')).toHaveLength(0);
    expect(rows.at(-1)!.textContent).toBe('Ctrl + /Open this help dialog');
  });

  it('only its close button closes it: neither Escape nor the dimmed area does', () => {
    const onClose = vi.fn();
    const { container } = render(<ShortcutsHelp isOpen onClose={onClose} />);
    const press = key('Escape');
    expect(press.defaultPrevented).toBe(false);
    click(container.querySelector('[data-user-guide]')!);
    expect(onClose).not.toHaveBeenCalled();
    click(container.querySelector('button[aria-label="Close"]')!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('the answers say what is true of this program', () => {
  const answer = (question: string) => FAQ_CARDS.find((card) => card.question === question)!.answer;
  const answers = FAQ_CARDS.map((card) => card.answer).join('\n');

  it.each([
    ['the properties panel is on the left', /on the right/i],
    ['there is no File menu', /File menu/i],
    ['printing goes through the system\'s printer queues', /WebUSB|connect your/i],
    ['a sidebar click adds a shape; nothing is drawn by dragging on the canvas', /drag on the canvas/i],
    ['a corner keeps the proportions unless Shift is held', /Shift while dragging to maintain/i],
    ['the bar at the top is the title bar', /\bheader\b/i],
  ])('%s', (_, untrue) => {
    expect(answers).not.toMatch(untrue);
  });

  it('names the places as they are: the sidebar and the panel on the left, the print queues of the system', () => {
    expect(answer('How do I add shapes to my design?')).toMatch(/^Click a tool in the sidebar on the left/);
    expect(answer('How do I change object properties?')).toContain('Properties panel on the left');
    expect(answer('How do I print my labels?')).toContain("system's print service (CUPS)");
  });

  it('the Print and Export buttons it sends the user to are in the title bar', () => {
    // Outside the shell the bar only warns that it has no window to drive.
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    render(
      <SaveServiceProvider service={createSaveService()}>
        <AppHeader title="x" />
      </SaveServiceProvider>,
    );
    for (const name of ['Print', 'Export']) {
      expect(answers).toContain(`${name} button in the title bar`);
      expect(document.querySelector(`[data-app-header] button[title="${name}"]`)).not.toBeNull();
    }
  });
});
