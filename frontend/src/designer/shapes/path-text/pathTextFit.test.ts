import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installMeasuringCanvas } from '../../testDesigner';
import { getShapeDefaults } from '../model';
import type { ShapeOf } from '../types';
import { pathTextFit, pathTextFitNote } from './pathTextFit';

// The stand-in canvas draws every glyph half the font size wide: 6 pixels at 12. A 60 x 60 circle path
// text of font size 12 lays its letters on a circle of 48 pixels across, some 150.8 pixels round: 25
// letters of 6 pixels.
const pathText = (props: Partial<ShapeOf<'path-text'>>) =>
  ({ ...getShapeDefaults('path-text'), name: 'Seal', width: 60, height: 60, fontSize: 12, strokeWidth: 0, letterSpacing: 0, ...props }) as ShapeOf<'path-text'>;

const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';

beforeEach(() => installMeasuringCanvas());
afterEach(() => vi.restoreAllMocks());

describe('whether a path text has room on its path', () => {
  it.each([
    ['a text that goes round once', { text: alphabet.slice(0, 25) }, alphabet.slice(0, 25), ''],
    ['one letter more than the circle holds', { text: alphabet }, alphabet.slice(0, 25), 'Z'],
    ['the same letters spaced 1 pixel apart', { text: alphabet, letterSpacing: 1 }, alphabet.slice(0, 21), alphabet.slice(21)],
    ['capitals of a text typed small, as drawn', { text: alphabet.toLowerCase(), textTransform: 'uppercase' }, alphabet.slice(0, 25), 'Z'],
    ['a box smaller than its font size', { text: 'EST', height: 10 }, '', 'EST'],
  ] as const)('%s', (_name, props, drawn, dropped) => {
    expect(pathTextFit(pathText(props))).toEqual({ drawn, dropped });
  });

  it.each([
    ['fits', { text: 'EST 2026' }, null],
    ['drops one character', { text: alphabet }, 'The last character ("Z") does not fit on the path and is not drawn: shorten the text, or make the font or the letter spacing smaller, or the box larger.'],
    [
      'drops its tail',
      { text: `${alphabet.slice(0, 21)}2026 -` },
      'The last 2 characters (" -") do not fit on the path and are not drawn: shorten the text, or make the font or the letter spacing smaller, or the box larger.',
    ],
    [
      'drops much, quoting where it is cut',
      { text: `${alphabet.slice(0, 25)}${'x'.repeat(30)}` },
      `The last 30 characters ("${'x'.repeat(24)}…") do not fit on the path and are not drawn: shorten the text, or make the font or the letter spacing smaller, or the box larger.`,
    ],
    ['draws nothing', { text: 'EST', height: 10 }, 'The box is smaller than the font size, so none of the text is drawn: make the box larger or the font smaller.'],
    ['is empty', { text: '' }, null],
  ] as const)('the note of a path text that %s', (_name, props, note) => {
    expect(pathTextFitNote(pathText(props))).toBe(note);
  });
});
