// The scene graph as the program uses it: its core with the node kinds the renderers, the transformer and
// the decoration draw. The build answers every import of the whole library with this module, so that the
// shapes and picture filters nothing draws are not embedded; a renderer that needs another kind adds it here.

import Konva from 'konva/lib/Core';
import { Arrow } from 'konva/lib/shapes/Arrow';
import { Circle } from 'konva/lib/shapes/Circle';
import { Ellipse } from 'konva/lib/shapes/Ellipse';
import { Image } from 'konva/lib/shapes/Image';
import { Line } from 'konva/lib/shapes/Line';
import { Path } from 'konva/lib/shapes/Path';
import { Rect } from 'konva/lib/shapes/Rect';
import { Text } from 'konva/lib/shapes/Text';
import { TextPath } from 'konva/lib/shapes/TextPath';
import { Transformer } from 'konva/lib/shapes/Transformer';

Konva.Util._assign(Konva, { Arrow, Circle, Ellipse, Image, Line, Path, Rect, Text, TextPath, Transformer });

export default Konva;
