import { describe, expect, it } from 'vitest';
import { GestureFrames, gestureMoves, gestureRunning, onGesturesEnded, sameButPlaces } from './gestureFrames';

describe('whether a change of the design moved shapes and did nothing else', () => {
  const a = { id: 'a' };
  const b = { id: 'b', x: 1, y: 1, fill: 'red' };
  const c = { id: 'c' };
  const movable = new Set(['b']);
  it.each([
    ['the same list', [a, b, c], null, true],
    ['a movable shape moved', [a, b, c], [a, { ...b, x: 4, y: 7 }, c], true],
    ['a movable shape changed in more than its place', [a, b, c], [a, { ...b, x: 4, fill: 'blue' }, c], false],
    ['a movable shape gained a field', [a, b, c], [a, { ...b, width: 9 }, c], false],
    ['another shape moved', [a, b, c], [{ id: 'a', x: 3 }, b, c], false],
    ['a shape was added', [a, b, c], [a, b, c, { id: 'd' }], false],
    ['two shapes changed places', [a, b, c], [a, c, b], false],
  ])('%s', (_, before, after, same) => {
    expect(sameButPlaces(before, after ?? before, movable)).toBe(same);
  });

  it('lets any shape move when no shapes are named', () => {
    const d = { id: 'd', x: 0, y: 0 };
    const moved = [{ ...d, x: 3 }, { ...b, y: 2 }];
    expect(sameButPlaces([d, b], moved)).toBe(true);
  });
});

describe('the end of a gesture', () => {
  const frames = () => new GestureFrames(() => 1, () => undefined, () => undefined);

  it('is heard after what the end writes, in the same task, once the last gesture has stopped', async () => {
    const heard: string[] = [];
    const stop = onGesturesEnded(() => heard.push(`ended, running ${gestureRunning()}`));
    const drag = frames();
    const transform = frames();
    drag.start(['s1']);
    transform.start(['s2']);
    expect([gestureMoves('s1'), gestureMoves('s2'), gestureMoves('s3')]).toEqual([true, true, false]);
    drag.stop();
    await Promise.resolve();
    expect(heard).toEqual([]);
    transform.stop();
    heard.push('the end wrote');
    await Promise.resolve();
    expect(heard).toEqual(['the end wrote', 'ended, running false']);
    expect(gestureMoves('s2')).toBe(false);
    stop();
  });

  it('is heard once for a stop called twice', async () => {
    let heard = 0;
    const stop = onGesturesEnded(() => (heard += 1));
    const drag = frames();
    drag.start();
    drag.stop();
    drag.stop();
    await Promise.resolve();
    expect(heard).toBe(1);
    stop();
  });
});
