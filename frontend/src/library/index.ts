export {
  buildSavedContent,
  buildStageJson,
  selectSavedShapes,
  shapeNodeClass,
  stageJsonText,
  UNSAVED_SHAPE_IDS,
  type DesignSnapshot,
  type SavedContent,
  type ShapeNodeClass,
  type StageJson,
  type StageLayerNode,
  type StageShapeNode,
} from './designContent';
export { buildDescription } from './designDescription';
export { DESIGN_KEY_ALPHABET, DESIGN_KEY_LENGTH, generateDesignKey, type RandomSource } from './designKey';
export { makeDefaultLabelName } from './defaultLabelName';
export { designSizeRefusal, loadContent } from './designLoader';
export { filterLoadableShapes } from './loadableShapes';
export { type SaveLabelArgs, type UpdateLabelArgs } from './saveDesign';
export type { LabelListItem, LabelListRow, StoredLabel } from './libraryActions';
