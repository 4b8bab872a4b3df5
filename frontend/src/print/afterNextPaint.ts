/**
 * Runs `run` once the page has painted its next frame: a task posted from the callbacks of the frame after
 * it comes once that frame is on its way too, so that a long `run` holds up neither the first frame's paint
 * nor the page's first tasks after it. Answers the function that cancels it.
 */
export function afterNextPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let frame = requestAnimationFrame(() => {
    frame = requestAnimationFrame(() => {
      timer = setTimeout(run, 0);
    });
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}
