// The card back and the program icon: a large wave breaking under a red sun.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

namespace drawassets {

// The opaque card back at `size`, drawn large and reduced so that the edges are smooth.
QImage drawCardBack(QSize size);

// The icon artwork on a rounded tile at `size` x `size`; outside the tile is transparent.
QImage drawIcon(int size);

// The icon for a home screen that cuts it to a shape of its own: opaque, `background` to every
// edge, the icon's tile in the middle, within the circle of 40 % of the side that every such
// shape keeps (the safe zone of a maskable icon).
QImage drawMaskableIcon(int size, QColor background);

// The colours the artwork is painted with, as a starting point for a 16-colour reduction.
QList<QRgb> artworkColours();

}  // namespace drawassets
