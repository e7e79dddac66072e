#include "faces.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <jpeglib.h>

#include "view/element_table.h"
#include "view/faces.h"

namespace drawassets {
namespace {

// The game shows a found pair enlarged to the size of a half of the reveal, upper above lower; the
// characters are laid out for it, so they keep their shape and spacing there whatever each file's
// own size.
const double kShownWidth = vesk::element(vesk::Role::RevealUp).pixelRect().w;
const double kShownHeight = vesk::element(vesk::Role::RevealUp).pixelRect().h;
// Height of a full character ("国") in the shown picture; two of them fill the card's height.
const double kCharacterHeight = 0.41 * kShownHeight;
// The outline that thickens IPA Gothic's strokes, as a share of the character height.
constexpr double kThickening = 0.028;

}  // namespace

QList<Face> allFaces() {
    // The background of each word of vesk::kWords, in its order.
    const std::array<QColor, 5> colours{{
        QColor(0x9E, 0xC8, 0xF2),  // blue
        QColor(0xF6, 0xA8, 0x6E),  // orange
        QColor(0xAE, 0xDB, 0x9C),  // green
        QColor(0xF3, 0xE3, 0x6C),  // yellow
        QColor(0xC8, 0xC8, 0xC8),  // grey
    }};
    QList<Face> faces;
    for (int value = 0; value < 10; ++value) {
        const std::string_view half = vesk::halfOf(value);
        const vesk::FaceSize size = vesk::kFaceSizes[size_t(value)];
        faces.append({value, QSize(size.w, size.h),
                      QString::fromUtf8(half.data(), qsizetype(half.size())),
                      colours[size_t(value % 5)]});
    }
    return faces;
}

namespace {

// The two characters of a face as outlines, laid out in a half of the reveal
// (kShownWidth x kShownHeight), and the width of the pen that thickens them.
struct Lettering {
    std::array<QPainterPath, 2> rows;
    double penWidth = 0;
};

Lettering letter(const Face& face, const QString& fontFamily) {
    QFont font(fontFamily);
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);

    // Every character is placed like "国", whose outline fills the character cell, so that light
    // characters such as "一" sit where the eye expects them rather than being centred on their
    // ink.
    QPainterPath reference;
    reference.addText(0, 0, font, QString::fromUtf16(u"国"));
    const QRectF cell = reference.boundingRect();
    const double scale = kCharacterHeight / cell.height();

    Lettering lettering;
    lettering.penWidth = kThickening * kCharacterHeight;
    for (int row = 0; row < 2; ++row) {
        QPainterPath glyph;
        glyph.addText(0, 0, font, face.characters.mid(row, 1));
        const QPointF centre(kShownWidth / 2, kShownHeight * (row == 0 ? 0.25 : 0.75));
        QTransform place;
        place.translate(centre.x(), centre.y());
        place.scale(scale, scale);
        place.translate(-cell.center().x(), -cell.center().y());
        lettering.rows[size_t(row)] = place.map(glyph);
    }
    return lettering;
}

// SVG path data for `path`, to a tenth of a pixel of the reveal's half, each point given from
// the one before (the shorter form).
QByteArray pathData(const QPainterPath& path) {
    // A length in tenths as the shortest decimal: 5 "0.5" is ".5", -12 is "-1.2".
    const auto number = [](long tenths) {
        QByteArray text = tenths < 0 ? "-" : "";
        const long size = std::labs(tenths);
        if (size >= 10 || size == 0) {
            text += QByteArray::number(qlonglong(size / 10));
        }
        if (size % 10 != 0) {
            text += '.' + QByteArray::number(qlonglong(size % 10));
        }
        return text;
    };
    QByteArray d;
    const auto add = [&d, &number](long tenths) {
        const QByteArray text = number(tenths);
        if (!d.isEmpty() && text[0] != '-' && QByteArrayView("Mmlc").indexOf(d.back()) < 0) {
            d += ' ';
        }
        d += text;
    };
    long atX = 0;  // the current point, in tenths
    long atY = 0;
    long fromX = 0;  // where the element being written starts from
    long fromY = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type != QPainterPath::CurveToDataElement) {
            fromX = atX;
            fromY = atY;
            // The first point is given as it is: the path may follow another one in the file.
            d += i == 0                                  ? 'M'
                 : e.type == QPainterPath::MoveToElement ? 'm'
                 : e.type == QPainterPath::LineToElement ? 'l'
                                                         : 'c';
        }
        const long x = std::lround(e.x * 10);
        const long y = std::lround(e.y * 10);
        add(x - fromX);
        add(y - fromY);
        atX = x;
        atY = y;
    }
    return d;
}

}  // namespace

QImage drawFace(const Face& face, const QString& fontFamily) {
    QImage image(face.size, QImage::Format_RGB32);
    image.fill(face.background);
    const Lettering lettering = letter(face, fontFamily);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(face.size.width() / kShownWidth, face.size.height() / kShownHeight);
    for (const QPainterPath& shape : lettering.rows) {
        p.setPen(QPen(Qt::black, lettering.penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::black);
        p.drawPath(shape);
    }
    p.end();
    return image;
}

QByteArray faceSvg(const Face& face, const QString& fontFamily) {
    const Lettering lettering = letter(face, fontFamily);
    const QByteArray w = QByteArray::number(kShownWidth);
    const QByteArray h = QByteArray::number(kShownHeight);
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                     "\" viewBox=\"0 0 " + w + ' ' + h + "\" preserveAspectRatio=\"none\">" +
                     "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
                     face.background.name().toLatin1() + "\"/><path d=\"";
    for (const QPainterPath& shape : lettering.rows) {
        svg += pathData(shape);
    }
    const bool winding = lettering.rows[0].fillRule() == Qt::WindingFill;
    svg += "\" fill-rule=\"" + QByteArray(winding ? "nonzero" : "evenodd") +
           "\" stroke=\"#000\" stroke-width=\"" + QByteArray::number(lettering.penWidth, 'g', 4) +
           "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/></svg>\n";
    return svg;
}

// Qt's writer always halves the chroma; libjpeg is told the sampling itself here.
QByteArray encodeJpeg444(const QImage& image, int quality) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);  // a failure prints and exits, fine for this tool
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(rgb.width());
    cinfo.image_height = JDIMENSION(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);  // baseline JFIF, one sequential scan
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;  // tailored Huffman tables, still baseline
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

Jpeg encodeJpeg(const QImage& image, int maxBytes, int minQuality) {
    const auto encode = [&image](int quality) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        writer.setOptimizedWrite(true);         // tailored Huffman tables, still baseline
        writer.setProgressiveScanWrite(false);  // one sequential scan
        writer.write(image);
        return bytes;
    };
    for (int quality = 95; quality > minQuality; --quality) {
        QByteArray bytes = encode(quality);
        if (bytes.size() <= maxBytes) {
            return {bytes, quality};
        }
    }
    return {encode(minQuality), minQuality};
}

}  // namespace drawassets
