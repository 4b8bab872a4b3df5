// The dialog kit: a modal root, its dimmed overlay, the content panel and its layout pieces.
// An open dialog holds the keyboard (see modalFocus): the focus moves into its panel, stays there, and goes
// back where it was when the dialog closes. A dialog names the control that takes the focus first with
// "data-autofocus" where that is not its first control.

import {
  Children,
  createContext,
  isValidElement,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type HTMLAttributes,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from 'react';
import { X } from 'lucide-react';
import { joinClassNames } from './classNames';
import { useEscapeCloses, useModalFocus } from './modalFocus';

interface DialogContextValue {
  requestClose(): void;
  /** The ref of the element that holds the focus while the dialog is open. */
  focusRef(element: HTMLElement | null): void;
}

const DialogContext = createContext<DialogContextValue | null>(null);

/**
 * Click handlers for a full-window layer: a click whose press and release both land on the layer itself
 * (not on the panel it holds) closes the dialog. A press inside the panel that is released outside it,
 * as when selecting text, does not.
 */
function useBackdropClose() {
  const context = useContext(DialogContext);
  const pressedOnLayer = useRef(false);
  return {
    onMouseDown: (event: ReactMouseEvent<HTMLElement>) => {
      pressedOnLayer.current = event.target === event.currentTarget;
    },
    onClick: (event: ReactMouseEvent<HTMLElement>) => {
      const onLayer = event.target === event.currentTarget && pressedOnLayer.current;
      pressedOnLayer.current = false;
      if (onLayer) context?.requestClose();
    },
  };
}

export interface DialogProps {
  open: boolean;
  onOpenChange?: (open: boolean) => void;
  children?: ReactNode;
}

const isDialogContent = (child: ReactNode): boolean =>
  isValidElement(child) &&
  typeof child.type !== 'string' &&
  (child.type as { displayName?: string }).displayName === 'DialogContent';

function CenteringLayer({ children }: { children: ReactNode }) {
  const backdrop = useBackdropClose();
  const context = useContext(DialogContext);
  return (
    <div ref={context?.focusRef} className="fixed inset-0 z-50 flex items-center justify-center p-4" {...backdrop}>
      {children}
    </div>
  );
}

/** The modal root: draws its overlay and its child while open; Escape and the dimmed area close it. */
export function Dialog({ open, onOpenChange, children }: DialogProps) {
  const onOpenChangeRef = useRef(onOpenChange);
  onOpenChangeRef.current = onOpenChange;
  const focus = useModalFocus(open);
  const { isInFront } = focus;

  useEscapeCloses(open, isInFront, () => onOpenChangeRef.current?.(false));

  if (!open) return null;
  const context: DialogContextValue = { requestClose: () => onOpenChangeRef.current?.(false), focusRef: focus.ref };
  const items = Children.toArray(children);
  const panels = items.filter(isDialogContent);
  const others = items.filter((child) => !isDialogContent(child));
  return (
    <DialogContext.Provider value={context}>
      <DialogOverlay onClick={context.requestClose} />
      {panels}
      {others.length > 0 && <CenteringLayer>{others}</CenteringLayer>}
    </DialogContext.Provider>
  );
}
Dialog.displayName = 'Dialog';

/** The dimmed layer under a dialog. */
export function DialogOverlay({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={joinClassNames('fixed inset-0 z-40 bg-[rgba(0,0,0,0.5)]', className)} data-dialog-overlay="" {...rest} />;
}
DialogOverlay.displayName = 'DialogOverlay';

export interface Point {
  x: number;
  y: number;
}

export interface DialogContentProps extends Omit<HTMLAttributes<HTMLDivElement>, 'children'> {
  className?: string;
  children?: ReactNode;
  onClose?: () => void;
  show?: boolean;
  draggable?: boolean;
  initialPosition?: Point;
}

/** How long a panel takes to fade out before it is removed, and to grow in when shown again. */
export const DIALOG_HIDE_MS = 200;
export const DIALOG_SHOW_MS = 300;

type Phase = 'shown' | 'entering' | 'leaving' | 'hidden';

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), Math.max(low, high));

/** Whether a press on this target starts a drag of the panel. */
function startsDrag(target: EventTarget | null, panel: HTMLElement): boolean {
  if (!(target instanceof Element) || !panel.contains(target)) return false;
  const header = target.closest('[data-dialog-header], [data-draggable-header]');
  if (!header || !panel.contains(header)) return false;
  const button = target.closest('button');
  return !(button && !header.contains(button));
}

