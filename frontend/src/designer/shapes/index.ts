export type * from './types';
export type { NumericRange, ShapeCapabilities, ShapeSchema, OwnDefaults } from './schema';
export { baseShapeDefaults, fontFieldDefaults, MIN_SHAPE_SIZE, MAX_SHAPE_SIZE } from './base';
export { getShapeDefaults, getShapeTypeName, nextShapeName } from './model';
export { applyFieldUpdate, clampLoadedShape, numericFieldsOf } from './fieldRules';
export { shapeRegistry, shapeSchemas, shapeTypes, isShapeType, getShapeSchema, findShapeSchema } from './registry';
export { createTableCells, tableCellDefaults } from './table/tableCells';
