// What the chosen spooler queue reports of itself (describe_print_queue): the resolutions the dialog offers,
// the one it starts from, and whether the label is smaller than the smallest page the queue prints.

/** Millimetres. */
export interface PageSize {
  width: number;
  height: number;
}

export interface QueueDetails {
  /** Dots per inch, ascending; empty when the queue reports none (a raw queue). */
  resolutions: number[];
  /** The queue's own resolution, one of `resolutions`. */
  defaultResolution: number | null;
  /** The smallest page of a size of the printer's choosing. */
  smallestPage: PageSize | null;
}

export const NO_QUEUE_DETAILS: Readonly<QueueDetails> = Object.freeze({ resolutions: [], defaultResolution: null, smallestPage: null });

const positive = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value) && value > 0;

/** The native answer, member by member; anything else reads as a queue that reports nothing. */
export function readQueueDetails(answer: unknown): QueueDetails {
  if (typeof answer !== 'object' || answer === null) return NO_QUEUE_DETAILS;
  const { resolutions, defaultResolution, smallestPage } = answer as Record<string, unknown>;
  const listed = Array.isArray(resolutions) ? [...new Set(resolutions.filter(positive).map(Math.round))].sort((a, b) => a - b) : [];
  const page = smallestPage as Record<string, unknown> | null;
  return {
    resolutions: listed,
    defaultResolution: positive(defaultResolution) && listed.includes(defaultResolution) ? defaultResolution : null,
    smallestPage: page && positive(page.width) && positive(page.height) ? { width: page.width, height: page.height } : null,
  };
}

/**
 * The resolution to print at once the queue has answered: the current one while the queue offers it, unless
 * the queue has just been chosen, when the queue's own (or, reporting none as its own, its lowest) takes
 * its place. A queue that reports no resolutions leaves the current one.
 */
export function resolutionForQueue(details: QueueDetails, current: number, justChosen: boolean): number {
  if (details.resolutions.length === 0) return current;
  if (!justChosen && details.resolutions.includes(current)) return current;
  return details.defaultResolution ?? (details.resolutions.includes(current) ? current : details.resolutions[0]!);
}

/** Differences below this are rounding, not a page larger than the label. */
const TOLERANCE_MM = 0.05;

const mm = (value: number) => String(Number(value.toFixed(1)));

/**
 * What to tell before a label smaller than the queue's smallest page is printed through the spooler: the
 * page is raised to that size and the picture centred on it, so the label prints lower, or further right,
 * than it lies on the label stock. Null when the label fits. `label` is in millimetres, unturned.
 */
export function smallLabelNote(page: PageSize | null, label: PageSize, rotate90: boolean): string | null {
  if (!page) return null;
  const [width, height] = rotate90 ? [label.height, label.width] : [label.width, label.height];
  const shifts: string[] = [];
  if (page.height - height > TOLERANCE_MM) shifts.push(`${mm((page.height - height) / 2)} mm lower`);
  if (page.width - width > TOLERANCE_MM) shifts.push(`${mm((page.width - width) / 2)} mm further right`);
  if (shifts.length === 0) return null;
  return (
    `This printer's smallest page is ${mm(page.width)} × ${mm(page.height)} mm, larger than the label: it prints centred on that page, ` +
    `${shifts.join(' and ')} than on the label. TSPL, ZPL, EPL and CPCL print it in place.`
  );
}
