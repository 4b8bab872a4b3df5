// Build settings of the front end. Override at build time with VITE_PRODUCT_WEB_ADDRESS.

const configuredWebAddress: unknown = import.meta.env.VITE_PRODUCT_WEB_ADDRESS;

/** The product's web address; the about dialog links to it and a new QR code encodes it. */
export const productWebAddress: string =
  typeof configuredWebAddress === 'string' && configuredWebAddress.trim() !== ''
    ? configuredWebAddress.trim()
    : 'https://quorix.example/';
