// Loads that decide what a shape looks like (pictures, web fonts). Renderers register them, so that a
// picture of the label is taken only once everything it shows has arrived.

const pending = new Set<Promise<unknown>>();

/**
 * Registers a load; answers the same promise. Renderers register before their commit ends (during render
 * or in a layout effect), and chain their own redraw into the promise, so that the load counts as done
 * only once the node shows its result. A load that fails counts as done, and its failure is taken here:
 * a caller that only registers may leave the answer.
 */
export function trackAssetLoad<T>(load: Promise<T>): Promise<T> {
  const entry: Promise<unknown> = load.then(
    () => undefined,
    () => undefined,
  );
  pending.add(entry);
  void entry.then(() => pending.delete(entry));
  return load;
}

export function pendingAssetLoads(): number {
  return pending.size;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Resolves once no registered load is pending. A turn of the event loop comes first and after each wait,
 * so a render still to be committed, or a load that another load's completion starts, is waited for too.
 */
export async function whenAssetsSettled(maxRounds = 100): Promise<void> {
  for (let round = 0; round < maxRounds; round++) {
    await nextTask();
    if (pending.size === 0) return;
    await Promise.all([...pending]);
  }
}
