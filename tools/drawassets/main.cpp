// vesk_drawassets: draws every picture of the game into a folder.
//
//   vesk_drawassets OUTPUT_DIR
//
// Writes back.bmp, face0.jpg .. face9.jpg, vesk.ico and vesk-256.png. Needs the IPA Gothic font
// (Debian package fonts-ipafont-gothic) and runs without a display.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

#include "faces.h"
#include "scene.h"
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

    bool ok =
        writeFile(out, "back.bmp", drawassets::encodeBmp24(drawassets::drawCardBack({67, 73})));

    for (const drawassets::Face& face : drawassets::allFaces()) {
        const drawassets::Jpeg jpeg = drawassets::encodeJpeg(drawassets::drawFace(face, family),
                                                             kJpegMaxBytes, kJpegMinQuality);
        const QString name = QString("face%1.jpg").arg(face.value);
        const QString note = QString("%1x%2, quality %3")
                                 .arg(face.size.width())
                                 .arg(face.size.height())
                                 .arg(jpeg.quality);
        ok = writeFile(out, name, jpeg.bytes, note) && ok;
    }

    const QImage icon = drawassets::drawIcon(32);
    ok = writeFile(
             out, "vesk.ico",
             drawassets::encodeIco4(drawassets::quantise16(icon, drawassets::artworkColours()))) &&
         ok;

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        drawassets::drawIcon(256).save(&buffer, "PNG");
    }
    ok = writeFile(out, "vesk-256.png", png) && ok;
    return ok ? 0 : 1;
}
