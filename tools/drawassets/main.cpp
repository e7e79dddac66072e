// vesk_drawassets: draws every picture of the game into a folder.
//
//   vesk_drawassets OUTPUT_DIR
//
// Writes the pictures the game shows on an ordinary screen, back.bmp and face0.jpg .. face9.jpg,
// the same drawings at twice the size for high-density screens, back@2x.bmp and face0@2x.jpg ..
// face9@2x.jpg, the 16-colour vesk.ico for Windows, the icon in full colour at the sizes of the
// desktop's icon theme, vesk-16.png .. vesk-256.png, the sizes the window reads as plain pixels,
// vesk-16.rgba .. vesk-128.rgba (red, green, blue and alpha bytes, rows from the top), which it
// hands out without decoding anything (assets/icon_sizes.h has both lists), and what only the
// browser page shows: its app icon, vesk-192.png and vesk-512.png, the icon for home screens that
// cut their own shape, vesk-maskable-180.png and vesk-maskable-512.png, the faces in lines,
// face0.svg .. face9.svg, and the back at three times the size, back@3x.png. Needs the IPA
// Gothic font (Debian package fonts-ipafont-gothic) and runs without a display.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

#include "assets/icon_sizes.h"
#include "faces.h"
#include "scene.h"
#include "view/element_table.h"
#include "winbitmap.h"

namespace {

constexpr auto kFontFiles = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
    "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
};

// Each face gets the highest JPEG quality that fits in the byte budget, but never less than the
// floor: below it the plain colour round the strokes turns blotchy, and legibility comes first.
constexpr int kJpegMaxBytes = 1700;
constexpr int kJpegMinQuality = 45;

// The faces for high-density screens are drawn at twice the size of the found pair's halves, the
// largest they are ever shown, and stored so that no compression artefact shows there: full
// chroma and a quality at which the flat colours stay flat round the strokes (see the assets
// test).
QSize face2xSize() {
    const vesk::PixelRect reveal = vesk::element(vesk::Role::RevealUp).pixelRect();
    return QSize(reveal.w, reveal.h) * 2;
}
constexpr int kJpeg2xQuality = 95;

QString loadFont() {
    for (const char* path : kFontFiles) {
        const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                return families.first();
            }
        }
    }
    return {};
}

bool writeFile(const QDir& dir, const QString& name, const QByteArray& bytes,
               const QString& note = {}) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "vesk_drawassets: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    std::printf("%-14s %6lld bytes  %s\n", qPrintable(name), static_cast<long long>(bytes.size()),
                qPrintable(note));
    return true;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vesk_drawassets OUTPUT_DIR\n");
        return 2;
    }
    QDir out(args.at(1));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "vesk_drawassets: cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString family = loadFont();
    if (family.isEmpty()) {
        std::fprintf(stderr, "vesk_drawassets: IPA Gothic not found (fonts-ipafont-gothic)\n");
        return 1;
    }

    // The back at the size of the spare back, which shows it at its own size.
    const vesk::PixelRect spare = vesk::element(vesk::Role::BackStore).pixelRect();
    const QSize back(spare.w, spare.h);
    bool ok = writeFile(out, "back.bmp", drawassets::encodeBmp24(drawassets::drawCardBack(back)));
    ok = writeFile(out, "back@2x.bmp",
                   drawassets::encodeBmp24(drawassets::drawCardBack(back * 2))) &&
         ok;
    // The browser page's largest back: a board filling a tablet shows the back at up to three
    // times its size.
    ok = writeFile(out, "back@3x.png", png(drawassets::drawCardBack(back * 3)),
                   "for the browser page") &&
         ok;

    for (const drawassets::Face& face : drawassets::allFaces()) {
        const drawassets::Jpeg jpeg = drawassets::encodeJpeg(drawassets::drawFace(face, family),
                                                             kJpegMaxBytes, kJpegMinQuality);
        const QString name = QString("face%1.jpg").arg(face.value);
        const QString note = QString("%1x%2, quality %3")
                                 .arg(face.size.width())
                                 .arg(face.size.height())
                                 .arg(jpeg.quality);
        ok = writeFile(out, name, jpeg.bytes, note) && ok;

        drawassets::Face large = face;
        large.size = face2xSize();
        const QByteArray large2x =
            drawassets::encodeJpeg444(drawassets::drawFace(large, family), kJpeg2xQuality);
        ok = writeFile(out, QString("face%1@2x.jpg").arg(face.value), large2x,
                       QString("%1x%2, quality %3")
                           .arg(face2xSize().width())
                           .arg(face2xSize().height())
                           .arg(kJpeg2xQuality)) &&
             ok;
        ok = writeFile(out, QString("face%1.svg").arg(face.value),
                       drawassets::faceSvg(face, family), "for the browser page") &&
             ok;
    }

    const QImage icon = drawassets::drawIcon(32);
    ok = writeFile(
             out, "vesk.ico",
             drawassets::encodeIco4(drawassets::quantise16(icon, drawassets::artworkColours()))) &&
         ok;

    for (int size : vesk::kThemeIconSizes) {
        ok =
            writeFile(out, QString("vesk-%1.png").arg(size), png(drawassets::drawIcon(size))) && ok;
    }
    for (int size : vesk::kPlainIconSizes) {
        const QImage pixels = drawassets::drawIcon(size).convertToFormat(QImage::Format_RGBA8888);
        QByteArray plain;
        for (int y = 0; y < pixels.height(); ++y) {
            plain.append(reinterpret_cast<const char*>(pixels.constScanLine(y)),
                         qsizetype{pixels.width()} * 4);
        }
        ok = writeFile(out, QString("vesk-%1.rgba").arg(size), plain) && ok;
    }
    for (int size : vesk::kWebIconSizes) {
        ok = writeFile(out, QString("vesk-%1.png").arg(size), png(drawassets::drawIcon(size)),
                       "for the browser page") &&
             ok;
    }
    const vesk::Rgb board = vesk::kWindowColor;
    for (int size : {vesk::kTouchIconSize, vesk::kMaskableIconSize}) {
        const QImage icon = drawassets::drawMaskableIcon(size, QColor(board.r, board.g, board.b));
        ok = writeFile(out, QString("vesk-maskable-%1.png").arg(size), png(icon),
                       "for the browser page") &&
             ok;
    }
    return ok ? 0 : 1;
}
