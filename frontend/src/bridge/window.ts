import { invoke } from './invoke';
import { listen, type UnlistenFn } from './events';

// The calling window's operations, served by the native window plug-in.

export const CLOSE_REQUESTED_EVENT = 'quorix://close-requested';
export const RESIZED_EVENT = 'quorix://resize';

export interface CloseRequestedEvent {
  preventDefault(): void;
  isPreventDefault(): boolean;
}

export interface ShellWindow {
  isMaximized(): Promise<boolean>;
  minimize(): Promise<void>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  destroy(): Promise<void>;
  /**
   * Tells the shell that the page took a close request and is asking the user about it: the window stays
   * for as long as the page keeps answering, and closes if its page dies or stops answering meanwhile.
   */
  holdClose(): Promise<void>;
  /** The user chose to stay: the close request is over. */
  releaseClose(): Promise<void>;
  onResized(handler: () => void): Promise<UnlistenFn>;
  onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn>;
}

function windowCommand<T = void>(cmd: string) {
  return () => invoke<T>(`plugin:window|${cmd}`);
}

export function getCurrentWindow(): ShellWindow {
  const destroy = windowCommand('destroy');
  return {
    isMaximized: windowCommand<boolean>('is_maximized'),
    minimize: windowCommand('minimize'),
    maximize: windowCommand('maximize'),
    unmaximize: windowCommand('unmaximize'),
    toggleMaximize: windowCommand('toggle_maximize'),
    close: windowCommand('close'),
    destroy,
    holdClose: windowCommand('hold_close'),
    releaseClose: windowCommand('release_close'),
    onResized: (handler) => listen(RESIZED_EVENT, () => handler()),
    // A close request goes through the page: unless a handler prevents it, the window is destroyed.
    onCloseRequested: (handler) =>
      listen(CLOSE_REQUESTED_EVENT, () => {
        let prevented = false;
        const event: CloseRequestedEvent = {
          preventDefault: () => {
            prevented = true;
          },
          isPreventDefault: () => prevented,
        };
        // Nothing waits for an event's delivery, so a failing handler or destroy is told here.
        (async () => {
          try {
            await handler(event);
          } finally {
            if (!prevented) await destroy();
          }
        })().catch((error: unknown) => console.error('Failed to handle the close request:', error));
      }),
  };
}
