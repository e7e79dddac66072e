/*
 * Builds Windows BMP and ICO files byte by byte in a QByteArray, with every multi-byte field
 * written little-endian through put16 and put32. encodeBmp24 writes a file header, the shared
 * 40-byte info header and bottom-up BGR rows. quantise16 turns an ARGB image into an IndexedImage:
 * pixels under half alpha are marked transparent, and the rest are clustered into 15 colours by
 * k-means from the given seeds, with palette slot 0 left for transparency. encodeIco4 takes that
 * IndexedImage and writes it as a one-image icon.
 */
#include "winbitmap.h"

#include <array>
#include <limits>

namespace drawassets {
namespace {

void put16(QByteArray& out, uint16_t value) {
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

// Lowest byte first, e.g. 3780 (0x0EC4) is written as C4 0E 00 00.
void put32(QByteArray& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((value >> shift) & 0xff));
    }
}

constexpr int kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kPixelsPerMetre96Dpi = 3780;

// imageSize is the byte count of the pixel data that follows the header and any palette.
void putInfoHeader(QByteArray& out, int width, int height, int bitCount, uint32_t imageSize,
                   uint32_t coloursUsed) {
    put32(out, kInfoHeaderSize);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));  // positive: rows are stored bottom-up
    put16(out, 1);                 // planes
    put16(out, uint16_t(bitCount));
    put32(out, kBiRgb);
    put32(out, imageSize);
    put32(out, kPixelsPerMetre96Dpi);
    put32(out, kPixelsPerMetre96Dpi);
    put32(out, coloursUsed);
    put32(out, 0);  // all colours important
}

// Bytes per row, rounded up to whole 4-byte words. For width 5: 24 bits gives 120 bits, and (120 +
// 31) / 32 = 4 words, so 16 bytes; 4 bits gives 20 bits, so 4 bytes; 1 bit gives 4 bytes.
int rowStride(int width, int bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

}  // namespace

QByteArray encodeBmp24(const QImage& source) {
    // After conversion each scanline holds one QRgb per pixel, so line[x] below can be read
    // whatever the source format was; alpha is dropped.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    const int stride = rowStride(width, 24);
    const uint32_t pixelBytes = uint32_t(stride * height);
    // The pixels start right after the 14-byte file header and the info header, since a 24-bit
    // bitmap has no palette.
    const uint32_t offset = 14 + kInfoHeaderSize;

    QByteArray out;
    out.reserve(int(offset + pixelBytes));
    out.append("BM", 2);
    put32(out, offset + pixelBytes);
    put16(out, 0);
    put16(out, 0);
    put32(out, offset);
    putInfoHeader(out, width, height, 24, pixelBytes, 0);

    // The rows go from the bottom of the image up, matching the positive height in the info
    // header.
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
        // Pads each row to the stride, e.g. width 5 gives 15 bytes of colour and 1 zero byte.
        out.append(QByteArray(stride - width * 3, '\0'));
    }
    return out;
}

