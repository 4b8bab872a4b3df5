import type Konva from 'konva';
import { useLayoutEffect, useRef } from 'react';
import { Group, Image as PictureNode, Rect } from 'react-konva';
import { centredBox, topNodeProps, type ShapeRendererProps } from '../contract';
import { cropWindow } from './cropWindow';
import { tintOf, tintPixelRatio, tintPixels } from './tint';
import { usePicture } from './usePicture';

export function ImageShape({ shapeProps: s, isBackground }: ShapeRendererProps<'image'>) {
  const pictureRef = useRef<Konva.Image>(null);
  // A picture that does not decode (or was left out at load) draws nothing: a box in the stroke colour
  // would print as a black block that the user never put there.
  const picture = usePicture(s.src ?? '', '');
  const crop = cropWindow(s);

  // The tint is an off-screen rendering of the picture node at the picture's own resolution, recoloured.
  useLayoutEffect(() => {
    const node = pictureRef.current;
    if (!node || !picture) return;
    const tint = tintOf(s.stroke);
    if (!tint) {
      node.filters([]);
      node.clearCache();
    } else {
      const pixelRatio = tintPixelRatio(
        { width: picture.naturalWidth || picture.width, height: picture.naturalHeight || picture.height },
        { width: s.width, height: s.height },
      );
      try {
        node.clearCache();
        node.cache({ pixelRatio });
        node.filters([(imageData: ImageData) => tintPixels(imageData.data, tint)]);
      } catch (error) {
        // A raster the engine cannot make leaves the picture untinted rather than not drawn.
        console.warn('Failed to tint picture:', error);
        node.filters([]);
        node.clearCache();
      }
    }
    node.getLayer()?.batchDraw();
  }, [picture, s.stroke, s.width, s.height, s.horizontalFlip, s.verticalFlip, crop?.x, crop?.y, crop?.width, crop?.height]);

  return (
    <Group {...topNodeProps(s, isBackground)} {...centredBox(s.width, s.height)}>
      {/* Takes the press over the whole box, also where the picture is transparent. */}
      <Rect width={s.width} height={s.height} fill={s.fill} strokeWidth={0} />
      {picture && (
        <PictureNode
          ref={pictureRef}
          image={picture}
          x={s.width / 2}
          y={s.height / 2}
          {...centredBox(s.width, s.height)}
          scaleX={s.horizontalFlip ? -1 : 1}
          scaleY={s.verticalFlip ? -1 : 1}
          crop={crop}
        />
      )}
    </Group>
  );
}
