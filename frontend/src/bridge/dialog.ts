import { invoke } from './invoke';

// The native save dialog and the file writer, the two file operations the front end uses.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

/** Asks the user for a path to save to; null when the user cancels. */
export async function shellSaveDialog(options: { defaultPath?: string; filters?: DialogFilter[] }): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options });
}

/** Writes the whole file at a path that the save dialog handed out. */
export async function shellWriteFile(path: string, data: Uint8Array | string): Promise<void> {
  const bytes = typeof data === 'string' ? new TextEncoder().encode(data) : data;
  await invoke('plugin:fs|write_file', { path, data: toBase64(bytes) });
}

/** Standard Base64 with padding; chunked so large pictures do not overflow the argument list. */
export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}
