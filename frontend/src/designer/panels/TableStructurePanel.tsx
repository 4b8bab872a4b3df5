import type { ReactNode } from 'react';
import { Bold, CaseLower, CaseSensitive, CaseUpper, Italic, Underline } from 'lucide-react';
import { SelectBox } from '../../kit/SelectBox';
import type { Shape, ShapeChanges, TableCell, TextTransform } from '../shapes/types';
import { CollapsibleSection } from './CollapsibleSection';
import { fontFamilySelectOptions } from './fontFamilyOptions';
import { fontSizeSelectOptions } from './fontSizeOptions';
import { horizontalAlignButtons, toggledTransform, verticalAlignButtons } from './FontStylePanel';
import { NumberField } from './NumberField';
import { ButtonRow, Caption, selectButtonClasses, updateAll } from './panelControls';
import type { PanelCondition, PanelProps } from './panelTypes';
import { cellsWithStyle, distributedCols, distributedRows, effectiveCellStyle, heldCount, TABLE_MAX_COUNT, TABLE_MIN_COUNT, withCols, withRows } from './tableStructure';

export const showsTableStructure: PanelCondition = ({ type }) => type === 'table';

const cellTransforms: ReadonlyArray<{ title: string; value: TextTransform; Icon: typeof CaseUpper }> = [
  { title: 'Uppercase', value: 'uppercase', Icon: CaseUpper },
  { title: 'Lowercase', value: 'lowercase', Icon: CaseLower },
  { title: 'Titlecase', value: 'capitalize', Icon: CaseSensitive },
];

function CellButton({ title, active, onClick, children }: { title: string; active: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button type="button" title={title} aria-pressed={active} className={selectButtonClasses(active)} onClick={onClick}>
      {children}
    </button>
  );
}

function FontPickers({ family, size, onFamily, onSize }: { family: string; size: string; onFamily: (f: string) => void; onSize: (s: number) => void }) {
  return (
    <>
      <div>
        <Caption>Font</Caption>
        <SelectBox className="h-9 text-sm" placement="top" options={fontFamilySelectOptions()} value={family} onChange={onFamily} />
      </div>
      <div>
        <Caption>Size</Caption>
        <SelectBox className="h-9 text-sm" placement="top" options={fontSizeSelectOptions} value={size} onChange={(s) => onSize(Number(s))} />
      </div>
    </>
  );
}

