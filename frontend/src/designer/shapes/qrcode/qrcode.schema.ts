import { productWebAddress } from '../../buildSettings';
import { defineShape } from '../schema';

export const qrcodeSchema = defineShape<'qrcode'>({
  type: 'qrcode',
  displayName: { singular: 'QR Code', plural: 'QR Codes' },
  capabilities: { hasFill: true, hasStrokeWidth: false, hasFont: false, fixedHeight: false },
  ownDefaults: () => ({
    text: productWebAddress.replace(/\/$/, ''),
    level: 'M',
    strokeWidth: 0,
  }),
  ranges: {},
});
