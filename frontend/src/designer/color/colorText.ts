// Colour texts of the designer: "#" with six or three hexadecimal digits, or "transparent".

export const TRANSPARENT = 'transparent';

const HEX_COLOR = /^#(?:[0-9a-fA-F]{6}|[0-9a-fA-F]{3})$/;

export function isHexColor(text: string): boolean {
  return HEX_COLOR.test(text);
}

/** What the hexadecimal field shows for a colour: the colour itself, nothing for no fill. */
export function customTextFor(value: string | undefined): string {
  return !value || value === TRANSPARENT ? '' : value;
}

export type Channel = 0 | 1 | 2;

/**
 * The red, green or blue value of a custom text, or null when the text does not give it. Digits are
 * read in pairs; a three-digit colour stands for its doubled digits (#abc is #aabbcc), so its channels
 * show the colour that it draws.
 */
export function channelOf(text: string, channel: Channel): number | null {
  if (text === '') return null;
  const digits = /^#[0-9a-fA-F]{3}$/.test(text) ? text[1 + channel].repeat(2) : text.slice(1 + channel * 2, 3 + channel * 2);
  if (!/^[0-9a-fA-F]{1,2}$/.test(digits)) return null;
  return Number.parseInt(digits, 16);
}

/** A typed channel value: a whole number held within 0 to 255, 0 when the text is not a number. */
export function channelFromText(text: string): number {
  const n = Number.parseInt(text, 10);
  if (Number.isNaN(n)) return 0;
  return Math.min(255, Math.max(0, n));
}

const hex2 = (n: number) => n.toString(16).padStart(2, '0');

/** The custom text after one channel was set; the others come from the current text, 0 where it has none. */
export function withChannel(text: string, channel: Channel, amount: number): string {
  const values = ([0, 1, 2] as const).map((c) => (c === channel ? amount : (channelOf(text, c) ?? 0)));
  return `#${values.map(hex2).join('')}`;
}
