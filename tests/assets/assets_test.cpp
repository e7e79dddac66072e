// The pictures are read back through the resource paths the window uses, from a binary that links
// vesk_assets the same way, so a missing or misnamed resource fails here first.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "oracle.h"

namespace {

QByteArray resource(const QString& name) {
    QFile file(":/vesk/" + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QImage picture(const QString& name) {
    return QImage(":/vesk/" + name).convertToFormat(QImage::Format_ARGB32);
}

QString faceName(int value) {
    return QString("face%1.jpg").arg(value);
}

uint32_t littleEndian(const QByteArray& bytes, int offset, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | uint8_t(bytes.at(offset + i));
    }
    return value;
}

struct JpegSegment {
    uint8_t marker;
    QByteArray payload;
};

// The marker segments from SOI up to and including SOS; empty if the stream is malformed.
std::vector<JpegSegment> jpegHeaderSegments(const QByteArray& bytes) {
    std::vector<JpegSegment> segments;
    if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) {
        return {};
    }
    int at = 2;
    while (at + 4 <= bytes.size()) {
        if (uint8_t(bytes[at]) != 0xFF) {
            return {};
        }
        const uint8_t marker = uint8_t(bytes[at + 1]);
        const int length = (uint8_t(bytes[at + 2]) << 8) | uint8_t(bytes[at + 3]);
        if (length < 2 || at + 2 + length > bytes.size()) {
            return {};
        }
        segments.push_back({marker, bytes.mid(at + 4, length - 2)});
        if (marker == 0xDA) {  // start of scan: entropy-coded data follows
            return segments;
        }
        at += 2 + length;
    }
    return {};
}

bool isStartOfFrame(uint8_t marker) {
    // C0..CF are frame headers except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

double distance(QRgb a, QRgb b) {
    const double dr = qRed(a) - qRed(b);
    const double dg = qGreen(a) - qGreen(b);
    const double db = qBlue(a) - qBlue(b);
    return std::sqrt(dr * dr + dg * dg + db * db);
}

QRgb averageColour(const QImage& image, const QRect& area) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return qRgb(qRound(r / n), qRound(g / n), qRound(b / n));
}

// The colours of 5 x 5 patches in the four corners, starting two pixels in.
std::array<QRgb, 4> cornerColours(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    return {averageColour(image, QRect(2, 2, 5, 5)), averageColour(image, QRect(w - 7, 2, 5, 5)),
            averageColour(image, QRect(2, h - 7, 5, 5)),
            averageColour(image, QRect(w - 7, h - 7, 5, 5))};
}

QRgb backgroundColour(const QImage& image) {
    double r = 0, g = 0, b = 0;
    for (QRgb c : cornerColours(image)) {
        r += qRed(c);
        g += qGreen(c);
        b += qBlue(c);
    }
    return qRgb(qRound(r / 4), qRound(g / 4), qRound(b / 4));
}

bool nearBlack(QRgb p) {
    return qRed(p) < 70 && qGreen(p) < 70 && qBlue(p) < 70;
}

// Mean absolute channel difference after bringing both pictures to the card's size.
double meanDifference(const QImage& a, const QImage& b) {
    const QSize card(67, 73);
    const QImage sa = a.scaled(card, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.scaled(card, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < card.height(); ++y) {
        for (int x = 0; x < card.width(); ++x) {
            const QRgb pa = sa.pixel(x, y);
            const QRgb pb = sb.pixel(x, y);
            sum += std::abs(qRed(pa) - qRed(pb)) + std::abs(qGreen(pa) - qGreen(pb)) +
                   std::abs(qBlue(pa) - qBlue(pb));
        }
    }
    return sum / (3.0 * card.width() * card.height());
}

const char* const kWords[5] = {"ichigo ichie", "kacho fugetsu", "onko chishin", "ki sho ten ketsu",
                               "ishin denshin"};

}  // namespace

class AssetsTest : public QObject {
    Q_OBJECT

