// Shared steps of the dialog tests: a native side answering through the bridge's transport, the page
// globals of the label, and waiting for the promises a click starts.

import { act } from 'react';
import { setTransport, type CommandArgs } from '../bridge';
import { getLabelParameters, setLabelParameters } from '../designer/labelParameters';

export type NativeHandler = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeNative {
  /** Every call in order, as [command, arguments]. */
  calls: Array<[string, CommandArgs | undefined]>;
  /** The arguments of the calls of one command. */
  argsOf(cmd: string): Array<Record<string, unknown> | undefined>;
  /** The texts handed over by the calls of one command that carry one text rather than arguments. */
  textOf(cmd: string): string[];
}

/**
 * Serves commands from `handlers`: a handler's value is the answer; a handler that throws makes the call
 * reject with what it threw, as the native side rejects with its error text. Unknown commands reject.
 * A handler of a call that carries a text is handed no arguments.
 */
export function fakeNative(handlers: Record<string, NativeHandler>): FakeNative {
  const calls: FakeNative['calls'] = [];
  setTransport(async (cmd, args) => {
    calls.push([cmd, args]);
    const handler = handlers[cmd];
    if (!handler) throw new Error(`unexpected command ${cmd}`);
    return handler(typeof args === 'string' ? undefined : args);
  });
  const of = (cmd: string) => calls.filter(([c]) => c === cmd).map(([, a]) => a);
  return {
    calls,
    argsOf: (cmd) =>
      of(cmd).map((args) => {
        if (typeof args === 'string') throw new Error(`${cmd} carried a text, not arguments`);
        return args;
      }),
    textOf: (cmd) =>
      of(cmd).map((args) => {
        if (typeof args !== 'string') throw new Error(`${cmd} carried arguments, not a text`);
        return args;
      }),
  };
}

/** Lets every pending promise (and the renders they cause) settle. */
export async function flush(rounds = 5): Promise<void> {
  for (let i = 0; i < rounds; i += 1) await act(async () => undefined);
}

const LABEL_GLOBALS = ['designId', 'designKey', 'labelName', 'labelWidth', 'labelHeight', 'labelMargin', 'labelType', 'isNewDesign', 'templateId'];

/** The two label values that the save service holds rather than page globals. */
const HELD = ['labelName', 'isNewDesign'];

/** Sets the label's values (page globals, and the name and new-design flag), removing the others. */
export function setLabelGlobals(values: Record<string, unknown>): void {
  const page = window as unknown as Record<string, unknown>;
  for (const name of LABEL_GLOBALS) delete page[name];
  setLabelParameters({ labelName: undefined, isNewDesign: undefined });
  const held = Object.fromEntries(Object.entries(values).filter(([name]) => HELD.includes(name)));
  Object.assign(page, Object.fromEntries(Object.entries(values).filter(([name]) => !HELD.includes(name))));
  setLabelParameters(held);
}

/** The label's values that are set: its page globals, and the name and new-design flag. */
export function labelGlobals(): Record<string, unknown> {
  const page = window as unknown as Record<string, unknown>;
  const held = getLabelParameters();
  return Object.fromEntries(
    LABEL_GLOBALS.flatMap((name) => {
      if (HELD.includes(name)) return name in held ? [[name, held[name as keyof typeof held]]] : [];
      return name in page ? [[name, page[name]]] : [];
    }),
  );
}

/** A button by its exact text (or accessible name). */
export function button(root: ParentNode, name: string): HTMLButtonElement {
  const found = [...root.querySelectorAll<HTMLButtonElement>('button')].find(
    (b) => b.textContent?.trim() === name || b.getAttribute('aria-label') === name || b.title === name,
  );
  if (!found) throw new Error(`no button ${name}`);
  return found;
}
