import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import Swal from 'sweetalert2';
import { RETURN_FOCUS_DELAY_MS, showConfirm, showErrorAlert, showInfoAlert, showSuccessToast } from './alerts';

const popup = () => document.querySelector<HTMLElement>('.swal2-popup');
const title = () => document.querySelector<HTMLElement>('.swal2-title');
// The library writes titles with innerText, which jsdom keeps as a plain property.
const titleText = () => title()!.innerText;
const buttonColor = (button: HTMLElement, kind: 'confirm' | 'cancel') =>
  button.style.getPropertyValue(`--swal2-${kind}-button-background-color`);
const body = () => document.querySelector<HTMLElement>('.swal2-html-container');
const confirmButton = () => document.querySelector<HTMLButtonElement>('.swal2-confirm')!;
const cancelButton = () => document.querySelector<HTMLButtonElement>('.swal2-cancel')!;
const onScreen = () => document.querySelector('.swal2-container') !== null;
const visible = (el: HTMLElement | null) => !!el && el.style.display !== 'none';

beforeAll(() => {
  // jsdom has no media queries; the alert library asks one for its icons' animation.
  window.matchMedia ??= ((query: string) =>
    ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} }) as unknown as MediaQueryList);
});

afterEach(() => {
  Swal.close();
  vi.useRealTimers();
});

describe('texts are plain text, never markup', () => {
  it.each([
    ['an error alert', () => showErrorAlert('<img src=x onerror="alert(1)">', '<b>bold</b> & <script>x()</script>')],
    ['a question', () => showConfirm('<img src=x onerror="alert(1)">', '<b>bold</b> & <script>x()</script>')],
  ])('%s shows title and text literally', (_, show) => {
    void show();
    expect(titleText()).toBe('<img src=x onerror="alert(1)">');
    expect(title()!.children).toHaveLength(0);
    expect(body()!.textContent).toBe('<b>bold</b> & <script>x()</script>');
    expect(popup()!.querySelector('img[src="x"], b, script')).toBeNull();
  });

  it('a toast shows its text literally as its title', () => {
    showSuccessToast('<i>Saved</i>');
    expect(titleText()).toBe('<i>Saved</i>');
    expect(title()!.children).toHaveLength(0);
    expect(popup()!.querySelector('i')).toBeNull();
  });
});

describe('long texts', () => {
  it('an alert and a toast show at most the first 600 characters of a text', () => {
    void showErrorAlert('Open Failed', 'x'.repeat(1 << 20));
    expect(body()!.textContent).toBe(`${'x'.repeat(600)}…`);
    showSuccessToast(`Successfully loaded "${'n'.repeat(5000)}"`);
    expect(titleText()).toHaveLength(601);
  });
});

describe('error alert', () => {
  it('has the error icon and one "OK" button in #3085d6, and settles when dismissed', async () => {
    let settled = false;
    const shown = showErrorAlert('Save Failed', 'DB insert error: disk full').then(() => (settled = true));
    expect(popup()!.classList).toContain('swal2-icon-error');
    expect(confirmButton().textContent).toBe('OK');
    expect(buttonColor(confirmButton(), 'confirm')).toBe('#3085d6');
    expect(visible(cancelButton())).toBe(false);
    await Promise.resolve();
    expect(settled).toBe(false);
    confirmButton().click();
    await shown;
    expect(settled).toBe(true);
  });
});

describe('confirmation question', () => {
  it('offers "Confirm" in #d33 before "Cancel" in #3085d6', () => {
    void showConfirm('Delete Layer', 'Are you sure?');
    expect(popup()!.classList).toContain('swal2-icon-question');
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('.swal2-actions button')].filter(visible);
    expect(buttons.map((b) => b.textContent)).toEqual(['Confirm', 'Cancel']);
    expect(buttonColor(confirmButton(), 'confirm')).toBe('#d33');
    expect(buttonColor(cancelButton(), 'cancel')).toBe('#3085d6');
  });

  it.each([
    { way: 'Confirm', answer: () => confirmButton().click(), expected: true },
    { way: 'Cancel', answer: () => cancelButton().click(), expected: false },
    { way: 'Escape', answer: () => popup()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })), expected: false },
    { way: 'a click beside it', answer: () => document.querySelector<HTMLElement>('.swal2-container')!.click(), expected: false },
  ])('$way answers $expected', async ({ answer, expected }) => {
    const confirmed = showConfirm('Delete Layer', 'Are you sure?');
    answer();
    await expect(confirmed).resolves.toBe(expected);
  });
});