  private slots:
    void headerFields_data();
    void headerFields();
    void backDecodesBottomUp();
    void iconDecodesWithMask();
    void faceIsBaselineJfif_data();
    void faceIsBaselineJfif();
    void faceLettering_data();
    void faceLettering();
    void pairsShareTheirColour_data();
    void pairsShareTheirColour();
    void pairColoursAreDistinct();
    void allPicturesAreDistinct();
    void backShowsTheWaveAndSun();
    void highDensityDrawings_data();
    void highDensityDrawings();
    void highDensityFacesHaveCleanColour_data();
    void highDensityFacesHaveCleanColour();
    void iconAtEverySize_data();
    void iconAtEverySize();
};

void AssetsTest::headerFields_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<uint>("expected");

    const auto row = [](const char* name, const char* file, int offset, int width, uint expected) {
        QTest::newRow(name) << QString(file) << offset << width << expected;
    };
    // BITMAPFILEHEADER, then BITMAPINFOHEADER at 14.
    row("bmp signature", "back.bmp", 0, 2, 0x4D42);  // "BM"
    row("bmp file size", "back.bmp", 2, 4, 14946);
    row("bmp reserved", "back.bmp", 6, 4, 0);
    row("bmp pixel offset", "back.bmp", 10, 4, 54);
    row("bmp info size", "back.bmp", 14, 4, 40);
    row("bmp width", "back.bmp", 18, 4, 67);
    row("bmp height positive", "back.bmp", 22, 4, 73);
    row("bmp planes", "back.bmp", 26, 2, 1);
    row("bmp bits per pixel", "back.bmp", 28, 2, 24);
    row("bmp compression BI_RGB", "back.bmp", 30, 4, 0);
    // ICONDIR, one ICONDIRENTRY, then the image's BITMAPINFOHEADER at 22.
    row("ico reserved", "vesk.ico", 0, 2, 0);
    row("ico type icon", "vesk.ico", 2, 2, 1);
    row("ico image count", "vesk.ico", 4, 2, 1);
    row("ico entry width", "vesk.ico", 6, 1, 32);
    row("ico entry height", "vesk.ico", 7, 1, 32);
    row("ico entry colours", "vesk.ico", 8, 1, 16);
    row("ico entry reserved", "vesk.ico", 9, 1, 0);
    row("ico entry planes", "vesk.ico", 10, 2, 1);
    row("ico entry bits per pixel", "vesk.ico", 12, 2, 4);
    row("ico entry image size", "vesk.ico", 14, 4, 744);
    row("ico entry image offset", "vesk.ico", 18, 4, 22);
    row("ico info size", "vesk.ico", 22, 4, 40);
    row("ico info width", "vesk.ico", 26, 4, 32);
    row("ico info height with mask", "vesk.ico", 30, 4, 64);
    row("ico info planes", "vesk.ico", 34, 2, 1);
    row("ico info bits per pixel", "vesk.ico", 36, 2, 4);
    row("ico info compression BI_RGB", "vesk.ico", 38, 4, 0);
}

void AssetsTest::headerFields() {
    QFETCH(QString, file);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(uint, expected);

    const QByteArray bytes = resource(file);
    QVERIFY2(!bytes.isEmpty(), qPrintable(file + " is not among the resources"));
    QVERIFY(bytes.size() >= offset + width);
    QCOMPARE(littleEndian(bytes, offset, width), expected);
}

void AssetsTest::backDecodesBottomUp() {
    const QByteArray bytes = resource("back.bmp");
    QCOMPARE(bytes.size(), 14946);
    const QImage back = picture("back.bmp");
    QCOMPARE(back.size(), QSize(67, 73));

    // The first stored row is the picture's bottom row; every row is padded to 204 bytes.
    constexpr int kStride = 204;
    for (const QPoint p : {QPoint(0, 0), QPoint(33, 20), QPoint(66, 72), QPoint(10, 60)}) {
        const int at = 54 + (72 - p.y()) * kStride + 3 * p.x();
        const QRgb stored =
            qRgb(uint8_t(bytes[at + 2]), uint8_t(bytes[at + 1]), uint8_t(bytes[at]));
        QCOMPARE(back.pixel(p) & 0xFFFFFF, stored & 0xFFFFFF);
    }
    for (int row = 0; row < 73; ++row) {
        const int padding = 54 + row * kStride + 67 * 3;
        QCOMPARE(bytes.mid(padding, 3), QByteArray(3, '\0'));
    }
}

