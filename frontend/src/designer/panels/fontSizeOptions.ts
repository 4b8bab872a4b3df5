/** The font sizes the font pickers offer, in canvas pixels. */
export const fontSizeOptions: readonly number[] = Object.freeze([6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 48]);

/** The sizes as the drop-down lists take them: value and label both the number's text. */
export const fontSizeSelectOptions = fontSizeOptions.map((size) => ({ value: String(size), label: String(size) }));
