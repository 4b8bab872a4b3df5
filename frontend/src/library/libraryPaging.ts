// The library dialog's paging rule.

/** The number of pages a listing of `total` designs fills at `pageSize` a page; at least one. */
export function pageCount(total: number, pageSize: number): number {
  return Math.max(1, Math.ceil(total / pageSize));
}

/**
 * The page to show after a listing: the same one, unless it lies past the last page that has designs (the
 * last design of the last page was deleted, for example); then that last page. An empty library is page 1.
 */
export function pageToShow(page: number, total: number, pageSize: number): number {
  return Math.min(page, pageCount(total, pageSize));
}
