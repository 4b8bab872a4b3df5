import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cropInPicture, importedShapeSize, INITIAL_CROP_PERCENT, percentToShownPixels, shownPictureSize, workingRasterSize } from './cropGeometry';
import {
  clampThreshold,
  DEFAULT_THRESHOLD,
  IMAGE_PROCESSOR_SETTINGS_KEY,
  loadImageProcessorSettings,
  saveImageProcessorSettings,
  THRESHOLD_STEP,
  thresholdPercent,
} from './imageProcessorSettings';

describe('the stored image processor settings', () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  const stored = (text: string) => {
    localStorage.setItem(IMAGE_PROCESSOR_SETTINGS_KEY, text);
    return loadImageProcessorSettings();
  };
  const defaults = { threshold: 191, invertColor: false, makeWhiteTransparent: true, smoothEdges: false, removeWhitespace: true };

  it.each([
    ['nothing stored', null, defaults],
    ['a whole record', '{"threshold":120.5,"invertColor":true,"makeWhiteTransparent":false,"smoothEdges":true,"removeWhitespace":false}',
      { threshold: 120.5, invertColor: true, makeWhiteTransparent: false, smoothEdges: true, removeWhitespace: false }],
    ['a threshold of 0', '{"threshold":0,"invertColor":true}', { ...defaults, threshold: 0, invertColor: true }],
    ['a threshold of 255', '{"threshold":255}', { ...defaults, threshold: 255 }],
    ['a threshold above the range', '{"threshold":999}', defaults],
    ['a threshold below the range', '{"threshold":-1}', defaults],
    ['fields of the wrong kind', '{"threshold":"80","invertColor":"yes","removeWhitespace":0}', defaults],
    ['a record that is no object', '[1,2]', defaults],
  ])('reads %s', (_name, text, expected) => {
    if (text !== null) localStorage.setItem(IMAGE_PROCESSOR_SETTINGS_KEY, text);
    expect(loadImageProcessorSettings()).toEqual(expected);
  });

  it('logs a text that does not parse and keeps the defaults', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(stored('{threshold: 12')).toEqual(defaults);
    expect(error).toHaveBeenCalledWith('Failed to parse saved image processor settings:', expect.any(SyntaxError));
  });

  it('round-trips what it stores', () => {
    const settings = { threshold: 165.5, invertColor: true, makeWhiteTransparent: false, smoothEdges: true, removeWhitespace: false };
    saveImageProcessorSettings(settings);
    expect(JSON.parse(localStorage.getItem(IMAGE_PROCESSOR_SETTINGS_KEY)!)).toEqual(settings);
    expect(loadImageProcessorSettings()).toEqual(settings);
  });

  it('steps the threshold by 5 % of 255 within 0 to 255 and shows it in whole per cent', () => {
    const twiceDown = clampThreshold(clampThreshold(DEFAULT_THRESHOLD - THRESHOLD_STEP) - THRESHOLD_STEP);
    expect(twiceDown).toBe(165.5);
    expect(thresholdPercent(twiceDown)).toBe('65%');
    expect(clampThreshold(250 + THRESHOLD_STEP)).toBe(255);
    expect(clampThreshold(5 - THRESHOLD_STEP)).toBe(0);
  });
});

describe('sizes of the image import', () => {
  it('measures the shown picture, or fits it into the panel less 20 px when it is shown at full size', () => {
    const natural = { width: 1000, height: 500 };
    const panel = { width: 370, height: 300 };
    expect(shownPictureSize({ width: 370, height: 185 }, natural, panel)).toEqual({ width: 370, height: 185 });
    expect(shownPictureSize({ width: 1000, height: 500 }, natural, panel)).toEqual({ width: 350, height: 175 });
    expect(shownPictureSize(null, natural, panel)).toEqual({ width: 350, height: 175 });
    // A small picture shown at its own size is never enlarged.
    expect(shownPictureSize({ width: 100, height: 50 }, { width: 100, height: 50 }, panel)).toEqual({ width: 100, height: 50 });
  });

  it('starts with a centred crop of 80 % each way in whole pixels, scaled to the picture for processing', () => {
    const crop = percentToShownPixels(INITIAL_CROP_PERCENT, { width: 351, height: 175 });
    expect(crop).toEqual({ x: 35, y: 18, width: 281, height: 140 });
    expect(cropInPicture({ x: 35, y: 17.5, width: 280, height: 140 }, { width: 350, height: 175 }, { width: 1000, height: 500 })).toEqual({
      x: 100,
      y: 50,
      width: 800,
      height: 400,
    });
  });

  it('works at five times the label shorter side, the fraction dropped, in the picture proportions', () => {
    const label = { width: 60 * 3.779528, height: 30 * 3.779528 };
    expect(workingRasterSize(label, { width: 400, height: 200 })).toEqual({ width: 566, height: 283 });
    expect(workingRasterSize(label, { width: 100, height: 200 })).toEqual({ width: 566, height: 1132 });
  });

  it('holds the longer side of the working raster to the label at 600 dpi', () => {
    // 200 x 200 mm: five times the side is 3779 px wide; a 50 x 1000 picture would be 75580 px high.
    const big = { width: 200 * 3.779528, height: 200 * 3.779528 };
    expect(workingRasterSize(big, { width: 50, height: 1000 })).toEqual({ width: 236, height: 4724 });
    expect(workingRasterSize(big, { width: 1000, height: 1000 })).toEqual({ width: 3779, height: 3779 });
    const label = { width: 60 * 3.779528, height: 30 * 3.779528 };
    expect(workingRasterSize(label, { width: 100, height: 300 })).toEqual({ width: 472, height: 1417 });
    expect(workingRasterSize(label, { width: 50, height: 1000 })).toEqual({ width: 71, height: 1417 });
    expect(workingRasterSize(label, { width: 3000, height: 10 })).toEqual({ width: 566, height: 1 });
  });

  it('makes the new shape the given size along the raster longer side', () => {
    expect(importedShapeSize({ width: 566, height: 283 }, 100)).toEqual({ width: 100, height: 50 });
    expect(importedShapeSize({ width: 200, height: 400 }, 100)).toEqual({ width: 50, height: 100 });
  });
});
