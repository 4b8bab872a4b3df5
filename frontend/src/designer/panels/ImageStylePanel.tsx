import { useState, type CSSProperties } from 'react';
import { FlipHorizontal, FlipVertical } from 'lucide-react';
import { CollapsibleSection } from './CollapsibleSection';
import { cropEdgeMove, cropFieldsOf, cropSwitch, type CropEdge, type CropFields } from './imageCrop';
import { importantBackground } from './importantBackground';
import { ButtonRow, Caption, CheckField, updateAll } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';

export const showsImageStyle: PanelCondition = ({ selectedShapeData }) =>
  selectedShapeData.length === 1 && selectedShapeData[0].type === 'image';

// Invisible tracks; only the round thumbs take the pointer, so the four sliders can overlap.
const cropSliderClasses =
  'pointer-events-none absolute m-0 h-4 appearance-none bg-transparent outline-none ' +
  '[&::-webkit-slider-runnable-track]:appearance-none [&::-webkit-slider-runnable-track]:bg-transparent ' +
  '[&::-webkit-slider-thumb]:pointer-events-auto ' +
  '[&::-webkit-slider-thumb]:h-4 [&::-webkit-slider-thumb]:w-4 [&::-webkit-slider-thumb]:cursor-pointer ' +
  '[&::-webkit-slider-thumb]:appearance-none [&::-webkit-slider-thumb]:rounded-full [&::-webkit-slider-thumb]:border-2 ' +
  '[&::-webkit-slider-thumb]:border-white [&::-webkit-slider-thumb]:bg-blue-500 [&::-webkit-slider-thumb]:shadow';

// The engine's own slider look, and the sheet's white for form fields, would cover the picture and the
// other sliders' handles.
const bareSlider: CSSProperties = { WebkitAppearance: 'none', appearance: 'none' };
const transparentField = importantBackground('transparent');

interface CropEditorProps {
  src: string;
  crop: CropFields;
  onEdge: (edge: CropEdge, value: number) => void;
}

/** The whole picture with everything outside the window darkened, and a handle on each edge. */
function CropEditor({ src, crop, onEdge }: CropEditorProps) {
  // Measured when the picture has loaded.
  const [shown, setShown] = useState({ width: 50, height: 50 });
  const left = crop.cropLeft / crop.originalWidth;
  const right = crop.cropRight / crop.originalWidth;
  const top = crop.cropTop / crop.originalHeight;
  const bottom = crop.cropBottom / crop.originalHeight;
  const shade = (style: CSSProperties) => <div className="pointer-events-none absolute bg-black/75" style={style} />;
  const middleY = ((top + bottom) / 2) * shown.height;
  const middleX = ((left + right) / 2) * shown.width;
  const edgeSlider = (label: string, edge: CropEdge, min: number, max: number, value: number, place: CSSProperties) => (
    <input
      key={edge}
      type="range"
      aria-label={label}
      ref={transparentField}
      className={cropSliderClasses}
      min={min}
      max={max}
      step={1}
      value={value}
      style={{ ...bareSlider, ...place }}
      onChange={(event) => onEdge(edge, Number(event.target.value))}
    />
  );
  const across = (label: string, edge: CropEdge, min: number, max: number, value: number) =>
    edgeSlider(label, edge, min, max, value, { left: '-0.5rem', top: middleY - 8, width: `calc(${shown.width}px + 1rem)` });
  // Turned by 90° about their own left end, so that their minimum is at the top of the picture.
  const down = (label: string, edge: CropEdge, min: number, max: number, value: number) =>
    edgeSlider(label, edge, min, max, value, {
      left: middleX + 8,
      top: '-0.5rem',
      width: `calc(${shown.height}px + 1rem)`,
      transform: 'rotate(90deg)',
      transformOrigin: '0 0',
    });
  return (
    <div className="flex flex-col gap-2">
      <div className="relative w-full select-none">
        <img
          src={src}
          alt=""
          draggable={false}
          className="block w-full"
          onLoad={(event) => {
            const image = event.currentTarget;
            setShown({ width: image.clientWidth || 50, height: image.clientHeight || 50 });
          }}
        />
        {shade({ left: 0, top: 0, width: '100%', height: `${top * 100}%` })}
        {shade({ left: 0, top: `${bottom * 100}%`, width: '100%', height: `${(1 - bottom) * 100}%` })}
        {shade({ left: 0, top: `${top * 100}%`, width: `${left * 100}%`, height: `${(bottom - top) * 100}%` })}
        {shade({ left: `${right * 100}%`, top: `${top * 100}%`, width: `${(1 - right) * 100}%`, height: `${(bottom - top) * 100}%` })}
        {across('Crop Left', 'left', 0, crop.originalWidth - 1, crop.cropLeft)}
        {across('Crop Right', 'right', 0, crop.originalWidth, crop.cropRight)}
        {down('Crop Top', 'top', 0, crop.originalHeight - 1, crop.cropTop)}
        {down('Crop Bottom', 'bottom', 0, crop.originalHeight, crop.cropBottom)}
      </div>
      <p className="text-xs text-gray-500">Drag the circular handles on each side to crop the image.</p>
    </div>
  );
}

/** Flips and the crop window of one picture. */
export function ImageStylePanel(props: PanelProps) {
  if (!showsImageStyle(props)) return null;
  const { generalProps: g, selectedShapes, updateShapes, createSelectButton } = props;
  const write = (changes: Parameters<typeof updateAll>[2]) => updateAll(selectedShapes, updateShapes, changes);
  const crop = cropFieldsOf(g);
  return (
    <CollapsibleSection title="Image Style">
      <div className="flex flex-col gap-4">
        <div>
          <Caption>Image Transform</Caption>
          <ButtonRow>
            {createSelectButton(<FlipVertical size={16} aria-hidden="true" />, 'Flip Vertical', false, () => ({ verticalFlip: !g.verticalFlip }))}
            {createSelectButton(<FlipHorizontal size={16} aria-hidden="true" />, 'Flip Horizontal', false, () => ({ horizontalFlip: !g.horizontalFlip }))}
          </ButtonRow>
        </div>
        <CheckField label="Crop" checked={g.hasCrop === true} onChange={(on) => write(cropSwitch(crop, on))} />
        {g.hasCrop === true && (
          <CropEditor
            src={String(g.src ?? '')}
            crop={crop}
            onEdge={(edge, value) => {
              const changes = cropEdgeMove(crop, edge, value);
              if (changes) write(changes);
            }}
          />
        )}
      </div>
    </CollapsibleSection>
  );
}
