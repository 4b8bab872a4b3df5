// What the user guide says: its questions and answers, and how its key texts are shown. Its shortcuts
// are the rows the shortcut table gives it (designer/shortcuts).

export interface FaqCard {
  question: string;
  answer: string;
  /** Background, question colour and answer colour. */
  colors: { background: string; question: string; answer: string };
}

export const FAQ_CARDS: readonly FaqCard[] = [
  {
    question: 'How do I add shapes to my design?',
    answer:
      'Click a tool in the sidebar on the left (text, path text, barcode, QR code, table, a shape from the gallery, or an image). The new object appears in the middle of the label, selected; drag it to where you want it.',
    colors: { background: '#eff6ff', question: 'rgb(30, 58, 138)', answer: 'rgb(30, 64, 175)' },
  },
  {
    question: 'How do I resize objects?',
    answer:
      'Select an object and drag its handles. A corner handle keeps the proportions; hold Shift while dragging a corner to change width and height freely. A side handle stretches one side.',
    colors: { background: '#f0fdf4', question: 'rgb(20, 83, 45)', answer: 'rgb(22, 101, 52)' },
  },
  {
    question: 'How do I change object properties?',
    answer:
      'Select an object and use the Properties panel on the left, or the quick-properties bar above the canvas, to change its position, size, colors, fonts and other attributes.',
    colors: { background: '#fefce8', question: 'rgb(113, 63, 18)', answer: 'rgb(133, 77, 14)' },
  },
  {
    question: 'How do I export my design?',
    answer:
      'Click the Export button in the title bar, choose PNG, PDF or JSON and the DPI, then click Export and choose where to save the file.',
    colors: { background: '#faf5ff', question: 'rgb(88, 28, 135)', answer: 'rgb(107, 33, 168)' },
  },
  {
    question: 'How do I print my labels?',
    answer:
      'Click the Print button in the title bar, choose one of the printers set up in your system\'s print service (CUPS), set the print protocol, DPI, copies and print depth, then click Print.',
    colors: { background: '#fef2f2', question: 'rgb(127, 29, 29)', answer: 'rgb(153, 27, 27)' },
  },
];

/** "[MOUSE]" in a key text stands for the mouse-pointer icon. */
export const MOUSE_MARK = '[MOUSE]';

export type KeyPart = { kind: 'text'; text: string } | { kind: 'mouse'; text: string };

/**
 * A key text as shown: without "[MOUSE]" it is one text as written; with it, the part before the first
 * mark (trimmed) and, for every mark, the pointer icon with the trimmed text after it.
 */
export function splitKeyText(keys: string): KeyPart[] {
  if (!keys.includes(MOUSE_MARK)) return [{ kind: 'text', text: keys }];
  const [before, ...after] = keys.split(MOUSE_MARK);
  return [{ kind: 'text', text: before.trim() }, ...after.map((text) => ({ kind: 'mouse' as const, text: text.trim() }))];
}
