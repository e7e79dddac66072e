// The bitmaps the window reads itself, held to what Qt's reader makes of the same bytes: the
// game's own, other plain ones, and every other kind, which it must leave to Qt's reader.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <functional>

#include "window/picture.h"
#include "window/plain_bitmap.h"

using namespace vesk;

namespace {

// Returns an empty array when the file cannot be opened, so a missing resource shows up as a
// failed comparison further on.
QByteArray fileBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Decodes with Qt's BMP reader, with the format forced to "bmp", then converts to RGB32 so
// comparisons do not depend on the format Qt chooses for each bit depth.
QImage byQt(const QByteArray& bytes) {
    QImage image;
    image.loadFromData(bytes, "bmp");
    return image.convertToFormat(QImage::Format_RGB32);
}

// A picture of distinct pixels, written by Qt's own BMP writer.
QByteArray writtenByQt(QImage::Format format, int width, int height) {
    // Every pixel gets its own colour so that a row or column out of place changes the image, e.g.
    // at 6×4 the far corner (5,3) is red 200, green 180 and blue 200-100-90 = 10.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 20 * x - 30 * y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The converted format sets the bit depth Qt writes: RGB32 comes out as 24 bits per pixel and
    // Indexed8 as 8, as the tests below check at offset 28.
    image.convertToFormat(format).save(&buffer, "bmp");
    return bytes;
}

// Writes the low `width` bytes of `value` little-endian, e.g. putLe(b, 28, 8, 2) stores 0x08 and
// then 0x00.
void putLe(QByteArray& bytes, int at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Reads from the highest byte down, shifting each one in below the last, so the bytes 0x43 0x00
// 0x00 0x00 give 67.
std::uint32_t le(const QByteArray& bytes, int at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

// Read once and handed out by const reference; each test copies it before changing any byte.
const QByteArray& back() {
    static const QByteArray bytes = fileBytes(QStringLiteral(":/vesk/back.bmp"));
    return bytes;
}

}  // namespace

using Mutation = std::function<void(QByteArray&)>;
// Lets a std::function travel through a QTest data column.
Q_DECLARE_METATYPE(Mutation)

class PicturesTest : public QObject {
    Q_OBJECT

  private slots:
    void readsPlainBitmapsAsQtDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("the card back") << back();
        QTest::newRow("the card back at 2x") << fileBytes(QStringLiteral(":/vesk/back@2x.bmp"));
        // Rows of 15 and 3 bytes: padded to 16 and 4.
        QTest::newRow("odd width") << writtenByQt(QImage::Format_RGB32, 5, 3);
        QTest::newRow("one pixel") << writtenByQt(QImage::Format_RGB32, 1, 1);
    }

    void readsPlainBitmapsAsQtDoes() {
        QFETCH(QByteArray, bytes);
        // Offset 28 is the bits-per-pixel field of the 40-byte info header that follows the
        // 14-byte file header.
        QCOMPARE(le(bytes, 28, 2), 24u);  // what the reader is for
        const QImage mine = readPlainBitmap(bytes);
        QVERIFY(!mine.isNull());
        QCOMPARE(plainBitmapSize(bytes), mine.size());
        QCOMPARE(mine, byQt(bytes));
    }

    // A negative height stores the rows from the top.
    void readsTopDownRows() {
        QByteArray topDown = back();
        const int width = static_cast<int>(le(topDown, 18, 4));
        const int height = static_cast<int>(le(topDown, 22, 4));
        const int offset = static_cast<int>(le(topDown, 10, 4));
        // Rows are padded to a multiple of 4 bytes, e.g. 67 pixels are 201 bytes, which pad to
        // 204.
        const int stride = (width * 3 + 3) / 4 * 4;
        putLe(topDown, 22, static_cast<std::uint32_t>(-height), 4);
        // Reverses the row order so that the top-down file describes the same picture as the
        // original.
        for (int y = 0; y < height; ++y) {
            topDown.replace(offset + y * stride, stride,
                            back().mid(offset + (height - 1 - y) * stride, stride));
        }
        QCOMPARE(plainBitmapSize(topDown), QSize(width, height));
        QCOMPARE(readPlainBitmap(topDown), readPlainBitmap(back()));
    }

    void leavesEveryOtherBitmapToQt_data() {
        QTest::addColumn<Mutation>("mutate");
        auto row = [](const char* name, Mutation m) { QTest::newRow(name) << m; };
        row("not a bitmap", [](QByteArray& b) { b[1] = 'A'; });
        // The two headers take 54 bytes, so 53 is one byte too few.
        row("too short for the headers", [](QByteArray& b) { b.truncate(53); });
        row("last row cut short", [](QByteArray& b) { b.chop(1); });
        row("a core header", [](QByteArray& b) { putLe(b, 14, 12, 4); });
        row("two planes", [](QByteArray& b) { putLe(b, 26, 2, 2); });
        row("8 bits per pixel", [](QByteArray& b) { putLe(b, 28, 8, 2); });
        row("32 bits per pixel", [](QByteArray& b) { putLe(b, 28, 32, 2); });
        row("run-length compressed", [](QByteArray& b) { putLe(b, 30, 1, 4); });
        row("bit fields", [](QByteArray& b) { putLe(b, 30, 3, 4); });
        row("no width", [](QByteArray& b) { putLe(b, 18, 0, 4); });
        row("negative width",
            [](QByteArray& b) { putLe(b, 18, static_cast<std::uint32_t>(-67), 4); });
        row("no rows", [](QByteArray& b) { putLe(b, 22, 0, 4); });
        // One row more than the 73 the back's pixel data holds.
        row("rows beyond the bytes", [](QByteArray& b) { putLe(b, 22, 74, 4); });
        row("a huge width", [](QByteArray& b) { putLe(b, 18, 0x7FFFFFFF, 4); });
        // This height is the lowest int, whose negation cannot be represented.
        row("the lowest height", [](QByteArray& b) { putLe(b, 22, 0x80000000u, 4); });
        // Offset 20 lies inside the 54 bytes of headers.
        row("pixels inside the headers", [](QByteArray& b) { putLe(b, 10, 20, 4); });
        row("pixels beyond the end", [](QByteArray& b) { putLe(b, 10, 0xFFFFFFF0u, 4); });
    }

    void leavesEveryOtherBitmapToQt() {
        QFETCH(Mutation, mutate);
        QByteArray bytes = back();
        mutate(bytes);
        // Both answers are needed: an invalid size and a null image are how the reader hands a
        // bitmap on to Qt.
        QVERIFY(!plainBitmapSize(bytes).isValid());
        QVERIFY(readPlainBitmap(bytes).isNull());
    }

    // A bitmap the window does not read itself still shows, through Qt's reader.
    void pictureFallsBackToQtsReader() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray indexed = writtenByQt(QImage::Format_Indexed8, 6, 4);
        // 8 bits per pixel is a depth the plain reader refuses, so Picture has to fall back to Qt
        // here.
        QCOMPARE(le(indexed, 28, 2), 8u);
        const QString file = dir.filePath(QStringLiteral("indexed.bmp"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(indexed), indexed.size());
        out.close();

        const Picture picture(file, file, "bmp");
        QCOMPARE(picture.size(), QSize(6, 4));
        QCOMPARE(picture.at(QSize(6, 4), 1.0).toImage().convertToFormat(QImage::Format_RGB32),
                 byQt(indexed));
        // Asked for 12×8 at ratio 2, it must give exactly that many pixels with the ratio set.
        const QPixmap twice = picture.at(QSize(12, 8), 2.0);
        QCOMPARE(twice.size(), QSize(12, 8));
        QCOMPARE(twice.devicePixelRatio(), 2.0);
    }

    // The game's back, through the picture the window shows it with, at 1x and beyond.
    void theBackShowsAsQtReadsIt() {
        const Picture picture(QStringLiteral(":/vesk/back.bmp"),
                              QStringLiteral(":/vesk/back@2x.bmp"), "bmp");
        QCOMPARE(picture.size(), QSize(67, 73));
        const auto shown = [&](QSize size, qreal ratio) {
            const QPixmap pixmap = picture.at(size, ratio);
            // QCOMPARE returns from the function it stands in on failure, so it is wrapped in a
            // void lambda inside this lambda, which returns an image.
            [&] { QCOMPARE(pixmap.devicePixelRatio(), ratio); }();
            QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
            // Resets the ratio so that only the size and the pixels are left to compare against
            // byQt's images.
            image.setDevicePixelRatio(1.0);
            return image;
        };
        QCOMPARE(shown(QSize(67, 73), 1.0), byQt(back()));
        const QImage large = byQt(fileBytes(QStringLiteral(":/vesk/back@2x.bmp")));
        QCOMPARE(shown(large.size(), 2.0), large);
        // At ratio 1.5 the expected picture is the @2x bitmap scaled down smoothly to 100×110.
        QCOMPARE(shown(QSize(100, 110), 1.5),
                 large.scaled(100, 110, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
