import { useCallback, useMemo, useRef } from 'react';
import { joinClassNames } from '../../kit/classNames';
import { sizedTo } from '../canvas/renderers';
import { CollapsibleSection } from './CollapsibleSection';
import { NumberField, typedNumberOrZero } from './NumberField';
import type { PanelProps } from './panelTypes';
import { formatNumber, typeCapability } from './selection';

function Field({ caption, value, onEdit, wide }: { caption: string; value: string; onEdit: (t: number) => void; wide?: boolean }) {
  return (
    <label className={joinClassNames('flex min-w-0 flex-col gap-1 text-sm text-gray-500', wide && 'col-span-2')}>
      {caption}
      <NumberField
        className="h-8 text-sm"
        aria-label={caption}
        value={value}
        onEdit={(text) => {
          const t = typedNumberOrZero(text);
          if (t !== null) onEdit(t);
        }}
      />
    </label>
  );
}

/** Position and size in the ruler unit, rotation and opacity. */
export function BasicsPanel(props: PanelProps) {
  const { selectedShapeData, updateShapes, generalProps, groupBound, unitScale, unitLabel, sameType, type } = props;
  const shown = (pixels: number) => formatNumber(pixels / unitScale, 2);
  // A type without a height of its own (a line) gets no height field while it is alone in the selection.
  const heightless = sameType && type !== null && typeCapability(type, 'fixedHeight');

  const width = shown(generalProps.width);
  const height = shown(generalProps.height);
  const rotation = (Math.round(generalProps.rotation) % 360 + 360) % 360;
  const opacity = Math.round(generalProps.opacity * 100);
  const { createSlider } = props;
  // Every selected shape takes the typed size itself, not a scaling of the group; a table through its
  // columns or rows. The records are read when the size is typed, so a drag does not renew the fields.
  const selection = useRef(selectedShapeData);
  selection.current = selectedShapeData;
  const sizeTo = useCallback(
    (size: { width?: number; height?: number }) =>
      updateShapes(selection.current.map((shape) => ({ id: shape.id, props: sizedTo(shape, size) }))),
    [updateShapes],
  );
  // A drag or a transform redraws the panel on every frame for the position; the parts it leaves as they
  // are keep their elements, so they are not drawn again with it.
  const sizeFields = useMemo(
    () => (
      <>
        <Field
          caption={`Width (${unitLabel})`}
          value={width}
          wide={heightless}
          onEdit={(t) => sizeTo({ width: t * unitScale })}
        />
        {!heightless && (
          <Field caption={`Height (${unitLabel})`} value={height} onEdit={(t) => sizeTo({ height: t * unitScale })} />
        )}
      </>
    ),
    [unitLabel, width, height, heightless, sizeTo, unitScale],
  );
  const sliders = useMemo(
    () => (
      <>
        {createSlider('Rotation', rotation, '°', 0, 359, 1, 10, (v) => ({ rotation: (v + 360) % 360 }), false)}
        {createSlider('Opacity', opacity, '%', 0, 100, 1, 10, (v) => ({ opacity: v / 100 }))}
      </>
    ),
    [createSlider, rotation, opacity],
  );

  const moveBy = (axis: 'x' | 'y', delta: number) =>
    updateShapes(selectedShapeData.map((shape) => ({ id: shape.id, props: { [axis]: shape[axis] + delta } })));

  return (
    <CollapsibleSection title="Basics">
      <div className="flex flex-col gap-4">
        <div className="grid grid-cols-2 gap-x-4 gap-y-3">
          <Field caption={`X (${unitLabel})`} value={shown(groupBound.left)} onEdit={(t) => moveBy('x', t * unitScale - groupBound.left)} />
          <Field caption={`Y (${unitLabel})`} value={shown(groupBound.top)} onEdit={(t) => moveBy('y', t * unitScale - groupBound.top)} />
          {sizeFields}
        </div>
        {sliders}
      </div>
    </CollapsibleSection>
  );
}
