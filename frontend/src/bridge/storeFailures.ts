// The kinds of the library's failures that the page acts on, read in this one place from the texts the
// native library rejects with. The texts themselves reach the user as they are.

/** What a rejected library command means to the page: its row is gone, or it failed for another reason. */
export type StoreFailureKind = 'row-gone' | 'other';

/** The library's answer to an update of a row that is no longer there. */
const ROW_GONE_TEXT = 'DB update error: Label not found';

/** The kind of a library command's rejection. */
export function storeFailureKind(failure: unknown): StoreFailureKind {
  return failure === ROW_GONE_TEXT || (failure instanceof Error && failure.message === ROW_GONE_TEXT) ? 'row-gone' : 'other';
}
