import { useState, type ReactNode } from 'react';
import { ChevronDown } from 'lucide-react';

export interface CollapsibleSectionProps {
  title: string;
  defaultOpen?: boolean;
  children?: ReactNode;
}

/** A titled block whose header opens and closes it; each instance keeps its own open state. */
export function CollapsibleSection({ title, defaultOpen = true, children }: CollapsibleSectionProps) {
  const [open, setOpen] = useState(defaultOpen);
  return (
    <section className="mb-4" data-section={title}>
      <button
        type="button"
        className="flex w-full items-center justify-between text-sm font-medium text-gray-900"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <span>{title}</span>
        <ChevronDown
          size={16}
          aria-hidden="true"
          className="transition-transform duration-300 ease-in-out"
          style={{ transform: open ? 'rotate(180deg)' : 'rotate(0deg)' }}
        />
      </button>
      {open && <div className="pt-3">{children}</div>}
    </section>
  );
}
