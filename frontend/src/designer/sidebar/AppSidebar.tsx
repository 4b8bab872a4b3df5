// The tool column at the editor's left edge: the only place shapes are added from, plus the library, the
// layer list, the about dialog and the user guide.

import { useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import { Barcode, CircleHelp, FolderOpen, Image, Layers, QrCode, SplinePointer, Square, Table, Type } from 'lucide-react';
import { useUiStore } from '../uiStore';
import { useDesignStore } from '../designStore';
import {
  barcodeCreationProps,
  pathTextCreationProps,
  placedTextCreationProps,
  qrcodeCreationProps,
  tableCreationProps,
} from '../gallery/creationSizes';
import { ShapeGallery } from '../gallery/ShapeGallery';
import { ImageProcessingDialog } from '../image/ImageProcessingDialog';
import type { ShapeProps, ShapeType } from '../shapes/types';

/** One tool button: a 24 px line icon, its tooltip as title. */
export function sidebarButton(icon: ReactNode, tooltip: string, action: () => void) {
  return (
    <button type="button" className="sidebar-icon" title={tooltip} aria-label={tooltip} onClick={action} data-sidebar-button={tooltip}>
      {icon}
    </button>
  );
}

function Section({ caption, line, children, bottom = false }: { caption?: string; line: boolean; children: ReactNode; bottom?: boolean }) {
  return (
    <div className={`flex w-full flex-col items-center gap-1 ${bottom ? 'mt-auto' : 'mt-2'} ${line ? 'border-t border-[#e5e5ea] pt-2' : ''}`}>
      {caption && <span className="sidebar-section-label">{caption}</span>}
      {children}
    </div>
  );
}

const icon = (Icon: typeof Type) => <Icon size={24} strokeWidth={1.75} aria-hidden="true" />;

export function AppSidebar() {
  const [galleryOpen, setGalleryOpen] = useState(false);
  const [imageDialogOpen, setImageDialogOpen] = useState(false);
  const [imageFile, setImageFile] = useState<File | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);

  const ui = useUiStore.getState();
  const add = (type: ShapeType, props: ShapeProps) => useDesignStore.getState().addShape(type, props);

  const onFileChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Emptied at once, so that choosing the same file again is reported again.
    event.target.value = '';
    if (!file) return;
    setImageFile(file);
    setImageDialogOpen(true);
  };

  return (
    <aside className="app-sidebar overflow-y-auto" data-app-sidebar="">
      <button
        type="button"
        title="About"
        aria-label="About"
        className="flex h-12 w-12 shrink-0 items-center justify-center rounded-xl bg-white shadow-sm hover:shadow-md"
        onClick={() => ui.openAboutDialog()}
      >
        <img src="/icon.png" alt="Logo" className="h-8 w-8" />
      </button>

      <Section caption="File" line={false}>
        {sidebarButton(icon(FolderOpen), 'Open', () => useUiStore.getState().openOpenDialog())}
      </Section>
      <Section caption="Text" line>
        {sidebarButton(icon(Type), 'Add Text', () => add('text', placedTextCreationProps()))}
        {sidebarButton(icon(SplinePointer), 'Add Path Text', () => add('path-text', pathTextCreationProps()))}
      </Section>
      <Section caption="Data" line>
        {sidebarButton(icon(Barcode), 'Add Barcode', () => add('barcode', barcodeCreationProps()))}
        {sidebarButton(icon(QrCode), 'Add QR Code', () => add('qrcode', qrcodeCreationProps()))}
        {sidebarButton(icon(Table), 'Add Table', () => add('table', tableCreationProps()))}
      </Section>
      <Section caption="Shapes" line={false}>
        {sidebarButton(icon(Square), 'Add Shape', () => setGalleryOpen(true))}
      </Section>
      <Section caption="Media" line>
        {sidebarButton(icon(Image), 'Add Image', () => fileInput.current?.click())}
        <input ref={fileInput} type="file" accept="image/*" className="hidden" data-image-input="" onChange={onFileChosen} />
      </Section>
      <Section caption="Layer" line>
        {sidebarButton(icon(Layers), 'Layers', () => useUiStore.getState().setActivePanel('layers'))}
      </Section>
      <Section line bottom>
        {sidebarButton(icon(CircleHelp), 'User Guide', () => useUiStore.getState().openShortcutsHelp())}
      </Section>

      <ShapeGallery isOpen={galleryOpen} onClose={() => setGalleryOpen(false)} />
      <ImageProcessingDialog isOpen={imageDialogOpen} onClose={() => setImageDialogOpen(false)} imageFile={imageFile} />
    </aside>
  );
}
