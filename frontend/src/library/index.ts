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
export { formatNameNumber, makeDefaultLabelName } from './defaultLabelName';
export { loadContent } from './designLoader';
