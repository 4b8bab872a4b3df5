// The "Select Shape" window: nine groups of outline tiles; a pick adds one shape sized from the label and
// closes the window.

import { X } from 'lucide-react';
import { useDesignStore } from '../designStore';
import type { ShapeProps, ShapeType } from '../shapes/types';
import { galleryCreationSize } from './creationSizes';
import { galleryGroups, type GalleryPreview } from './galleryEntries';
import { outlinePath } from './outlines';
import { ModalWindow } from '../../kit';

export interface ShapeGalleryProps {
  isOpen: boolean;
  onClose: () => void;
}

/** Adds one shape of the type, sized from the label by the fractions, with the further fields. */
export function addGalleryShape(type: ShapeType, widthFraction: number, heightFraction: number, props: ShapeProps, onClose: () => void, store = useDesignStore): void {
  store.getState().addShape(type, { ...galleryCreationSize(widthFraction, heightFraction), ...props });
  onClose();
}

function Preview({ preview }: { preview: GalleryPreview }) {
  return (
    <svg width={40} height={40} viewBox="0 0 40 40" fill="none" stroke="black" strokeWidth={2} overflow="visible" aria-hidden="true">
      {preview.kind === 'ellipse' ? <ellipse cx={20} cy={20} rx={preview.rx} ry={preview.ry} /> : <path d={outlinePath(preview.points)} />}
    </svg>
  );
}

export function ShapeGallery({ isOpen, onClose }: ShapeGalleryProps) {
  if (!isOpen) return null;
  // The dimmed area and Escape do nothing: the window closes through its button or a pick.
  return (
    <ModalWindow marker="data-shape-gallery" aria-label="Select Shape" className="flex max-h-[90vh] w-[800px] max-w-[90vw] flex-col rounded-xl bg-white shadow-2xl">
      <div className="flex items-center justify-between border-b border-[#e5e7eb] px-6 py-4">
        <h2 className="text-lg font-semibold text-[#111827]">Select Shape</h2>
        <button type="button" aria-label="Close" className="rounded-md p-1 text-[#6b7280] hover:bg-[#f3f4f6] hover:text-[rgb(55,65,81)]" onClick={onClose}>
          <X size={24} aria-hidden="true" />
        </button>
      </div>
      <div className="flex scroll-py-2 flex-col gap-6 overflow-y-auto px-6 py-5">
        {galleryGroups.map((group) => (
          <section key={group.caption} className="flex flex-col gap-3">
            <h3 className="text-sm font-medium text-[rgb(55,65,81)]">{group.caption}</h3>
            <div className="grid grid-cols-5 gap-3">
              {group.entries.map((entry) => (
                <button
                  key={entry.name}
                  type="button"
                  title={entry.name}
                  aria-label={entry.name}
                  data-gallery-tile={entry.name}
                  className="flex h-20 cursor-pointer items-center justify-center rounded-lg border border-[#e5e7eb] hover:bg-[#f3f4f6]"
                  onClick={() => addGalleryShape(entry.adds.type, entry.adds.widthFraction, entry.adds.heightFraction, entry.adds.props, onClose)}
                >
                  <Preview preview={entry.preview} />
                </button>
              ))}
            </div>
          </section>
        ))}
      </div>
    </ModalWindow>
  );
}
