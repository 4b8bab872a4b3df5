// The label's name and size live in page globals that several parts write directly (the rename, the save
// flow, opening a design, the label setup). The title must follow every such write, so the globals it
// shows are turned into accessors that report each change.

type Listener = () => void;

interface Watch {
  listeners: Set<Listener>;
  get: () => unknown;
}

const watches = new Map<string, Watch>();

function install(name: string, listeners: Set<Listener>): Watch {
  const target = window as unknown as Record<string, unknown>;
  let value = target[name];
  const get = () => value;
  Object.defineProperty(window, name, {
    configurable: true,
    enumerable: true,
    get,
    set: (next: unknown) => {
      const changed = !Object.is(next, value);
      value = next;
      if (changed) for (const listener of [...listeners]) listener();
    },
  });
  return { listeners, get };
}

function watchGlobal(name: string): Set<Listener> {
  const existing = watches.get(name);
  // A global that was deleted and set anew is a plain value again; put the accessor back.
  if (existing && Object.getOwnPropertyDescriptor(window, name)?.get === existing.get) return existing.listeners;
  const watch = install(name, existing?.listeners ?? new Set());
  watches.set(name, watch);
  return watch.listeners;
}

/** Calls `onChange` after every write that changes one of the named page globals; returns the unsubscribe. */
export function watchLabelGlobals(names: readonly string[], onChange: Listener): () => void {
  const sets = names.map(watchGlobal);
  for (const set of sets) set.add(onChange);
  return () => {
    for (const set of sets) set.delete(onChange);
  };
}
