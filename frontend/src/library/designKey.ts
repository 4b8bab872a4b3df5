// The key under which a design is stored and opened. Uniqueness is left to the store's unique key column:
// a collision makes the insert fail and the save flow reports it.

export const DESIGN_KEY_ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
export const DESIGN_KEY_LENGTH = 10;

/** A uniform number in [0, 1). */
export type RandomSource = () => number;

/** Ten characters, each drawn independently and uniformly from the 62 letters and digits. */
export function generateDesignKey(random: RandomSource = Math.random): string {
  const last = DESIGN_KEY_ALPHABET.length - 1;
  let key = '';
  for (let i = 0; i < DESIGN_KEY_LENGTH; i += 1) {
    // The bound keeps a source that answers 1 (outside its contract) from producing a short key.
    const index = Math.min(last, Math.max(0, Math.floor(random() * DESIGN_KEY_ALPHABET.length)));
    key += DESIGN_KEY_ALPHABET[Number.isNaN(index) ? 0 : index];
  }
  return key;
}
