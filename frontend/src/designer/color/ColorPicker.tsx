// The designer's colour control: a swatch that opens a popover with the palette, a hexadecimal field and
// red, green and blue fields. It only reports picks; its owner decides what to do with them.

import { useState, type CSSProperties } from 'react';
import { Input } from '../../kit/Input';
import { NumberField } from '../panels/NumberField';
import { joinClassNames } from '../../kit/classNames';
import { colorPalette } from './colorPalette';
import { channelFromText, channelOf, customTextFor, isHexColor, TRANSPARENT, withChannel, type Channel } from './colorText';

export interface ColorPickerProps {
  value: string;
  onChange: (color: string) => void;
  title?: string;
  className?: string;
}

const checkerboard: CSSProperties = {
  backgroundColor: '#ffffff',
  backgroundImage:
    'linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%), ' +
    'linear-gradient(45deg, #ccc 25%, transparent 25%, transparent 75%, #ccc 75%)',
  backgroundSize: '8px 8px',
  backgroundPosition: '0 0, 4px 4px',
};

const channels: ReadonlyArray<{ channel: Channel; label: string }> = [
  { channel: 0, label: 'R:' },
  { channel: 1, label: 'G:' },
  { channel: 2, label: 'B:' },
];

export function ColorPicker({ value, onChange, title = 'Select Color', className = '' }: ColorPickerProps) {
  const [open, setOpen] = useState(false);
  const [customText, setCustomText] = useState(() => customTextFor(value));
  // The hexadecimal field follows every new value from outside.
  const [shownValue, setShownValue] = useState(value);
  if (shownValue !== value) {
    setShownValue(value);
    setCustomText(customTextFor(value));
  }

  const isTransparent = value === TRANSPARENT;

  const editCustom = (text: string) => {
    setCustomText(text);
    if (isHexColor(text)) onChange(text);
  };

  const leaveCustom = () => {
    if (customText !== '' && isHexColor(customText)) onChange(customText);
    else setCustomText(customTextFor(value));
  };

  const editChannel = (channel: Channel, text: string) => {
    const next = withChannel(customText, channel, channelFromText(text));
    setCustomText(next);
    onChange(next);
  };

  return (
    <div className={joinClassNames('relative inline-block', className)}>
      <button
        type="button"
        title={title}
        aria-label={title}
        aria-expanded={open}
        onClick={() => setOpen((current) => !current)}
        className="relative h-8 w-8 overflow-hidden rounded border-2 border-gray-300 transition-transform hover:scale-110"
        style={isTransparent ? checkerboard : { backgroundColor: value || '#ffffff' }}
        data-color-swatch=""
      >
        {isTransparent && (
          <span
            aria-hidden="true"
            data-no-fill-bar=""
            className="absolute left-1/2 top-1/2 h-0.5 w-6 -translate-x-1/2 -translate-y-1/2 -rotate-45 bg-red-500"
          />
        )}
      </button>

      {open && (
        <>
          <div className="fixed inset-0 z-40" data-color-picker-backdrop="" onClick={() => setOpen(false)} />
          <div
            className="absolute left-1/2 top-full z-50 mt-1 min-w-64 -translate-x-1/2 rounded-lg border border-gray-200 bg-white p-3 shadow-lg"
            data-color-picker-popover=""
          >
            <div className="grid grid-cols-10 gap-0.5">
              {colorPalette.map((color) => (
                <button
                  key={color}
                  type="button"
                  title={color}
                  aria-label={color}
                  aria-pressed={color === value}
                  onClick={() => {
                    onChange(color);
                    setOpen(false);
                  }}
                  className={joinClassNames(
                    'h-6 w-6 rounded-full border-2 transition-transform hover:scale-110',
                    color === value ? 'border-gray-800' : 'border-gray-300',
                  )}
                  style={{ backgroundColor: color }}
                />
              ))}
            </div>

            <div className="mt-3 border-t border-gray-200 pt-4">
              <div className="mb-2 text-xs font-medium text-gray-700">Custom Color</div>
              <div className="flex items-center gap-2">
                <Input
                  type="text"
                  aria-label="Hex color"
                  placeholder="#000000"
                  // Narrow padding and figures of one width, so that a whole "#000000" fits the 80 px field.
                  className="h-8 w-20 px-1 text-[13px] tabular-nums"
                  value={customText}
                  onChange={(event) => editCustom(event.target.value)}
                  onBlur={leaveCustom}
                />
                {channels.map(({ channel, label }) => {
                  const amount = channelOf(customText, channel);
                  return (
                    <label key={label} className="flex items-center gap-1 text-xs text-gray-700">
                      <span>{label}</span>
                      {/* Keeps what is typed while focused: a lone minus (which the engine reports as an
                          empty field) must not snap to 0 before the digits that follow it. */}
                      <NumberField
                        aria-label={label.slice(0, 1)}
                        min={0}
                        max={255}
                        className="h-8 w-20 text-sm"
                        value={amount === null ? '' : String(amount)}
                        onEdit={(text) => editChannel(channel, text)}
                      />
                    </label>
                  );
                })}
              </div>
            </div>

            <div className="mt-3 flex items-center gap-2 text-xs text-gray-700">
              <span>Current Color:</span>
              <span
                className="inline-block h-4 w-4 rounded border-2 border-gray-300"
                style={{ backgroundColor: isTransparent ? '#ffffff' : value }}
                data-current-color=""
              />
              <span className="font-mono" data-current-color-text="">
                {value}
              </span>
            </div>
          </div>
        </>
      )}
    </div>
  );
}
ColorPicker.displayName = 'ColorPicker';
