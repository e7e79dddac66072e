// Fills a large antialiased path of many thousand edges into an image. Qt's rasterizer starts
// with a small cell pool, runs out of it here, and leaves its inner loop with longjmp to start
// over with a larger one. On 64-bit Windows that jump unwinds the stack by the code's unwind
// tables, which some MinGW-w64 GCC releases wrote wrongly for this code at -O2: the program then
// crashed on its first large antialiased fill. Built for Windows against the shipped Qt and run
// under Wine, this program must end with status 0 and the shape drawn.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

int main() {
    constexpr int kSide = 800;
    constexpr int kSpikes = 1000;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);

    // A star whose spikes alternate between the rim and near the centre.
    QPainterPath star;
    const double centre = kSide / 2.0;
    for (int i = 0; i < 2 * kSpikes; ++i) {
        const double angle = M_PI * i / kSpikes;
        const double radius = i % 2 == 0 ? centre - 2 : 40.0;
        const QPointF point(centre + radius * std::cos(angle), centre + radius * std::sin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(star, Qt::black);
    }

    // The centre is covered, the corners are not, and the rim is partly grey (antialiased).
    const bool centreDark = qGray(image.pixel(kSide / 2, kSide / 2)) < 40;
    const bool cornerWhite = qGray(image.pixel(2, 2)) > 250;
    int grey = 0;
    for (int x = 0; x < kSide; ++x) {
        const int g = qGray(image.pixel(x, kSide / 2 + 150));
        grey += g > 20 && g < 235 ? 1 : 0;
    }
    std::printf("centre dark %d, corner white %d, grey pixels on a row %d\n", centreDark,
                cornerWhite, grey);
    return centreDark && cornerWhite && grey > 10 ? 0 : 1;
}