void AssetsTest::iconDecodesWithMask() {
    const QByteArray bytes = resource("vesk.ico");
    // Header and entry (22), then the image: 40-byte header, 16 palette entries, 512 bytes of
    // 4-bit colour and 128 bytes of mask.
    QCOMPARE(bytes.size(), 766);

    const QImage icon = picture("vesk.ico");
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(icon.hasAlphaChannel());
    // Rounded corners are cut away by the mask; the artwork itself is solid.
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)}) {
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
    }
    int opaque = 0;
    int red = 0;
    int blue = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) != 255) {
                continue;
            }
            ++opaque;
            red += qRed(p) > 170 && qGreen(p) < 100 && qBlue(p) < 100;
            blue += qBlue(p) > qRed(p) + 50;
        }
    }
    QVERIFY2(opaque > 32 * 32 * 9 / 10, qPrintable(QString("opaque pixels: %1").arg(opaque)));
    QVERIFY2(red > 15, qPrintable(QString("sun pixels: %1").arg(red)));
    QVERIFY2(blue > 32 * 32 / 4, qPrintable(QString("wave pixels: %1").arg(blue)));
}

void AssetsTest::faceIsBaselineJfif_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QSize>("size");
    for (int value = 0; value < 10; ++value) {
        const vesk::oracle::Size size = vesk::oracle::kFaceSizes[size_t(value)];
        QTest::newRow(qPrintable(faceName(value))) << value << QSize(size.w, size.h);
    }
}

void AssetsTest::faceIsBaselineJfif() {
    QFETCH(int, value);
    QFETCH(QSize, size);

    const QByteArray bytes = resource(faceName(value));
    QVERIFY2(bytes.size() >= 1200 && bytes.size() <= 2600,
             qPrintable(QString("%1 bytes").arg(bytes.size())));
    QVERIFY(bytes.endsWith("\xFF\xD9"));

    const std::vector<JpegSegment> segments = jpegHeaderSegments(bytes);
    QVERIFY2(!segments.empty(), "malformed marker segments");
    QCOMPARE(segments.front().marker, uint8_t(0xE0));
    QVERIFY(segments.front().payload.startsWith(QByteArray("JFIF\0", 5)));

    std::optional<JpegSegment> frame;
    for (const JpegSegment& segment : segments) {
        if (isStartOfFrame(segment.marker)) {
            QVERIFY2(!frame, "more than one frame header");
            frame = segment;
        }
    }
    QVERIFY2(frame, "no frame header");
    // SOF0 is baseline sequential DCT; SOF2 would be progressive.
    QCOMPARE(frame->marker, uint8_t(0xC0));
    QCOMPARE(uint8_t(frame->payload[0]), uint8_t(8));  // sample precision
    const int height = (uint8_t(frame->payload[1]) << 8) | uint8_t(frame->payload[2]);
    const int width = (uint8_t(frame->payload[3]) << 8) | uint8_t(frame->payload[4]);
    QCOMPARE(QSize(width, height), size);
    QCOMPARE(uint8_t(frame->payload[5]), uint8_t(3));  // colour

    QCOMPARE(picture(faceName(value)).size(), size);
}

void AssetsTest::faceLettering_data() {
    QTest::addColumn<int>("value");
    for (int value = 0; value < 10; ++value) {
        QTest::newRow(qPrintable(faceName(value))) << value;
    }
}

