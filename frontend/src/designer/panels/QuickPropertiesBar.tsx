// The floating bar over the canvas with the most used settings of the selection: type, colours, stroke
// width, font, the encoded value, and alignment.

import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import {
  AlignCenterHorizontal,
  AlignCenterVertical,
  AlignEndHorizontal,
  AlignEndVertical,
  AlignStartHorizontal,
  AlignStartVertical,
  Ban,
  ChevronDown,
  PaintBucket,
  Palette,
  Spline,
} from 'lucide-react';
import { useUiStore } from '../uiStore';
import { joinClassNames } from '../../kit/classNames';
import { ColorPicker } from '../color/ColorPicker';
import { sameButPlaces } from '../canvas/gestureFrames';
import { selectSelectedRecords, useHeldDuringGestures } from '../canvas/storeHooks';
import { useDesignStore } from '../designStore';
import { getLabelMargin } from '../labelParameters';
import { isValidBarcodeValue } from '../shapes/barcode/barcodeFormats';
import { qrTextProblem } from '../shapes/qrcode/qrSymbol';
import { getShapeTypeName } from '../shapes/model';
import type { Shape, ShapeChanges } from '../shapes/types';
import { alignmentUpdates, type AlignButton } from './alignment';
import { fontSizeOptions } from './fontSizeOptions';
import { DraftInput, useFrameWrites } from './frameWrites';
import { FieldBackground } from './importantBackground';
import { NumberField, typedNumber, typedNumberOrZero } from './NumberField';
import { updateAll } from './panelControls';
import { formatNumber, isTextLike, quickSelection } from './selection';

export interface QuickPropertiesBarProps {
  canvasSizePixels: { width: number; height: number };
}

const isCode = (shape: Shape) => shape.type === 'barcode' || shape.type === 'qrcode';

const alignClusters: ReadonlyArray<ReadonlyArray<{ button: AlignButton; title: string; Icon: typeof Ban }>> = [
  [
    { button: 'left', title: 'Align Left', Icon: AlignStartVertical },
    { button: 'center', title: 'Align Center', Icon: AlignCenterVertical },
    { button: 'right', title: 'Align Right', Icon: AlignEndVertical },
  ],
  [
    { button: 'top', title: 'Align Top', Icon: AlignStartHorizontal },
    { button: 'middle', title: 'Align Middle', Icon: AlignCenterHorizontal },
    { button: 'bottom', title: 'Align Bottom', Icon: AlignEndHorizontal },
  ],
];

type OpenList = 'family' | 'size' | null;

function DropList({ entries, onPick, styleOf }: { entries: readonly string[]; onPick: (entry: string) => void; styleOf?: (entry: string) => CSSProperties }) {
  return (
    <ul role="listbox" className="absolute left-0 top-full z-50 mt-1 max-h-60 min-w-full overflow-auto rounded border border-gray-200 bg-white shadow-lg">
      {entries.map((entry) => (
        <li
          key={entry}
          role="option"
          aria-selected={false}
          className="cursor-pointer whitespace-nowrap px-3 py-1.5 text-sm hover:bg-gray-100"
          style={styleOf?.(entry)}
          onMouseDown={(event) => event.preventDefault()}
          onClick={(event) => {
            event.stopPropagation();
            onPick(entry);
          }}
        >
          {entry}
        </li>
      ))}
    </ul>
  );
}

function ListToggle({ title, open, onToggle, className }: { title: string; open: boolean; onToggle: () => void; className?: string }) {
  return (
    <button
      type="button"
      title={title}
      aria-expanded={open}
      className={joinClassNames('flex h-8 w-6 items-center justify-center rounded text-gray-500 hover:bg-gray-100', className)}
      onClick={(event) => {
        // Its own click must not reach the page, where any click closes an open list.
        event.stopPropagation();
        onToggle();
      }}
    >
      <ChevronDown size={16} aria-hidden="true" className="transition-transform duration-200" style={{ transform: open ? 'rotate(180deg)' : undefined }} />
    </button>
  );
}

