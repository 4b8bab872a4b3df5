// The about dialog: logo, product name, version, features and the link to the product's web site.
// It follows the system's dark appearance, which no other part of the shell does.

import { X } from 'lucide-react';
import { invokeCommand } from '../../bridge';
import { productVersion, productWebAddress } from '../../designer/buildSettings';
import { ModalWindow } from '../../kit';

export const PRODUCT_NAME = 'Quorix';
export const VERSION_TEXT = `Version ${productVersion}`;
export const FEATURES: readonly string[] = [
  'Design custom labels easily',
  'Support multiple shape types',
  'Print labels directly',
  'Export to various formats',
];

/** The host name shown for a web address; the address itself when it cannot be read. */
export function hostNameOf(address: string): string {
  try {
    return new URL(address).hostname || address;
  } catch {
    return address;
  }
}

/**
 * Opens the product's web site in the default browser through the shell; where that fails (a page
 * running outside the application) the page opens it in a new browser window. A failure of both is silent.
 */
export async function openProductWebsite(address: string = productWebAddress): Promise<void> {
  try {
    await invokeCommand('open_url_in_browser', { url: address });
  } catch {
    try {
      window.open(address, '_blank', 'noopener,noreferrer');
    } catch {
      // Nothing else can open it.
    }
  }
}

export interface AboutDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

export function AboutDialog({ isOpen, onClose }: AboutDialogProps) {
  if (!isOpen) return null;
  return (
    <ModalWindow marker="data-about-dialog" aria-label={`About ${PRODUCT_NAME}`} className="relative w-full max-w-md rounded-lg bg-white p-6 text-center dark:bg-[rgb(31,41,55)]">
      <button
        type="button"
        aria-label="Close"
        data-autofocus=""
        onClick={onClose}
        className="absolute right-4 top-4 text-[#6b7280] hover:text-[rgb(55,65,81)] dark:text-[#9ca3af] dark:hover:text-[#e5e7eb]"
      >
        <X size={20} aria-hidden="true" />
      </button>
      <div className="mx-auto mb-4 h-20 w-20 p-1">
        <img src="/logo.png" alt="Logo" className="h-full w-full object-contain" />
      </div>
      <h2 className="mb-2 text-2xl font-bold text-[#111827] dark:text-white">{PRODUCT_NAME}</h2>
      <p className="mb-6 text-[#4b5563] dark:text-[#d1d5db]">{VERSION_TEXT}</p>
      <div className="mb-6 text-left">
        <h3 className="mb-2 font-semibold text-[rgb(31,41,55)] dark:text-[#e5e7eb]">Features:</h3>
        <ul className="list-inside list-disc space-y-1 text-[rgb(55,65,81)] dark:text-[#d1d5db]">
          {FEATURES.map((feature) => (
            <li key={feature}>{feature}</li>
          ))}
        </ul>
      </div>
      <div className="border-t border-[#e5e7eb] pt-4 dark:border-[rgb(55,65,81)]">
        <p className="text-sm text-[#2563eb] dark:text-[#60a5fa]">
          <button type="button" className="underline hover:no-underline" onClick={() => void openProductWebsite()}>
            {hostNameOf(productWebAddress)}
          </button>
        </p>
      </div>
    </ModalWindow>
  );
}
AboutDialog.displayName = 'AboutDialog';
