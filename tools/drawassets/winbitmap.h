// Writers for the two Windows picture formats the game ships: a 24-bit BMP for the card back and
// a 16-colour ICO for the program icon. Both are written byte by byte so that the layout is exactly
// the classic one (BITMAPINFOHEADER, bottom-up rows, no compression), whatever Qt's writers do.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace drawassets {

// 14-byte file header, 40-byte BITMAPINFOHEADER, then BGR rows bottom-up, each padded to 4 bytes.
QByteArray encodeBmp24(const QImage& image);

// A picture reduced to at most 16 colours. Index 0 is black and is what transparent pixels carry.
struct IndexedImage {
    int width = 0;
    int height = 0;
    QList<QRgb> palette;            // exactly 16 entries
    std::vector<uint8_t> indices;   // width * height, row-major from the top
    std::vector<bool> transparent;  // width * height
};

// Reduces an ARGB picture to 16 colours: pixels with alpha below one half become transparent, the
// others go to 15 colours found by k-means, starting from `seeds` (up to 15 colours).
// Deterministic.
IndexedImage quantise16(const QImage& image, const QList<QRgb>& seeds);

// One-image ICO: 6-byte header, one 16-byte directory entry, then the DIB: BITMAPINFOHEADER with
// the doubled height, the 16-entry palette, the 4-bit colour plane and the 1-bit AND mask.
QByteArray encodeIco4(const IndexedImage& image);

}  // namespace drawassets