describe('one alert at a time', () => {
  it('a new alert replaces the one on screen, which counts as dismissed', async () => {
    const question = showConfirm('Delete Layer', 'Are you sure?');
    const alert = showErrorAlert('Print Failed', 'no printer');
    await expect(question).resolves.toBe(false);
    expect(document.querySelectorAll('.swal2-popup')).toHaveLength(1);
    expect(titleText()).toBe('Print Failed');
    showSuccessToast('Print job sent successfully');
    await alert;
    expect(document.querySelectorAll('.swal2-popup')).toHaveLength(1);
    expect(titleText()).toBe('Print job sent successfully');
  });
});

describe('the focus once an alert is gone', () => {
  const control = (name: string) => {
    const element = document.createElement(name === 'field' ? 'input' : 'button');
    element.dataset.name = name;
    document.body.appendChild(element);
    return element;
  };
  const focused = () => (document.activeElement as HTMLElement | null)?.dataset.name ?? document.activeElement?.tagName;

  it.each([
    { case: 'goes back to the control that had it', show: () => showErrorAlert('Print Failed', 'no printer'), meanwhile: () => undefined, expected: 'opener' },
    {
      case: 'goes back there also after a question replaced by an alert',
      show: () => {
        void showConfirm('Delete Layer', 'Are you sure?');
        return showErrorAlert('Print Failed', 'no printer');
      },
      meanwhile: () => undefined,
      expected: 'opener',
    },
    { case: 'stays in a field clicked at once after the answer', show: () => showErrorAlert('Print Failed', 'no printer'), meanwhile: () => control('field').focus(), expected: 'field' },
    { case: 'goes back after a notice too', show: () => showInfoAlert('Design Recovered', 'from the copy'), meanwhile: () => undefined, expected: 'opener' },
  ])('$case', async ({ show, meanwhile, expected }) => {
    vi.useFakeTimers();
    control('opener').focus();
    const shown = show();
    expect(Swal.getPopup()!.contains(document.activeElement)).toBe(true);
    confirmButton().click();
    await shown;
    meanwhile();
    await vi.advanceTimersByTimeAsync(RETURN_FOCUS_DELAY_MS);
    expect(onScreen()).toBe(false);
    expect(focused()).toBe(expected);
    document.querySelectorAll('[data-name]').forEach((element) => element.remove());
  });
});

describe('success toast', () => {
  it('sits at the top, has the success icon, no button and no progress bar', () => {
    showSuccessToast('Saved');
    expect(document.querySelector('.swal2-container')!.classList).toContain('swal2-top');
    expect(popup()!.classList).toContain('swal2-toast');
    expect(popup()!.classList).toContain('swal2-icon-success');
    expect(visible(confirmButton())).toBe(false);
    expect(visible(document.querySelector('.swal2-timer-progress-bar'))).toBe(false);
  });

  // Closing starts when the timer runs out; the library then removes the container in a moment.
  const closing = () => !onScreen() || popup()!.classList.contains('swal2-hide');

  it('closes after 2,000 ms', () => {
    vi.useFakeTimers();
    showSuccessToast('Saved');
    vi.advanceTimersByTime(1999);
    expect(closing()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(closing()).toBe(true);
  });

  it('does not count the time while the pointer rests on it', () => {
    vi.useFakeTimers();
    showSuccessToast('Saved');
    vi.advanceTimersByTime(1500);
    popup()!.dispatchEvent(new MouseEvent('mouseenter'));
    vi.advanceTimersByTime(5000);
    expect(closing()).toBe(false);
    popup()!.dispatchEvent(new MouseEvent('mouseleave'));
    vi.advanceTimersByTime(450);
    expect(closing()).toBe(false);
    vi.advanceTimersByTime(100);
    expect(closing()).toBe(true);
  });
});
