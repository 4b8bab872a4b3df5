export { invoke, invokeCommand, isInsideShell, setTransport, type CommandArgs, type Transport } from './invoke';
export { listen, emit, type NativeEvent, type UnlistenFn } from './events';
export { getCurrentWindow, type ShellWindow, type CloseRequestedEvent } from './window';
export { shellSaveDialog, shellWriteFile, type DialogFilter } from './dialog';
export { reportUnsaved, whileAtWork, beginWork } from './pageState';
export { storeFailureKind, type StoreFailureKind } from './storeFailures';