void AssetsTest::faceLettering() {
    QFETCH(int, value);
    const QImage face = picture(faceName(value));
    QVERIFY(!face.isNull());
    const int w = face.width();
    const int h = face.height();

    // Two characters stacked: ink in each half, centred across, at the same place in every face
    // so that an upper card shown above its lower card reads as one word.
    const int margin = w / 12;
    int ink = 0;
    int inkInMargin = 0;
    std::array<int, 2> inkPerHalf{};
    std::array<double, 2> sumY{};
    double sumX = 0;
    int left = w;
    int right = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!nearBlack(face.pixel(x, y))) {
                continue;
            }
            if (x < margin || x >= w - margin || y < 2 || y >= h - 2) {
                ++inkInMargin;
                continue;
            }
            const size_t half = y < h / 2 ? 0 : 1;
            ++ink;
            ++inkPerHalf[half];
            sumY[half] += y;
            sumX += x;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    const double share = double(ink) / (w * h);
    QVERIFY2(share > 0.08 && share < 0.45, qPrintable(QString("ink share %1").arg(share)));
    QCOMPARE(inkInMargin, 0);
    for (size_t half = 0; half < 2; ++half) {
        QVERIFY2(inkPerHalf[half] > w * h / 100,
                 qPrintable(QString("half %1 is nearly empty").arg(half)));
        const double centreY = sumY[half] / inkPerHalf[half] / h;
        const double expected = half == 0 ? 0.25 : 0.75;
        QVERIFY2(
            std::abs(centreY - expected) < 0.06,
            qPrintable(QString("half %1: ink centred at %2 of the height").arg(half).arg(centreY)));
    }
    const double centreX = sumX / ink / w;
    QVERIFY2(std::abs(centreX - 0.5) < 0.05,
             qPrintable(QString("ink centred at %1 of the width").arg(centreX)));
    QVERIFY2(right - left > w * 2 / 5,
             qPrintable(QString("lettering only %1 wide").arg(right - left)));
}

void AssetsTest::pairsShareTheirColour_data() {
    QTest::addColumn<int>("lower");
    for (int v = 0; v < 5; ++v) {
        QTest::newRow(kWords[v]) << v;
    }
}

void AssetsTest::pairsShareTheirColour() {
    QFETCH(int, lower);
    const QImage down = picture(faceName(lower));
    const QImage up = picture(faceName(lower + 5));

    // Plain backgrounds: the corners of each face agree with each other...
    for (const QImage& face : {down, up}) {
        const std::array<QRgb, 4> corners = cornerColours(face);
        for (QRgb c : corners) {
            QVERIFY2(distance(c, corners[0]) < 10, "corners of one face differ");
        }
    }
    // ...and the two halves of a word are on the same colour.
    const double apart = distance(backgroundColour(down), backgroundColour(up));
    QVERIFY2(apart < 10, qPrintable(QString("pair colours differ by %1").arg(apart)));
    // Light enough for black lettering to stand out.
    QVERIFY(qGray(backgroundColour(down)) > 150);
}

void AssetsTest::pairColoursAreDistinct() {
    std::array<QRgb, 5> colour{};
    for (int v = 0; v < 5; ++v) {
        colour[size_t(v)] = backgroundColour(picture(faceName(v)));
    }
    for (int a = 0; a < 5; ++a) {
        for (int b = a + 1; b < 5; ++b) {
            const double apart = distance(colour[size_t(a)], colour[size_t(b)]);
            QVERIFY2(
                apart > 45,
                qPrintable(
                    QString("%1 and %2 differ by only %3").arg(kWords[a], kWords[b]).arg(apart)));
        }
    }
}

void AssetsTest::allPicturesAreDistinct() {
    std::vector<QString> names{"back.bmp"};
    for (int v = 0; v < 10; ++v) {
        names.push_back(faceName(v));
    }
    std::vector<QImage> images;
    for (const QString& name : names) {
        images.push_back(picture(name));
        QVERIFY2(!images.back().isNull(), qPrintable(name));
    }
    for (size_t a = 0; a < images.size(); ++a) {
        for (size_t b = a + 1; b < images.size(); ++b) {
            const double d = meanDifference(images[a], images[b]);
            QVERIFY2(
                d > 8,
                qPrintable(QString("%1 and %2 differ by only %3").arg(names[a], names[b]).arg(d)));
        }
    }
}

