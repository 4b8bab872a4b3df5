/**
 * Runs `run` once the page has painted its next frame: a task posted from that frame's callbacks comes once
 * the frame is painted, so a long `run` does not hold up its paint. Answers the function that cancels it.
 */
export function afterNextPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}