const Item = ({ children, testId }: { children: ReactNode; testId: string }) => (
  <div className="flex items-center gap-2" data-quick={testId}>
    {children}
  </div>
);

export function QuickPropertiesBar({ canvasSizePixels }: QuickPropertiesBarProps) {
  // The bar shows nothing of where the selection lies: while the canvas moves shapes it need not follow.
  const selectSelected = useMemo(selectSelectedRecords, []);
  const selectedRecords = useHeldDuringGestures(selectSelected, (held, next) => sameButPlaces(held, next));
  const selectedShapes = useDesignStore((s) => s.selectedShapes);
  const updateShapes = useDesignStore((s) => s.updateShapes);
  const fontFamilies = useUiStore((s) => s.fontFamilies);
  const [openList, setOpenList] = useState<OpenList>(null);
  const view = useMemo(() => quickSelection(selectedRecords, selectedShapes), [selectedRecords, selectedShapes]);
  const typed = useFrameWrites();
  // The shapes the fields' keys were last typed for.
  const typedFor = useRef<readonly string[]>([]);

  // Any click elsewhere in the page closes an open list.
  useEffect(() => {
    if (openList === null) return;
    const close = () => setOpenList(null);
    document.addEventListener('click', close);
    return () => document.removeEventListener('click', close);
  }, [openList]);

  const { selectedShapeData: selected, type, shown } = view;
  if (!shown) return null;

  const write = (props: ShapeChanges) => updateAll(selectedShapes, updateShapes, props);
  // What a field's keys write goes to the shapes selected while they were typed.
  const writeTyped = (field: string, props: ShapeChanges) => {
    const ids = selectedShapes;
    typedFor.current = ids;
    typed.write(field, () => updateAll(ids, updateShapes, props));
  };
  const writeLate = (props: ShapeChanges) => updateAll(typedFor.current, updateShapes, props);
  const focusTyping = () => {
    typedFor.current = selectedShapes;
  };
  const leaveOnEnter = (event: { key: string }) => {
    if (event.key === 'Enter') typed.flush();
  };
  const several = selected.length > 1;
  const anyTextLike = selected.some(isTextLike);
  const allTables = selected.every((shape) => shape.type === 'table');
  const allBarcodes = type === 'barcode';
  const showsFont = !allBarcodes && selected.every((shape) => isTextLike(shape) || shape.type === 'barcode');
  const showsValue = selected.every(isCode);
  const value = String(shown.text ?? '');
  const valueInvalid =
    value === '' ||
    (allBarcodes && !isValidBarcodeValue(shown.format, value)) ||
    (type === 'qrcode' && qrTextProblem(value, shown.level) !== null);
  const align = (button: AlignButton) => updateShapes(alignmentUpdates(selected, button, canvasSizePixels, getLabelMargin('px')));
  const toggleList = (list: Exclude<OpenList, null>) => setOpenList((current) => (current === list ? null : list));

  return (
    // The outer strip spans the workspace so that the bar, centred in it, may grow to its full width before
    // it wraps; only the bar itself takes the pointer.
    <div className="pointer-events-none absolute inset-x-0 top-4 z-20 flex justify-center">
      <div
        className="pointer-events-auto flex max-w-full flex-wrap items-center justify-center gap-x-4 gap-y-1 rounded-lg bg-white px-3 py-2 shadow-lg"
        data-testid="quick-properties-bar"
      >
        <span className="whitespace-nowrap rounded bg-blue-100 px-2 py-0.5 text-sm font-medium text-blue-800" data-quick="type">
          {getShapeTypeName(type ?? '', several)}
        </span>

        {shown.hasFill && (
          <Item testId="fill">
            <PaintBucket size={16} className="text-gray-500" aria-hidden="true" />
            <ColorPicker title="Fill Color" value={String(shown.fill)} onChange={(fill) => write({ fill })} />
            {shown.fill !== 'transparent' && (
              <button type="button" title="Remove Fill Color" className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={() => write({ fill: 'transparent' })}>
                <Ban size={16} aria-hidden="true" />
              </button>
            )}
          </Item>
        )}

        {!anyTextLike && (
          <Item testId="stroke">
            <Palette size={16} className="text-gray-500" aria-hidden="true" />
            <ColorPicker title="Stroke Color" value={String(shown.stroke)} onChange={(stroke) => write({ stroke })} />
            {shown.hasStrokeWidth && (
              <>
                <Spline size={16} className="text-gray-500" aria-hidden="true" />
                <NumberField
                  title="Stroke Width"
                  aria-label="Stroke Width"
                  className="h-8 w-16 text-sm"
                  min={allTables ? 1 : 0}
                  max={30}
                  value={formatNumber(Number(shown.strokeWidth), 1)}
                  onEdit={(text) => {
                    const n = typedNumberOrZero(text);
                    if (n !== null) writeTyped('strokeWidth', { strokeWidth: n });
                  }}
                  onBlur={typed.flush}
                  onKeyDown={leaveOnEnter}
                />
              </>
            )}
          </Item>
        )}

        {showsFont && (
          <Item testId="font">
            <div className="relative flex items-center">
              <DraftInput
                title="Font Family"
                aria-label="Font Family"
                className="h-8 w-24 px-2 text-sm"
                value={String(shown.fontFamily ?? '')}
                onEdit={(fontFamily) => writeTyped('fontFamily', { fontFamily })}
                onLeave={typed.flush}
                onLateEdit={(fontFamily) => writeLate({ fontFamily })}
                onFocus={focusTyping}
              />
              <ListToggle title="Font Family" open={openList === 'family'} onToggle={() => toggleList('family')} />
              {openList === 'family' && (
                <DropList
                  entries={fontFamilies}
                  styleOf={(family) => ({ fontFamily: family })}
                  onPick={(fontFamily) => {
                    typed.flush();
                    write({ fontFamily });
                    setOpenList(null);
                  }}
                />
              )}
            </div>
            <div className="relative flex items-center">
              <NumberField
                title="Font Size"
                aria-label="Font Size"
                className="h-8 w-20 text-sm"
                value={shown.fontSize === undefined ? '' : String(shown.fontSize)}
                onEdit={(text) => {
                  const n = typedNumber(text);
                  if (n !== null) writeTyped('fontSize', { fontSize: n });
                }}
                onBlur={typed.flush}
                onKeyDown={leaveOnEnter}
              />
              <ListToggle title="Font Size" open={openList === 'size'} onToggle={() => toggleList('size')} />
              {openList === 'size' && (
                <DropList
                  entries={fontSizeOptions.map(String)}
                  onPick={(size) => {
                    typed.flush();
                    write({ fontSize: Number(size) });
                    setOpenList(null);
                  }}
                />
              )}
            </div>
          </Item>
        )}

        {showsValue && (
          <Item testId="value">
            <FieldBackground color={valueInvalid ? '#fef2f2' : null}>
              <DraftInput
                title="Value"
                aria-label="Value"
                aria-invalid={valueInvalid}
                placeholder={type ? `${getShapeTypeName(type)} Value` : 'Value'}
                className={joinClassNames('h-8 w-48 px-2 text-sm', valueInvalid && '!border-red-300 !text-red-800')}
                value={value}
                onEdit={(text) => writeTyped('text', { text })}
                onLeave={typed.flush}
                onLateEdit={(text) => writeLate({ text })}
                onFocus={focusTyping}
              />
            </FieldBackground>
          </Item>
        )}

        <div className="flex items-center gap-2" data-quick="align">
          <div className="h-6 w-px bg-gray-200" />
          {alignClusters.map((cluster, index) => (
            <div key={index} className="flex rounded bg-gray-100">
              {cluster.map(({ button, title, Icon }) => (
                <button key={button} type="button" title={title} className="flex h-8 w-8 items-center justify-center rounded text-gray-600 hover:bg-gray-200" onClick={() => align(button)}>
                  <Icon size={16} aria-hidden="true" />
                </button>
              ))}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
