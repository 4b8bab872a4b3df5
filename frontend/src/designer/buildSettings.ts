// Build settings of the front end. Override at build time with VITE_PRODUCT_WEB_ADDRESS.

/** Set by the build from the CMake project's version (vite.config.ts). */
declare const __QUORIX_VERSION__: string;

/** The program's version, as the native side and the package have it. */
export const productVersion: string = __QUORIX_VERSION__;

const configuredWebAddress: unknown = import.meta.env.VITE_PRODUCT_WEB_ADDRESS;

/** The product's web address; the about dialog links to it and a new QR code encodes it. */
export const productWebAddress: string =
  typeof configuredWebAddress === 'string' && configuredWebAddress.trim() !== ''
    ? configuredWebAddress.trim()
    : 'https://quorix.example/';