void AssetsTest::backShowsTheWaveAndSun() {
    const QImage back = picture("back.bmp");
    int red = 0;
    int blue = 0;
    int pale = 0;
    int black = 0;
    for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) {
            const QRgb p = back.pixel(x, y);
            red += qRed(p) > 170 && qGreen(p) < 100 && qBlue(p) < 100;
            blue += qBlue(p) > qRed(p) + 50;
            pale += qGray(p) > 200;
            black += nearBlack(p);
        }
    }
    const int all = back.width() * back.height();
    const auto percent = [all](int n) { return QString("%1%").arg(100.0 * n / all, 0, 'f', 1); };
    // A sun, a mostly blue wave, a pale sky and foam; no lettering.
    QVERIFY2(red > all / 50, qPrintable("sun: " + percent(red)));
    QVERIFY2(blue > all / 3, qPrintable("wave: " + percent(blue)));
    QVERIFY2(pale > all / 6, qPrintable("sky and foam: " + percent(pale)));
    QVERIFY2(black < all / 100, qPrintable("near black: " + percent(black)));
    // Its corners are the deep blue frame, not a face's plain colour.
    for (int v = 0; v < 5; ++v) {
        QVERIFY(distance(backgroundColour(back), backgroundColour(picture(faceName(v)))) > 50);
    }
}

// Each picture for high-density screens is its ordinary picture's drawing at twice the size (the
// faces at twice the found pair's size), in the same format.
void AssetsTest::highDensityDrawings_data() {
    QTest::addColumn<QString>("file1x");
    QTest::addColumn<QString>("file2x");
    QTest::addColumn<QSize>("size");
    QTest::newRow("back") << "back.bmp"
                          << "back@2x.bmp" << QSize(134, 146);
    for (int v = 0; v < 10; ++v) {
        QTest::newRow(qPrintable(faceName(v)))
            << faceName(v) << QString("face%1@2x.jpg").arg(v) << QSize(370, 386);
    }
}

void AssetsTest::highDensityDrawings() {
    QFETCH(QString, file1x);
    QFETCH(QString, file2x);
    QFETCH(QSize, size);
    const QByteArray bytes = resource(file2x);
    QVERIFY2(!bytes.isEmpty(), qPrintable(file2x + " is not among the resources"));
    const QImage large = picture(file2x);
    QCOMPARE(large.size(), size);
    if (file2x.endsWith(".bmp")) {
        QCOMPARE(littleEndian(bytes, 28, 2), 24u);  // bits per pixel
        QCOMPARE(littleEndian(bytes, 30, 4), 0u);   // uncompressed
        QCOMPARE(int(littleEndian(bytes, 2, 4)), bytes.size());
    } else {
        const std::vector<JpegSegment> segments = jpegHeaderSegments(bytes);
        QVERIFY(!segments.empty());
        QCOMPARE(segments.front().marker, uint8_t(0xE0));  // JFIF
        bool baseline = false;
        for (const JpegSegment& segment : segments) {
            if (isStartOfFrame(segment.marker)) {
                baseline = segment.marker == 0xC0;
                // Every component at full resolution: no halved chroma to fringe the strokes.
                for (int c = 0; c < uint8_t(segment.payload[5]); ++c) {
                    QCOMPARE(uint8_t(segment.payload[7 + 3 * c]), uint8_t(0x11));
                }
            }
        }
        QVERIFY(baseline);
    }
    // The same drawing: brought to the card's size, the two hardly differ, while different
    // pictures differ by more than 8 (allPicturesAreDistinct).
    const double d = meanDifference(picture(file1x), large);
    QVERIFY2(d < 8, qPrintable(QString("differs from %1 by %2").arg(file1x).arg(d)));
    for (int v = 0; v < 10; ++v) {
        if (faceName(v) != file1x) {
            QVERIFY2(meanDifference(picture(faceName(v)), large) > d, qPrintable(faceName(v)));
        }
    }
}

// At the size the found pair is shown on a 2x screen the plain colour stays plain up to the
// strokes: no blocks or ringing, which is what made the ordinary faces unfit to be enlarged.
void AssetsTest::highDensityFacesHaveCleanColour_data() {
    QTest::addColumn<int>("value");
    for (int v = 0; v < 10; ++v) {
        QTest::newRow(qPrintable(faceName(v))) << v;
    }
}

