import { invoke } from './invoke';

// Native-to-page events. The native side calls window.__QUORIX_EVENT__ with one JSON record per event,
// only for the events this page said it listens to.

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
  id: number;
}

export type EventHandler<T = unknown> = (event: NativeEvent<T>) => void;
export type UnlistenFn = () => void;

declare global {
  interface Window {
    __QUORIX_EVENT__?: (record: NativeEvent) => boolean;
  }
}

const handlers = new Map<number, { event: string; handler: EventHandler }>();

function deliver(record: NativeEvent): boolean {
  const entry = handlers.get(record.id);
  if (!entry) return false;
  entry.handler(record);
  return true;
}

if (typeof window !== 'undefined') window.__QUORIX_EVENT__ = deliver;

/** Subscribes to a native event for this window; the promise gives the function that ends it. */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const id = await invoke<number>('plugin:event|listen', { event });
  handlers.set(id, { event, handler: handler as EventHandler });
  return () => {
    if (!handlers.delete(id)) return;
    void invoke('plugin:event|unlisten', { event, eventId: id }).catch(() => undefined);
  };
}

/** Sends an event to every page that listens to it. */
export async function emit(event: string, payload: unknown = null): Promise<void> {
  await invoke('plugin:event|emit', { event, payload });
}

/** For tests: feeds an event as the native side would. */
export function deliverForTest(record: NativeEvent): boolean {
  return deliver(record);
}
