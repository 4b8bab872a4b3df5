export { showErrorAlert, showInfoAlert, showSuccessToast, showConfirm } from './alerts';
export {
  Dialog,
  DialogOverlay,
  DialogContent,
  DialogHeader,
  DialogFooter,
  DialogTitle,
  DialogDescription,
  type DialogProps,
  type DialogContentProps,
} from './Dialog';
export { Input, type InputProps, type InputChange } from './Input';
export { SelectBox, type SelectBoxProps, type SelectOption } from './SelectBox';
export { joinClassNames } from './classNames';
export { ModalWindow, type ModalWindowProps } from './ModalWindow';
