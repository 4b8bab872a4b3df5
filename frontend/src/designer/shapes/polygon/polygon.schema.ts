import { defineShape } from '../schema';

export const polygonSchema = defineShape<'polygon'>({
  type: 'polygon',
  displayName: { singular: 'Polygon', plural: 'Polygons' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: false, fixedHeight: false },
  ownDefaults: () => ({ sides: 5 }),
  ranges: { sides: { min: 4, max: 20, integer: true } },
});
