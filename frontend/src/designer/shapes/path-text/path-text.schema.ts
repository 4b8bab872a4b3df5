import { letterSpacingRange } from '../base';
import { defineShape } from '../schema';

export const pathTextSchema = defineShape<'path-text'>({
  type: 'path-text',
  displayName: { singular: 'Path Text', plural: 'Path Texts' },
  capabilities: { hasFill: true, hasStrokeWidth: true, hasFont: true, fixedHeight: false },
  ownDefaults: () => ({
    text: 'Double click to edit',
    pathStyle: 'circle',
    pathStyleWaveCycles: 3,
    pathOffset: 0,
    letterSpacing: 0,
    horizontalAlign: 'center',
    fill: '#000000',
    stroke: '#ffffff',
    strokeWidth: 0,
  }),
  ranges: {
    pathStyleWaveCycles: { min: 1, max: 15, integer: true },
    // The circle allows -100..100 and the wave 0..50; switching the style keeps the offset, so a wave may
    // legitimately carry a circle's offset. Loading keeps the union of both.
    pathOffset: { min: -100, max: 100 },
    letterSpacing: letterSpacingRange,
  },
});
