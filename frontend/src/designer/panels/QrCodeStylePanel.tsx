import { getShapeDefaults } from '../shapes/model';
import { qrPrintRefusal, qrPrintWarning } from '../shapes/qrcode/qrPrintFit';
import { qrTextProblem } from '../shapes/qrcode/qrSymbol';
import type { QrLevel, ShapeOf } from '../shapes/types';
import { usePrintResolution } from '../printResolution';
import { CollapsibleSection } from './CollapsibleSection';
import { InvalidValueNotice } from './InvalidValueNotice';
import { PrintNote } from './PrintNote';
import { ButtonRow, Caption } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';

export const showsQrCodeStyle: PanelCondition = ({ type }) => type === 'qrcode';

export const qrLevels: ReadonlyArray<{ level: QrLevel; title: string; percent: number }> = [
  { level: 'L', title: 'Low', percent: 7 },
  { level: 'M', title: 'Medium', percent: 15 },
  { level: 'Q', title: 'Quartile', percent: 25 },
  { level: 'H', title: 'High', percent: 30 },
];

/** What the print dialog will say of the code at its resolution: too small to print, or to scan well. */
function QrPrintNote({ shape }: { shape: ShapeOf<'qrcode'> }) {
  const dpi = usePrintResolution((state) => state.dpi);
  return <PrintNote text={qrPrintRefusal(shape, dpi) ?? qrPrintWarning(shape, dpi)} testId="qrcode-print-note" className="mt-4" />;
}

export function QrCodeStylePanel(props: PanelProps) {
  if (!showsQrCodeStyle(props)) return null;
  const { generalProps: g, createSelectButton } = props;
  const current = qrLevels.find((entry) => entry.level === g.level);
  // Judged on every display, so the notice shows and hides while the user types the text on the quick bar.
  const problem = qrTextProblem(g.text, g.level);
  return (
    <CollapsibleSection title="QR Code Style">
      {problem && (
        <div className="mb-4">
          <InvalidValueNotice heading="Invalid QR Code" remedy={problem.remedy} testId="qrcode-invalid">
            <div className="mb-2">{problem.reason}</div>
          </InvalidValueNotice>
        </div>
      )}
      <Caption>Error Correction</Caption>
      <ButtonRow>{qrLevels.map(({ level, title }) => createSelectButton(level, title, g.level === level, () => ({ level })))}</ButtonRow>
      {current && <p className="mt-3 text-xs text-gray-500">Approximately {current.percent}% error correction.</p>}
      {!problem && <QrPrintNote shape={{ ...getShapeDefaults('qrcode'), ...g } as ShapeOf<'qrcode'>} />}
    </CollapsibleSection>
  );
}
