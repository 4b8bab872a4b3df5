import { letterSpacingRange } from '../base';
import { defineShape } from '../schema';

export const textSchema = defineShape<'text'>({
  type: 'text',
  displayName: { singular: 'Text', plural: 'Texts' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: true, fixedHeight: false },
  // Black letters without an outline.
  ownDefaults: () => ({
    text: 'Please enter text here',
    letterSpacing: 0,
    lineHeight: 1.2,
    horizontalAlign: 'left',
    verticalAlign: 'middle',
    wrap: 'none',
    fill: '#000000',
    stroke: '#ffffff',
    strokeWidth: 0,
  }),
  ranges: { letterSpacing: letterSpacingRange, lineHeight: { min: 0.5, max: 3 } },
});