/** Rows, columns, sizes and padding of tables, and the default or the picked cell's text style. */
export function TableStructurePanel(props: PanelProps) {
  if (!showsTableStructure(props)) return null;
  const { generalProps: g, selectedShapes, selectedShapeData, updateShapes, createSlider, createSelectButton, selectedTableCell } = props;
  const write = (changes: Parameters<typeof updateAll>[2]) => updateAll(selectedShapes, updateShapes, changes);
  // Grid changes are worked out for each table from its own grid, still in one recorded update: one table's
  // grid written over another would replace that table's texts and could leave its cells, rows and sizes
  // disagreeing with one another.
  const restructure = (change: (table: Shape) => ShapeChanges | null) => {
    const updates = selectedShapeData.flatMap((table) => {
      const props = change(table);
      return props ? [{ id: table.id, props }] : [];
    });
    if (updates.length > 0) updateShapes(updates);
  };
  const cell = selectedTableCell;
  const style = (key: Exclude<keyof TableCell, 'text'>) => (cell ? effectiveCellStyle(g, cell.row, cell.col, key) : undefined);
  const updateSelectedCell = (changes: Partial<TableCell>) => {
    if (!cell) return;
    restructure((table) => {
      const cells = cellsWithStyle(table, cell.row, cell.col, changes);
      return cells ? { cells } : null;
    });
  };

  return (
    <>
      <CollapsibleSection title="Table Structure">
        <div className="flex flex-col gap-4">
          <div className="grid grid-cols-2 gap-x-4 gap-y-3">
            <label className="flex min-w-0 flex-col gap-1 text-sm text-gray-500">
              Rows
              <NumberField
                className="h-8 text-sm"
                aria-label="Rows"
                min={TABLE_MIN_COUNT}
                max={TABLE_MAX_COUNT}
                value={String(g.rows ?? 3)}
                onEdit={(text) => restructure((table) => withRows(table, heldCount(text)))}
              />
            </label>
            <label className="flex min-w-0 flex-col gap-1 text-sm text-gray-500">
              Columns
              <NumberField
                className="h-8 text-sm"
                aria-label="Columns"
                min={TABLE_MIN_COUNT}
                max={TABLE_MAX_COUNT}
                value={String(g.cols ?? 3)}
                onEdit={(text) => restructure((table) => withCols(table, heldCount(text)))}
              />
            </label>
          </div>
          <div>
            <Caption>Distribute</Caption>
            <div className="flex gap-2">
              <button type="button" title="Distribute Row Heights Evenly" className="flex-1 rounded bg-gray-100 px-2 py-1 text-xs text-gray-700 hover:bg-gray-200" onClick={() => restructure(distributedRows)}>
                Row Heights
              </button>
              <button type="button" title="Distribute Column Widths Evenly" className="flex-1 rounded bg-gray-100 px-2 py-1 text-xs text-gray-700 hover:bg-gray-200" onClick={() => restructure(distributedCols)}>
                Col Widths
              </button>
            </div>
          </div>
          {createSlider('Cell Padding', Math.round(Number(g.cellPadding) || 0), ' px', 0, 10, 1, 1, (v) => ({ cellPadding: v }))}
        </div>
      </CollapsibleSection>
      {cell ? (
        <CollapsibleSection key="cell" title={`Cell (${cell.row + 1}, ${cell.col + 1}) Text Style`}>
          <div className="flex flex-col gap-4">
            <FontPickers
              family={String(style('fontFamily') ?? g.fontFamily ?? 'Arial')}
              size={String(style('fontSize') ?? g.fontSize ?? 12)}
              onFamily={(fontFamily) => updateSelectedCell({ fontFamily })}
              onSize={(fontSize) => updateSelectedCell({ fontSize })}
            />
            <div>
              <Caption>Font Attributes</Caption>
              <ButtonRow>
                <CellButton title="Bold" active={style('bold') === true} onClick={() => updateSelectedCell({ bold: style('bold') !== true })}>
                  <Bold size={16} aria-hidden="true" />
                </CellButton>
                <CellButton title="Italic" active={style('italic') === true} onClick={() => updateSelectedCell({ italic: style('italic') !== true })}>
                  <Italic size={16} aria-hidden="true" />
                </CellButton>
                <CellButton title="Underline" active={style('underline') === true} onClick={() => updateSelectedCell({ underline: style('underline') !== true })}>
                  <Underline size={16} aria-hidden="true" />
                </CellButton>
              </ButtonRow>
            </div>
            <div>
              <Caption>Horizontal Alignment</Caption>
              <ButtonRow>
                {horizontalAlignButtons.map((b) => (
                  <CellButton key={b.title} title={b.title} active={style('horizontalAlign') === b.value} onClick={() => updateSelectedCell({ horizontalAlign: b.value })}>
                    {b.content}
                  </CellButton>
                ))}
              </ButtonRow>
            </div>
            <div>
              <Caption>Vertical Alignment</Caption>
              <ButtonRow>
                {verticalAlignButtons.map((b) => (
                  <CellButton key={b.title} title={b.title} active={style('verticalAlign') === b.value} onClick={() => updateSelectedCell({ verticalAlign: b.value })}>
                    {b.content}
                  </CellButton>
                ))}
              </ButtonRow>
            </div>
            <div>
              <Caption>Text Transform</Caption>
              <ButtonRow>
                {cellTransforms.map(({ title, value, Icon }) => (
                  <CellButton key={title} title={title} active={style('textTransform') === value} onClick={() => updateSelectedCell({ textTransform: toggledTransform(style('textTransform'), value) })}>
                    <Icon size={20} aria-hidden="true" />
                  </CellButton>
                ))}
              </ButtonRow>
            </div>
            <p className="text-xs text-gray-400">Double-click a cell to edit its content. Press Enter or Escape to finish.</p>
          </div>
        </CollapsibleSection>
      ) : (
        <CollapsibleSection key="default" title="Default Text Style">
          <div className="flex flex-col gap-4">
            <FontPickers
              family={String(g.fontFamily ?? '')}
              size={String(g.fontSize ?? '')}
              onFamily={(fontFamily) => write({ fontFamily })}
              onSize={(fontSize) => write({ fontSize })}
            />
            <div>
              <Caption>Horizontal Alignment</Caption>
              <ButtonRow>{horizontalAlignButtons.map((b) => createSelectButton(b.content, b.title, g.horizontalAlign === b.value, () => ({ horizontalAlign: b.value })))}</ButtonRow>
            </div>
            <div>
              <Caption>Vertical Alignment</Caption>
              <ButtonRow>{verticalAlignButtons.map((b) => createSelectButton(b.content, b.title, g.verticalAlign === b.value, () => ({ verticalAlign: b.value })))}</ButtonRow>
            </div>
            <p className="text-xs text-gray-400">These settings apply to newly created cells and cells without custom properties.</p>
          </div>
        </CollapsibleSection>
      )}
    </>
  );
}
