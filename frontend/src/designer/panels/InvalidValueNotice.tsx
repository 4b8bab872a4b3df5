import type { ReactNode } from 'react';

export interface InvalidValueNoticeProps {
  heading: string;
  /** The rule broken, and what would meet it. */
  children: ReactNode;
  remedy: string;
  /** The test id by which the page's tests find the notice. */
  testId: string;
}

/** Tells, while the user types, that the value cannot be drawn, why, and what to do about it. */
export function InvalidValueNotice({ heading, children, remedy, testId }: InvalidValueNoticeProps) {
  return (
    <div className="flex flex-col gap-1 rounded bg-red-50 p-3 text-sm text-red-800" role="alert" data-testid={testId}>
      <div className="mb-3 font-bold">{heading}</div>
      {children}
      <div className="border-t border-red-200 pt-2 text-xs">{remedy}</div>
    </div>
  );
}
