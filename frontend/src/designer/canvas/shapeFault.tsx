// A fault while one shape is drawn takes out that shape alone: without this, React unmounts the whole
// stage, the canvas element is gone, and nothing the user adds or undoes is drawn again.

import { Component, type ReactNode } from 'react';
import { showErrorAlert } from '../../kit';
import { cutText, quotedValue } from '../../kit/errorText';

interface DrawingFault {
  name: string;
  message: string;
}

let pending: DrawingFault[] = [];
let announcing = false;

/** The alert that names the shapes left out of the drawing; faults of one moment share one alert. */
export function drawingFaultText(faults: readonly DrawingFault[]): string {
  const names = faults.slice(0, 3).map((fault) => quotedValue(fault.name));
  const more = faults.length > names.length ? ` and ${faults.length - names.length} more` : '';
  const which =
    faults.length === 1
      ? `The shape ${names[0]} cannot be drawn (${cutText(faults[0].message, 80)}) and is left out of the drawing.`
      : `${faults.length} shapes cannot be drawn and are left out of the drawing: ${names.join(', ')}${more}.`;
  return `${which} The rest of the design can be edited; the layer list still holds every shape.`;
}

function announce(fault: DrawingFault): void {
  pending.push(fault);
  if (announcing) return;
  announcing = true;
  // Every shape that fails in the same drawing is named in one alert, not one alert replacing the other.
  setTimeout(() => {
    const faults = pending;
    pending = [];
    announcing = false;
    void showErrorAlert('Drawing Failed', drawingFaultText(faults));
  }, 0);
}

interface ShapeFaultBoundaryProps {
  /** The record drawn; a new record is drawn afresh, so a repaired shape comes back. */
  shape: object;
  name: string;
  children: ReactNode;
}

interface ShapeFaultBoundaryState {
  shape: object;
  failed: boolean;
}

export class ShapeFaultBoundary extends Component<ShapeFaultBoundaryProps, ShapeFaultBoundaryState> {
  state: ShapeFaultBoundaryState = { shape: this.props.shape, failed: false };

  static getDerivedStateFromProps(props: ShapeFaultBoundaryProps, state: ShapeFaultBoundaryState): Partial<ShapeFaultBoundaryState> | null {
    return props.shape === state.shape ? null : { shape: props.shape, failed: false };
  }

  static getDerivedStateFromError(): Partial<ShapeFaultBoundaryState> {
    return { failed: true };
  }

  componentDidCatch(error: unknown): void {
    const message = error instanceof Error ? error.message : String(error);
    console.error(`Drawing the shape "${this.props.name}" failed; it is left out of the drawing:`, error);
    announce({ name: this.props.name, message });
  }

  render(): ReactNode {
    return this.state.failed ? null : this.props.children;
  }
}
