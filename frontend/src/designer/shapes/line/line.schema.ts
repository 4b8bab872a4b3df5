import { defineShape } from '../schema';

export const lineSchema = defineShape<'line'>({
  type: 'line',
  displayName: { singular: 'Line', plural: 'Lines' },
  capabilities: { hasFill: false, hasStrokeWidth: true, hasFont: false, fixedHeight: true },
  ownDefaults: () => ({ lineCap: 'square', hasArrow: false, arrowSize: 5 }),
  ranges: { arrowSize: { min: 1, max: 30 } },
});
