/*
 * Reads the one bitmap layout the program needs. layoutOf checks the headers and works out the row
 * geometry once. plainBitmapSize and readPlainBitmap both start from that layout, so the size
 * reported and the image read always agree. The pixels are copied row by row into an RGB32 image:
 * each 3-byte pixel is reordered, and the rows of a bottom-up file are flipped.
 */
#include "window/plain_bitmap.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace vesk {

namespace {

// Beyond this a picture is taken for a damaged header: the game's largest bitmap is 134 x 146.
constexpr std::int64_t kLargestSide = 8192;

// Reads little-endian, as bitmap headers are. Each byte passes through uint8_t first, so a
// negative char cannot spread sign bits into the upper bytes.
std::uint32_t le32(QByteArrayView bytes, qsizetype at) {
    const auto b = [&](qsizetype i) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i]));
    };
    return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::uint16_t le16(QByteArrayView bytes, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

struct Layout {
    int width = 0;
    int height = 0;
    bool bottomUp = true;
    qsizetype pixels = 0;  // where the first stored row starts
    qsizetype stride = 0;  // bytes from one stored row to the next, padding included
};

// The 14-byte file header, then BITMAPINFOHEADER (or a later header that begins like it).
std::optional<Layout> layoutOf(QByteArrayView bytes) {
    constexpr qsizetype kFileHeader = 14;
    constexpr qsizetype kInfoHeader = 40;
    // The 54-byte minimum keeps every fixed header read below, up to byte 33, inside the bytes.
    if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t offset = le32(bytes, 10);
    const std::uint32_t headerSize = le32(bytes, 14);
    // Both sides are signed; a negative height marks rows stored top row first.
    const auto width = static_cast<std::int32_t>(le32(bytes, 18));
    const auto height = static_cast<std::int32_t>(le32(bytes, 22));
    const std::uint16_t planes = le16(bytes, 26);
    const std::uint16_t bitsPerPixel = le16(bytes, 28);
    const std::uint32_t compression = le32(bytes, 30);
    constexpr std::uint32_t kUncompressed = 0;  // BI_RGB
    const std::int64_t rows = std::llabs(static_cast<std::int64_t>(height));
    // Ends here with no layout for any of these: a zero or oversized side, anything but one plane
    // of 24-bit uncompressed pixels, or pixel data said to start inside the headers.
    if (headerSize < kInfoHeader || planes != 1 || bitsPerPixel != 24 ||
        compression != kUncompressed || width <= 0 || width > kLargestSide || rows == 0 ||
        rows > kLargestSide || offset < kFileHeader + headerSize) {
        return std::nullopt;
    }
    // Rows are padded to a multiple of 4 bytes. For a width of 134: 402 bytes of pixels, (402 + 3)
    // / 4 * 4 = 404.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * 3 + 3) / 4 * 4;
    // Every stored row must lie whole within the bytes, padding included, so the row reads below
    // stay in bounds.
    if (offset + stride * rows > bytes.size()) {
        return std::nullopt;
    }
    // A positive height means bottom-up storage.
    return Layout{width, static_cast<int>(rows), height > 0, static_cast<qsizetype>(offset),
                  static_cast<qsizetype>(stride)};
}

}  // namespace

QSize plainBitmapSize(QByteArrayView bytes) {
    const std::optional<Layout> layout = layoutOf(bytes);
    return layout ? QSize(layout->width, layout->height) : QSize();
}

QImage readPlainBitmap(QByteArrayView bytes) {
    const std::optional<Layout> layout = layoutOf(bytes);
    if (!layout) {
        return {};
    }
    QImage image(layout->width, layout->height, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    for (int y = 0; y < layout->height; ++y) {
        // In a bottom-up file of height 146, output row 0 comes from stored row 145.
        const int stored = layout->bottomUp ? layout->height - 1 - y : y;
        const auto* bgr = reinterpret_cast<const std::uint8_t*>(bytes.data() + layout->pixels +
                                                                stored * layout->stride);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < layout->width; ++x, bgr += 3) {
            // Each stored pixel is blue, green, red, in that order.
            line[x] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
    }
    return image;
}

}  // namespace vesk
