import { afterEach, describe, expect, it, vi } from 'vitest';
import { ShortcutsHelp } from './ShortcutsHelp';
import { splitKeyText } from './guideContent';
import { cleanup, click, key, render } from '../ui/testing';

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

  it('only its close button closes it; Escape is left to the canvas behind it', () => {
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
