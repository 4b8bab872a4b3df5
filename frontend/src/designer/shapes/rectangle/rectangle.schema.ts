import { defineShape } from '../schema';

export const rectangleSchema = defineShape<'rectangle'>({
  type: 'rectangle',
  displayName: { singular: 'Rectangle', plural: 'Rectangles' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: false, fixedHeight: false },
  ownDefaults: () => ({ cornerRadius: 0 }),
  ranges: { cornerRadius: { min: 0, max: 50 } },
});
