import { defineShape } from '../schema';

/** The ellipse inscribed in the box; no fields of its own. */
export const circleSchema = defineShape<'circle'>({
  type: 'circle',
  displayName: { singular: 'Circle', plural: 'Circles' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: false, fixedHeight: false },
  ownDefaults: () => ({}),
  ranges: {},
});
