import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { showErrorAlert } from '../../kit/alerts';
import { cleanup, render } from '../../kit/testing';
import { ShapeFaultBoundary } from './shapeFault';

vi.mock('../../kit/alerts', () => ({ showErrorAlert: vi.fn(async () => undefined), showSuccessToast: vi.fn(), showConfirm: vi.fn() }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  // React reports every caught render error on the window too.
  window.addEventListener('error', swallow);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.mocked(showErrorAlert).mockClear();
  window.removeEventListener('error', swallow);
});
const swallow = (event: Event) => event.preventDefault();

type Drawn = { text: unknown };

/** Draws like a renderer that trusts its record: it fails on a text that is no text. */
function Drawing({ shape }: { shape: Drawn }) {
  return <span data-drawn="">{(shape.text as string).toUpperCase()}</span>;
}

const scene = (shapes: [string, Drawn][]) => (
  <div>
    {shapes.map(([name, shape]) => (
      <ShapeFaultBoundary key={name} shape={shape} name={name}>
        <Drawing shape={shape} />
      </ShapeFaultBoundary>
    ))}
  </div>
);

const drawn = (container: HTMLElement) => [...container.querySelectorAll('[data-drawn]')].map((node) => node.textContent);

describe('a shape that fails to draw', () => {
  it('is left out alone, and the shapes failing at one moment are named in one alert', () => {
    const { container } = render(scene([['A', { text: 'a' }], ['B', { text: 5 }], ['C', { text: 'c' }], ['D', { text: null }]]));
    expect(drawn(container)).toEqual(['A', 'C']);
    expect(showErrorAlert).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(vi.mocked(showErrorAlert).mock.calls).toEqual([
      [
        'Drawing Failed',
        '2 shapes cannot be drawn and are left out of the drawing: "B", "D". The rest of the design can be edited; the layer list still holds every shape.',
      ],
    ]);
  });

  it('is drawn again once its record changes, and one shape names its fault', () => {
    const broken: Drawn = { text: 7 };
    const { container, rerender } = render(scene([['Title', broken]]));
    vi.runAllTimers();
    expect(vi.mocked(showErrorAlert).mock.calls[0][1]).toMatch(/^The shape "Title" cannot be drawn \(.+\) and is left out of the drawing\./);
    rerender(scene([['Title', broken]]));
    expect(drawn(container)).toEqual([]);
    rerender(scene([['Title', { text: 'fixed' }]]));
    expect(drawn(container)).toEqual(['FIXED']);
  });
});
