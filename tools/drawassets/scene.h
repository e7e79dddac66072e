// The card back and the program icon: a large wave breaking under a red sun.
#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>

namespace drawassets {

// The opaque card back at `size`, drawn large and reduced so that the edges are smooth.
QImage drawCardBack(QSize size);

// The icon artwork on a rounded tile at `size` x `size`; outside the tile is transparent.
QImage drawIcon(int size);

// The colours the artwork is painted with, as a starting point for a 16-colour reduction.
QList<QRgb> artworkColours();

}  // namespace drawassets