// Of the pixels of `face` at least four pixels away from anything else, the share that strays
// from the plain background by more than 6 (RGB distance), and the largest stray.
std::pair<double, double> backgroundStray(const QImage& face) {
    const QRgb background = backgroundColour(face);
    const auto isPlain = [&](int x, int y) { return distance(face.pixel(x, y), background) < 40; };
    int checked = 0;
    int strays = 0;
    double worst = 0;
    for (int y = 4; y < face.height() - 4; ++y) {
        for (int x = 4; x < face.width() - 4; ++x) {
            bool far = true;
            for (int dy = -4; dy <= 4 && far; dy += 2) {
                for (int dx = -4; dx <= 4 && far; dx += 2) {
                    far = isPlain(x + dx, y + dy);
                }
            }
            if (far) {
                ++checked;
                const double off = distance(face.pixel(x, y), background);
                strays += off > 6;
                worst = std::max(worst, off);
            }
        }
    }
    return {checked ? double(strays) / checked : 1.0, worst};
}

void AssetsTest::highDensityFacesHaveCleanColour() {
    QFETCH(int, value);
    const QImage face = picture(QString("face%1@2x.jpg").arg(value));
    const auto [share, worst] = backgroundStray(face);
    // The ordinary face blown up to the same size, for comparison: what a player saw before.
    const auto [share1x, worst1x] =
        backgroundStray(picture(faceName(value))
                            .scaled(face.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    qInfo("strays %.2f%%, worst %.1f (ordinary face enlarged: %.2f%%, worst %.1f)", 100 * share,
          worst, 100 * share1x, worst1x);
    QVERIFY2(share < 0.01 && worst < 24,
             qPrintable(
                 QString("%1% of the background strays, by up to %2").arg(100 * share).arg(worst)));
}

void AssetsTest::iconAtEverySize_data() {
    QTest::addColumn<int>("size");
    for (const int size : vesk::oracle::kIconThemeSizes) {
        QTest::newRow(qPrintable(QString("%1px").arg(size))) << size;
    }
}

// The desktop's icon theme gets the icon in full colour at each of these sizes, and the window
// the same drawings.
void AssetsTest::iconAtEverySize() {
    QFETCH(int, size);
    const QString name = QString("vesk-%1.png").arg(size);
    QVERIFY2(resource(name).startsWith("\x89PNG"), qPrintable(name));
    const QImage icon = picture(name);
    QCOMPARE(icon.size(), QSize(size, size));
    QVERIFY(icon.hasAlphaChannel());
    QVERIFY(qAlpha(icon.pixel(0, 0)) < 64);  // the tile's rounded corner
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    // The same art as the Windows icon, seen at its size.
    const QImage ico = picture("vesk.ico");
    const QImage at32 = icon.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x) {
            sum += distance(at32.pixel(x, y), ico.pixel(x, y));
        }
    }
    QVERIFY2(sum / 256 < 60, qPrintable(QString("differs from vesk.ico by %1").arg(sum / 256)));
    // The window hands out every size it offers, at screen scale 1 and 2, from plain pixels,
    // which must be the same drawing: a redrawn PNG with stale pixels beside it fails here. The
    // program carries no pixels of sizes it never hands out.
    const QByteArray plain = resource(QString("vesk-%1.rgba").arg(size));
    const auto& offered = vesk::oracle::kIconSizes;
    const bool handedOut = std::any_of(offered.begin(), offered.end(), [size](int side) {
        return side == size || 2 * side == size;
    });
    if (!handedOut) {
        QVERIFY(plain.isEmpty());
        return;
    }
    const QImage rgba = QImage(":/vesk/" + name).convertToFormat(QImage::Format_RGBA8888);
    QCOMPARE(plain.size(), qsizetype{size} * size * 4);
    for (int y = 0; y < size; ++y) {
        const QByteArray row = plain.mid(qsizetype{y} * size * 4, qsizetype{size} * 4);
        QVERIFY2(
            row == QByteArray(reinterpret_cast<const char*>(rgba.constScanLine(y)), row.size()),
            qPrintable(QString("vesk-%1.rgba differs from the PNG in row %2").arg(size).arg(y)));
    }
}

QTEST_MAIN(AssetsTest)
#include "assets_test.moc"