/** The white panel of a dialog, optionally with a close button and draggable by its header. */
export function DialogContent({
  className,
  children,
  onClose,
  show = true,
  draggable = true,
  initialPosition,
  style,
  ...rest
}: DialogContentProps) {
  const backdrop = useBackdropClose();
  const context = useContext(DialogContext);
  const panelRef = useRef<HTMLDivElement | null>(null);
  const focusRef = context?.focusRef;
  const setPanel = useCallback(
    (element: HTMLDivElement | null) => {
      panelRef.current = element;
      focusRef?.(element);
    },
    [focusRef],
  );
  const [phase, setPhase] = useState<Phase>(show ? 'shown' : 'hidden');
  const [position, setPosition] = useState<Point | null>(null);
  const [dragging, setDragging] = useState(false);
  const dragCleanup = useRef<(() => void) | null>(null);

  // Show and hide while mounted: grow in when shown again, fade out and then remove when hidden.
  const previousShow = useRef(show);
  useEffect(() => {
    if (previousShow.current === show) return;
    previousShow.current = show;
    if (show) {
      setPhase('entering');
      const timer = window.setTimeout(() => setPhase('shown'), DIALOG_SHOW_MS);
      return () => window.clearTimeout(timer);
    }
    setPhase((current) => (current === 'hidden' ? 'hidden' : 'leaving'));
    const timer = window.setTimeout(() => setPhase('hidden'), DIALOG_HIDE_MS);
    return () => window.clearTimeout(timer);
  }, [show]);

  // The position starts anew whenever the panel is shown, or its drag settings change.
  const initialX = initialPosition?.x;
  const initialY = initialPosition?.y;
  useLayoutEffect(() => {
    if (!show) return;
    setPosition(draggable && initialX !== undefined && initialY !== undefined ? { x: initialX, y: initialY } : null);
  }, [show, draggable, initialX, initialY]);

  useEffect(() => () => dragCleanup.current?.(), []);

  if (phase === 'hidden') return null;

  const onMouseDown = (event: ReactMouseEvent<HTMLDivElement>) => {
    const panel = panelRef.current;
    if (!draggable || !panel || event.button !== 0 || !startsDrag(event.target, panel)) return;
    event.preventDefault();
    event.stopPropagation();
    const rect = panel.getBoundingClientRect();
    const offset = { x: event.clientX - rect.left, y: event.clientY - rect.top };
    if (!position) setPosition({ x: rect.left, y: rect.top });
    setDragging(true);
    const body = document.body.style;
    const saved = { userSelect: body.userSelect, cursor: body.cursor };
    body.userSelect = 'none';
    body.cursor = 'grabbing';

    const onMove = (move: MouseEvent) => setPosition({ x: move.clientX - offset.x, y: move.clientY - offset.y });
    const finish = () => {
      document.removeEventListener('mousemove', onMove);
      document.removeEventListener('mouseup', onUp);
      body.userSelect = saved.userSelect;
      body.cursor = saved.cursor;
      dragCleanup.current = null;
    };
    const onUp = () => {
      finish();
      setDragging(false);
      const width = panel.offsetWidth;
      const height = panel.offsetHeight;
      setPosition((current) =>
        current
          ? {
              x: clamp(current.x, 0, window.innerWidth - width),
              y: clamp(current.y, 0, window.innerHeight - height),
            }
          : current,
      );
    };
    document.addEventListener('mousemove', onMove);
    document.addEventListener('mouseup', onUp);
    dragCleanup.current = finish;
  };

  const animation =
    phase === 'entering'
      ? `quorix-dialog-show ${DIALOG_SHOW_MS}ms ease-out both`
      : phase === 'leaving'
        ? `quorix-dialog-hide ${DIALOG_HIDE_MS}ms ease-in both`
        : undefined;
  const placed = position
    ? {
        position: 'absolute' as const,
        left: position.x,
        top: position.y,
        margin: 0,
        transition: dragging ? 'none' : 'left 0.2s ease-out, top 0.2s ease-out',
      }
    : {};

  return (
    <div
      className={joinClassNames('fixed inset-0 z-50 flex items-center justify-center p-4 sm:p-0', className)}
      data-dialog-layer=""
      {...backdrop}
    >
      <div
        ref={setPanel}
        role="dialog"
        aria-modal="true"
        {...rest}
        className={joinClassNames('relative overflow-hidden rounded-lg bg-white shadow-2xl', draggable && 'dialog-draggable')}
        data-draggable={String(draggable)}
        style={{ ...style, ...placed, animation }}
        onMouseDown={onMouseDown}
      >
        {draggable && !position && (
          <div
            data-draggable-header=""
            className={joinClassNames('absolute inset-x-0 top-0 h-12', dragging ? 'cursor-grabbing' : 'cursor-grab')}
          />
        )}
        {onClose && (
          <button
            type="button"
            onClick={onClose}
            data-dialog-close=""
            className="absolute right-2 top-2 z-10 rounded-md p-1 text-[#6b7280] transition-colors hover:bg-[#f3f4f6] hover:text-[rgb(55,65,81)] focus:outline-none focus:ring-2 focus:ring-[#0a84ff]"
          >
            <X size={24} strokeWidth={2} aria-hidden="true" />
            <span className="sr-only">Close</span>
          </button>
        )}
        <div className="p-6">{children}</div>
      </div>
    </div>
  );
}
DialogContent.displayName = 'DialogContent';

/** The heading block of a dialog; a press inside it drags a draggable panel. */
export function DialogHeader({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div data-dialog-header="" className={joinClassNames('flex flex-col gap-1.5 text-center sm:text-left', className)} {...rest} />;
}
DialogHeader.displayName = 'DialogHeader';

/** The row of buttons at the bottom of a dialog, aligned right. */
export function DialogFooter({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={joinClassNames('flex flex-row justify-end gap-3', className)} {...rest} />;
}
DialogFooter.displayName = 'DialogFooter';

export function DialogTitle({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) {
  return <h3 className={joinClassNames('text-[18px] font-semibold leading-none tracking-[-0.025em]', className)} {...rest} />;
}
DialogTitle.displayName = 'DialogTitle';

export function DialogDescription({ className, ...rest }: HTMLAttributes<HTMLParagraphElement>) {
  return <p className={joinClassNames('text-sm text-[#6b7280]', className)} {...rest} />;
}
DialogDescription.displayName = 'DialogDescription';
