// The one seam between the front end and the native side. Tests replace `setTransport` and nothing else.

/**
 * A command's arguments: a record of them, or one text, which the native side takes as it is, without
 * reading it as JSON.
 */
export type CommandArgs = Record<string, unknown> | string;

export type Transport = (cmd: string, args?: CommandArgs) => Promise<unknown>;

interface IpcHandler {
  postMessage(message: { cmd: string; args?: CommandArgs }): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: IpcHandler } };
  }
}

function nativeHandler(): IpcHandler | undefined {
  return typeof window === 'undefined' ? undefined : window.webkit?.messageHandlers?.ipc;
}

let transport: Transport | null = null;

/** Replaces the native transport (tests, or a page running outside the shell). `null` restores it. */
export function setTransport(next: Transport | null): void {
  transport = next;
}

/** True when the page runs inside the application's own web view. */
export function isInsideShell(): boolean {
  return transport !== null || nativeHandler() !== undefined;
}

/**
 * Calls a native command. Resolves with its JSON answer (null for none); rejects with an Error whose
 * message is the native error text.
 */
export async function invoke<T = unknown>(cmd: string, args?: CommandArgs): Promise<T> {
  if (transport) return (await transport(cmd, args)) as T;
  const handler = nativeHandler();
  if (!handler) throw new Error(`Command ${cmd} is not available outside the application`);
  return (await handler.postMessage(args === undefined ? { cmd } : { cmd, args })) as T;
}

/**
 * Calls a native command of the application. Rejects with the native error text itself (a string),
 * which is how every command of this application reports failure.
 */
export async function invokeCommand<T = unknown>(cmd: string, args: CommandArgs = {}): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (error) {
    throw error instanceof Error ? error.message : error;
  }
}
