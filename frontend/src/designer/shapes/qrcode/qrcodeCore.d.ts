// The package declares its types for its entry only; its encoder module exports the same create.
declare module 'qrcode/lib/core/qrcode' {
  export { create } from 'qrcode';
}