IndexedImage quantise16(const QImage& source, const QList<QRgb>& seeds) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    IndexedImage result;
    result.width = image.width();
    result.height = image.height();
    const size_t count = size_t(result.width) * size_t(result.height);
    result.indices.assign(count, 0);
    result.transparent.assign(count, false);

    struct Sample {
        double r, g, b;
    };
    std::vector<Sample> opaque;
    std::vector<size_t> where;
    for (int y = 0; y < result.height; ++y) {
        for (int x = 0; x < result.width; ++x) {
            const QRgb p = image.pixel(x, y);
            const size_t i = size_t(y) * size_t(result.width) + size_t(x);
            // Pixels below alpha 128 keep index 0 and take no part in the clustering.
            if (qAlpha(p) < 128) {
                result.transparent[i] = true;
                continue;
            }
            // Each entry in opaque is paired with an entry in where, which holds that pixel's
            // position in indices, so the final pass can write each result back in place.
            opaque.push_back({double(qRed(p)), double(qGreen(p)), double(qBlue(p))});
            where.push_back(i);
        }
    }

    constexpr int kColours = 15;  // index 0 is kept for transparent pixels
    std::array<Sample, kColours> centre{};
    for (int k = 0; k < kColours; ++k) {
        // If there are fewer than 15 seeds, the last seed fills the remaining centres, or mid-grey
        // does if there are none. Because nearest breaks ties towards the lower index, a repeated
        // centre gets no members and keeps its value.
        const QRgb seed = seeds.value(k, seeds.isEmpty() ? qRgb(128, 128, 128) : seeds.last());
        centre[size_t(k)] = {double(qRed(seed)), double(qGreen(seed)), double(qBlue(seed))};
    }
    // Returns the centre (0 to 14) with the smallest squared RGB distance. The comparison is
    // strict, so the lower index wins a tie.
    const auto nearest = [&centre](const Sample& s) {
        int best = 0;
        double bestDistance = std::numeric_limits<double>::max();
        for (int k = 0; k < kColours; ++k) {
            const Sample& c = centre[size_t(k)];
            const double d =
                (s.r - c.r) * (s.r - c.r) + (s.g - c.g) * (s.g - c.g) + (s.b - c.b) * (s.b - c.b);
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        return best;
    };

    std::vector<int> cluster(opaque.size(), 0);
    // The loop runs a fixed 30 rounds of assigning and averaging, with no test for convergence.
    for (int round = 0; round < 30; ++round) {
        std::array<Sample, kColours> sum{};
        std::array<int, kColours> members{};
        for (size_t i = 0; i < opaque.size(); ++i) {
            cluster[i] = nearest(opaque[i]);
            Sample& s = sum[size_t(cluster[i])];
            s.r += opaque[i].r;
            s.g += opaque[i].g;
            s.b += opaque[i].b;
            ++members[size_t(cluster[i])];
        }
        for (int k = 0; k < kColours; ++k) {
            if (members[size_t(k)] > 0) {  // an unused colour keeps its seed
                const double n = members[size_t(k)];
                centre[size_t(k)] = {sum[size_t(k)].r / n, sum[size_t(k)].g / n,
                                     sum[size_t(k)].b / n};
            }
        }
    }

    // Black in slot 0 is for transparent pixels, and the 15 centres fill slots 1 to 15, so each
    // opaque pixel stores its cluster plus one.
    result.palette.append(qRgb(0, 0, 0));
    for (const Sample& c : centre) {
        result.palette.append(qRgb(qRound(c.r), qRound(c.g), qRound(c.b)));
    }
    for (size_t i = 0; i < opaque.size(); ++i) {
        // Pixels are assigned again here because cluster[] predates the last round's averaging.
        result.indices[where[i]] = uint8_t(nearest(opaque[i]) + 1);
    }
    return result;
}

QByteArray encodeIco4(const IndexedImage& image) {
    const int width = image.width;
    const int height = image.height;
    const int colourStride = rowStride(width, 4);
    const int maskStride = rowStride(width, 1);
    const uint32_t colourBytes = uint32_t(colourStride * height);
    const uint32_t maskBytes = uint32_t(maskStride * height);
    // Holds the info header, 16 palette entries of 4 bytes each, the colour plane and the mask.
    const uint32_t dibBytes = kInfoHeaderSize + 16 * 4 + colourBytes + maskBytes;
    // The image data follows the 6-byte icon header and one 16-byte directory entry.
    const uint32_t dibOffset = 6 + 16;

    QByteArray out;
    out.reserve(int(dibOffset + dibBytes));
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, 1);  // one image

    // These are single bytes, so a side of 256 truncates to 0, which the ICO format reads as 256.
    out.append(char(width));
    out.append(char(height));
    out.append(char(16));  // colours in the palette
    out.append(char(0));   // reserved
    put16(out, 1);         // planes
    put16(out, 4);         // bits per pixel
    put32(out, dibBytes);
    put32(out, dibOffset);

    // The DIB's height counts the colour plane and the mask together.
    putInfoHeader(out, width, height * 2, 4, colourBytes + maskBytes, 16);
    for (int k = 0; k < 16; ++k) {
        // A short palette is padded with black, and each entry is stored as blue, green, red, 0.
        const QRgb c = image.palette.value(k, qRgb(0, 0, 0));
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }

    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(colourStride, '\0');
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const uint8_t index = image.transparent[i] ? 0 : (image.indices[i] & 0x0f);
            // Two pixels share each byte, with even x in the high nibble: indices 3 and 10 at x =
            // 0 and 1 make 0x3A.
            row[x / 2] = char(uint8_t(row[x / 2]) | (x % 2 == 0 ? index << 4 : index));
        }
        out.append(row);
    }
    // The mask rows go bottom-up like the colour rows. A set bit marks a transparent pixel, and
    // the leftmost pixel takes the highest bit, e.g. x = 9 sets 0x40 in byte 1.
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (image.transparent[size_t(y) * size_t(width) + size_t(x)]) {
                row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
            }
        }
        out.append(row);
    }
    return out;
}

}  // namespace drawassets
