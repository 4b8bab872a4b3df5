import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from 'react';
import { AboutDialog, hostNameOf, openProductWebsite } from './AboutDialog';
import { productVersion, productWebAddress } from '../../designer/buildSettings';
import { setTransport } from '../../bridge';
import { cleanup, click, key, render } from '../../kit/testing';

afterEach(() => {
  cleanup();
  setTransport(null);
  vi.restoreAllMocks();
});

const flush = () => act(async () => undefined);

describe('AboutDialog', () => {
  it('draws nothing while closed', () => {
    expect(render(<AboutDialog isOpen={false} onClose={() => undefined} />).container.innerHTML).toBe('');
  });

  it('shows the logo, name, version, features and the host of the web address', () => {
    const { container } = render(<AboutDialog isOpen onClose={() => undefined} />);
    const logo = container.querySelector('img')!;
    expect([logo.getAttribute('src'), logo.alt]).toEqual(['/logo.png', 'Logo']);
    expect(container.querySelector('h2')!.textContent).toBe('Quorix');
    // The build's version; the end-to-end menu test holds it to the CMake project's.
    expect(productVersion).toMatch(/^\d+\.\d+\.\d+$/);
    expect(container.querySelector('h2 + p')!.textContent).toBe(`Version ${productVersion}`);
    expect(container.querySelector('h3')!.textContent).toBe('Features:');
    expect([...container.querySelectorAll('li')].map((li) => li.textContent)).toEqual([
      'Design custom labels easily',
      'Support multiple shape types',
      'Print labels directly',
      'Export to various formats',
    ]);
    const link = [...container.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') !== 'Close')!;
    expect(link.textContent).toBe(new URL(productWebAddress).hostname);
  });

  it('only the close button closes it: neither Escape nor the dimmed area does', () => {
    const onClose = vi.fn();
    const { container } = render(<AboutDialog isOpen onClose={onClose} />);
    key('Escape');
    click(container.querySelector('[data-about-dialog]')!);
    expect(onClose).not.toHaveBeenCalled();
    click(container.querySelector('button[aria-label="Close"]')!);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('the web site link', () => {
  it('asks the shell to open the address in the default browser', async () => {
    const calls: Array<[string, unknown]> = [];
    setTransport(async (cmd, args) => {
      calls.push([cmd, args]);
      return null;
    });
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    const { container } = render(<AboutDialog isOpen onClose={() => undefined} />);
    click([...container.querySelectorAll('button')].at(-1)!);
    await flush();
    expect(calls).toEqual([['open_url_in_browser', { url: productWebAddress }]]);
    expect(opened).not.toHaveBeenCalled();
  });

  it('outside the shell it opens a new browser window instead', async () => {
    setTransport(async () => {
      throw new Error('Command open_url_in_browser is not available outside the application');
    });
    const opened = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openProductWebsite('https://quorix.example/');
    expect(opened).toHaveBeenCalledWith('https://quorix.example/', '_blank', 'noopener,noreferrer');
  });

  it('a failure of both ways is silent', async () => {
    setTransport(async () => {
      throw new Error('no shell');
    });
    vi.spyOn(window, 'open').mockImplementation(() => {
      throw new Error('blocked');
    });
    await expect(openProductWebsite('https://quorix.example/')).resolves.toBeUndefined();
  });

  it.each([
    ['https://quorix.example/', 'quorix.example'],
    ['https://www.example.org/labels/', 'www.example.org'],
    ['not an address', 'not an address'],
  ])('the host of %s is %s', (address, host) => {
    expect(hostNameOf(address)).toBe(host);
  });
});
