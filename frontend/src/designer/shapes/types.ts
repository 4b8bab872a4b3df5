// The shape record. Field names and values are also the stored format of a design, so they must not change.

export type ShapeType =
  | 'line'
  | 'geometry'
  | 'rectangle'
  | 'circle'
  | 'polygon'
  | 'text'
  | 'path-text'
  | 'image'
  | 'barcode'
  | 'qrcode'
  | 'table';

export type TextTransform = 'none' | 'uppercase' | 'lowercase' | 'capitalize';
export type HorizontalAlign = 'left' | 'center' | 'right';
export type VerticalAlign = 'top' | 'middle' | 'bottom';
export type LineCap = 'butt' | 'round' | 'square';
export type TextWrap = 'none' | 'word' | 'char';
export type PathStyle = 'circle' | 'wave';
export type QrLevel = 'L' | 'M' | 'Q' | 'H';

/** Set when a shape is added; `id` is also the id of its node on the canvas. */
export interface ShapeIdentity {
  id: string;
  name: string;
  type: ShapeType;
}

/** Common fields. Lengths are canvas pixels (96 per inch); x and y are the centre of the box. */
export interface ShapeBase {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  opacity: number;
  fill: string;
  stroke: string;
  strokeWidth: number;
  hasStrokeDash: boolean;
  strokeDash: number[];
  visible: boolean;
  locked: boolean;
  /** Capability flag: the panels offer a fill colour. */
  hasFill: boolean;
  /** Capability flag: the panels offer a stroke width. */
  hasStrokeWidth: boolean;
}

export interface FontFields {
  fontSize: number;
  fontFamily: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strikethrough: boolean;
  textTransform: TextTransform;
}

/** One cell of a table; a style field that is present overrides the table's value. */
export interface TableCell {
  text: string;
  fontSize?: number;
  fontFamily?: string;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strikethrough?: boolean;
  textTransform?: TextTransform;
  horizontalAlign?: HorizontalAlign;
  verticalAlign?: VerticalAlign;
  /** The cell's text colour. */
  fill?: string;
}

export interface LineFields {
  lineCap: LineCap;
  hasArrow: boolean;
  arrowSize: number;
}

export interface GeometryFields {
  /** Flat list x0, y0, x1, y1, ... of a closed outline, fitted into the box by its bounds. */
  points: number[];
}

export interface RectangleFields {
  cornerRadius: number;
}

export type CircleFields = Record<never, never>;

export interface PolygonFields {
  sides: number;
}

export interface TextFields extends FontFields {
  text: string;
  letterSpacing: number;
  lineHeight: number;
  horizontalAlign: HorizontalAlign;
  verticalAlign: VerticalAlign;
  wrap: TextWrap;
}

export interface PathTextFields extends FontFields {
  text: string;
  pathStyle: PathStyle;
  pathStyleWaveCycles: number;
  pathOffset: number;
  letterSpacing: number;
  horizontalAlign: HorizontalAlign | 'bottom-center';
}

export interface ImageFields {
  src: string;
  horizontalFlip: boolean;
  verticalFlip: boolean;
  hasCrop: boolean;
  originalWidth: number;
  originalHeight: number;
  cropLeft: number;
  cropTop: number;
  cropRight: number;
  cropBottom: number;
}

export interface BarcodeFields extends FontFields {
  text: string;
  format: string;
  flat: boolean;
  displayValue: boolean;
  textMargin: number;
  textAlign: HorizontalAlign;
}

export interface QrCodeFields {
  text: string;
  level: QrLevel;
}

export interface TableFields extends FontFields {
  rows: number;
  cols: number;
  rowHeights: number[];
  colWidths: number[];
  cells: TableCell[][];
  cellPadding: number;
  horizontalAlign: HorizontalAlign;
  verticalAlign: VerticalAlign;
}

export interface ShapeFieldsByType {
  line: LineFields;
  geometry: GeometryFields;
  rectangle: RectangleFields;
  circle: CircleFields;
  polygon: PolygonFields;
  text: TextFields;
  'path-text': PathTextFields;
  image: ImageFields;
  barcode: BarcodeFields;
  qrcode: QrCodeFields;
  table: TableFields;
}

/** Per-type fields as any record may carry them (a record is only checked for its common fields on load). */
export interface ShapeOptionalFields
  extends Partial<FontFields>,
    Partial<LineFields>,
    Partial<GeometryFields>,
    Partial<RectangleFields>,
    Partial<PolygonFields>,
    Partial<ImageFields>,
    Partial<Omit<BarcodeFields, keyof FontFields | 'text'>>,
    Partial<Omit<QrCodeFields, 'text'>>,
    Partial<Omit<TableFields, keyof FontFields | 'horizontalAlign' | 'verticalAlign'>>,
    Partial<Omit<PathTextFields, keyof FontFields | 'text' | 'letterSpacing' | 'horizontalAlign'>> {
  text?: string;
  letterSpacing?: number;
  lineHeight?: number;
  horizontalAlign?: HorizontalAlign | 'bottom-center';
  verticalAlign?: VerticalAlign;
  wrap?: TextWrap;
}

/** One drawable element of a design. */
export interface Shape extends ShapeIdentity, ShapeBase, ShapeOptionalFields {}

/** A shape of one known type with every field of that type. */
export type ShapeOf<T extends ShapeType> = Shape & { type: T } & ShapeFieldsByType[T];

/** Fields handed to `addShape`: any record fields, also ones the defaults lack, stored as given. */
export type ShapeProps = Partial<Shape> & { [field: string]: unknown };

/** Fields handed to `updateShapes`; numeric fields also take numeric texts ("14"), read as numbers. */
export type ShapeChanges = { [K in keyof Shape]?: Shape[K] extends number | undefined ? Shape[K] | string : Shape[K] } & {
  [field: string]: unknown;
};

/** The defaults record of a type: common fields, font fields where the type has them, its own fields. */
export type ShapeDefaults<T extends ShapeType = ShapeType> = ShapeBase & { type: T } & ShapeFieldsByType[T];
