import { joinClassNames } from '../../kit/classNames';

/** A note under a panel's fields on how the shape will print: shown only when there is something to say. */
export function PrintNote({ text, testId, className }: { text: string | null; testId: string; className?: string }) {
  if (!text) return null;
  return (
    <p role="note" className={joinClassNames('rounded-md bg-[#fffbeb] p-3 text-xs text-[#92400e]', className)} data-testid={testId}>
      {text}
    </p>
  );
}
