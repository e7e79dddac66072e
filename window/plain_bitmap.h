// The card back is an uncompressed 24-bit Windows bitmap, and it is on the screen in the window's
// first frame. Qt's image reader, used for the first time, first looks through every image format
// plug-in installed to see whether one claims the format; reading this one simple layout straight
// from the program's bytes spares the start-up that search. Anything else a bitmap may hold
// (palettes, compression, other depths) is not read here and is left to Qt's reader.
#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace vesk {

// The size `bytes` declare if they hold a bitmap this reader reads in full (a file header, a
// header of at least the classic 40 bytes, 24 bits per pixel, no compression, every row there);
// an invalid size otherwise.
QSize plainBitmapSize(QByteArrayView bytes);

// The picture, top row first, or a null image wherever plainBitmapSize gives an invalid size.
QImage readPlainBitmap(QByteArrayView bytes);

}  // namespace vesk
