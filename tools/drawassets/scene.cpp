#include "scene.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace drawassets {
namespace {

const QColor kPaper(0xF5, 0xEC, 0xD6);
const QColor kPaperLow(0xEE, 0xE0, 0xC2);
const QColor kSun(0xD6, 0x30, 0x2A);
const QColor kDeep(0x14, 0x39, 0x6E);
const QColor kMid(0x2C, 0x66, 0xA8);
const QColor kLight(0x7C, 0xAE, 0xDA);
const QColor kPale(0xB9, 0xD6, 0xEE);
const QColor kFoam(0xFC, 0xFC, 0xF8);

// Maps the artwork's unit square onto the area it is painted in.
struct Unit {
    QRectF area;
    QPointF operator()(double x, double y) const {
        return {area.left() + x * area.width(), area.top() + y * area.height()};
    }
    double len(double d) const { return d * std::min(area.width(), area.height()); }
};

enum class Detail { Full, Small };

QPainterPath waveBody(const Unit& u) {
    QPainterPath body;
    body.moveTo(u(-0.02, 1.02));
    body.lineTo(u(-0.02, 0.62));
    body.cubicTo(u(0.05, 0.46), u(0.16, 0.25), u(0.38, 0.17));  // the back rising to the crest
    body.cubicTo(u(0.56, 0.11), u(0.71, 0.20), u(0.71, 0.33));  // the lip thrown forward
    body.cubicTo(u(0.71, 0.41), u(0.63, 0.45), u(0.58, 0.40));  // its tip curling back in
    body.cubicTo(u(0.54, 0.36), u(0.48, 0.41), u(0.50, 0.51));  // under the curl
    body.cubicTo(u(0.53, 0.67), u(0.72, 0.80), u(1.02, 0.83));  // the face running down
    body.lineTo(u(1.02, 1.02));
    body.closeSubpath();
    return body;
}

// The upper edge of the wave from its back over the lip, along which the foam hangs.
QPainterPath crestLine(const Unit& u) {
    QPainterPath crest;
    crest.moveTo(u(0.12, 0.33));
    crest.cubicTo(u(0.20, 0.23), u(0.28, 0.19), u(0.38, 0.17));
    crest.cubicTo(u(0.56, 0.11), u(0.71, 0.20), u(0.71, 0.33));
    crest.cubicTo(u(0.71, 0.41), u(0.63, 0.45), u(0.58, 0.40));
    return crest;
}

QPainterPath distantWave(const Unit& u) {
    QPainterPath swell;
    swell.moveTo(u(0.52, 0.86));
    swell.cubicTo(u(0.66, 0.84), u(0.74, 0.66), u(0.84, 0.63));
    swell.cubicTo(u(0.90, 0.62), u(0.94, 0.70), u(1.02, 0.72));
    swell.lineTo(u(1.02, 0.90));
    swell.lineTo(u(0.52, 0.90));
    swell.closeSubpath();
    return swell;
}

QPainterPath sunDisc(const Unit& u) {
    QPainterPath sun;
    sun.addEllipse(u(0.80, 0.17), u.len(0.125), u.len(0.125));
    return sun;
}

void paintScene(QPainter& p, const Unit& u, Detail detail) {
    const bool full = detail == Detail::Full;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(u(0, 0), u(0, 1));
    sky.setColorAt(0, kPaper);
    sky.setColorAt(1, kPaperLow);
    p.fillRect(u.area, sky);

    // The sun sits high on the right, partly behind the spray.
    p.setPen(Qt::NoPen);
    p.setBrush(kSun);
    p.drawPath(sunDisc(u));

    // A smaller wave further out, seen under the curl.
    const QPainterPath swell = distantWave(u);
    p.setBrush(kLight);
    p.drawPath(swell);
    p.setBrush(kFoam);
    p.drawPath(swell.subtracted(swell.translated(0, u.len(0.025))));

    const QPainterPath body = waveBody(u);
    QLinearGradient water(u(0.1, 0.2), u(0.8, 0.9));
    water.setColorAt(0, kDeep);
    water.setColorAt(0.55, kMid);
    water.setColorAt(1, kMid);
    p.setBrush(water);
    p.drawPath(body);

    // Streaks of lighter water that follow the curve of the wave.
    const QPainterPath crest = crestLine(u);
    p.save();
    p.setClipPath(body);
    p.setBrush(Qt::NoBrush);
    const std::array<double, 4> streaks =
        full ? std::array{0.86, 0.73, 0.60, 0.47} : std::array{0.80, 0.60, 0.0, 0.0};
    const QPointF anchor = u(0.62, 1.0);
    for (double scale : streaks) {
        if (scale <= 0) {
            continue;
        }
        QTransform toward;
        toward.translate(anchor.x(), anchor.y());
        toward.scale(scale, scale);
        toward.translate(-anchor.x(), -anchor.y());
        p.setPen(QPen(kLight, u.len(full ? 0.022 : 0.04), Qt::SolidLine, Qt::RoundCap));
        p.drawPath(toward.map(crest));
    }
    // The hollow under the lip is lit from the front.
    QRadialGradient hollow(u(0.60, 0.52), u.len(0.16));
    hollow.setColorAt(0, kPale);
    hollow.setColorAt(1, QColor(kPale.red(), kPale.green(), kPale.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(hollow);
    p.drawEllipse(u(0.60, 0.52), u.len(0.16), u.len(0.16));
    p.restore();

    // The foam: a band on every upward-facing edge of the wave, thickening along the lip into
    // fingers that hang towards the curl. One outline around all of it, as in a woodcut.
    QPainterPath foam = body.subtracted(body.translated(0, u.len(full ? 0.05 : 0.07)));
    const int fingers = full ? 13 : 7;
    for (int i = 0; i < fingers; ++i) {
        const double t = 0.25 + 0.75 * i / (fingers - 1);
        const double radius = u.len((full ? 0.046 : 0.06) * (1.2 - 0.65 * t));
        const QPointF at = crest.pointAtPercent(t);
        const QPointF ahead = crest.pointAtPercent(std::min(1.0, t + 0.01));
        const QPointF behind = crest.pointAtPercent(std::max(0.0, t - 0.01));
        QPointF inward(-(ahead.y() - behind.y()), ahead.x() - behind.x());
        inward /= std::max(1e-9, std::hypot(inward.x(), inward.y()));
        QPainterPath finger;
        finger.addEllipse(at + inward * radius * 0.55, radius, radius);
        foam = foam.united(finger);
    }
    p.setBrush(kFoam);
    p.setPen(full ? QPen(kDeep, u.len(0.008)) : Qt::NoPen);
    p.drawPath(foam.simplified());

    // Spray thrown ahead of the lip: white where it crosses the sun, blue against the sky.
    if (full) {
        const std::array<std::array<double, 3>, 6> spray{{{0.77, 0.31, 0.020},
                                                          {0.82, 0.24, 0.017},
                                                          {0.86, 0.32, 0.013},
                                                          {0.79, 0.40, 0.014},
                                                          {0.68, 0.10, 0.014},
                                                          {0.74, 0.47, 0.012}}};
        const QPainterPath sun = sunDisc(u);
        p.setPen(Qt::NoPen);
        for (const auto& [x, y, r] : spray) {
            p.setBrush(sun.contains(u(x, y)) ? kFoam : kMid);
            p.drawEllipse(u(x, y), u.len(r), u.len(r));
        }
    }

    // The sea in front: a white line of small breakers along the bottom.
    QPainterPath breakers;
    const int bumps = full ? 7 : 3;
    const double step = 1.04 / bumps;
    breakers.moveTo(u(-0.02, 0.91));
    for (int i = 0; i < bumps; ++i) {
        const double x = -0.02 + step * i;
        breakers.quadTo(u(x + step / 2, 0.85), u(x + step, 0.91));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kFoam, u.len(full ? 0.022 : 0.05), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(breakers);
    p.restore();
}

}  // namespace

QImage drawCardBack(QSize size) {
    constexpr int kOversample = 8;
    QImage big(size * kOversample, QImage::Format_RGB32);
    QPainter p(&big);
    const QRectF all(QPointF(0, 0), QSizeF(big.size()));
    paintScene(p, Unit{all}, Detail::Full);
    // A double frame in deep blue: a solid edge and a fine line just inside it.
    const double px = kOversample;
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDeep, 1.2 * px));
    p.drawRect(all.adjusted(1.6 * px, 1.6 * px, -1.6 * px, -1.6 * px));
    p.setPen(QPen(kDeep, 2 * px));
    p.drawRect(all.adjusted(px / 2, px / 2, -px / 2, -px / 2));
    p.end();
    return big.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage drawIcon(int size) {
    constexpr int kOversample = 8;
    const int bigSize = size * kOversample;
    QImage big(bigSize, bigSize, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, bigSize, bigSize);
    const double border = std::max(bigSize * 0.035, double(kOversample));
    const QRectF tileRect = all.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath tile;
    tile.addRoundedRect(tileRect, bigSize * 0.16, bigSize * 0.16);
    p.setClipPath(tile);
    paintScene(p, Unit{tileRect}, size >= 64 ? Detail::Full : Detail::Small);
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDeep, border));
    p.drawPath(tile);
    p.end();
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage drawMaskableIcon(int size, QColor background) {
    // The tile's corner, rounded by 16 % of its side, is its point furthest from the middle:
    // (0.5 - 0.16) * sqrt(2) + 0.16 = 0.64 of the side. At 0.6 of the icon's side that is 0.385,
    // inside the safe zone's 0.4.
    constexpr double kTileShare = 0.6;
    const int tile = int(std::lround(size * kTileShare));
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(background);
    QPainter p(&image);
    const int at = (size - tile) / 2;
    p.drawImage(at, at, drawIcon(tile));
    p.end();
    return image;
}

QList<QRgb> artworkColours() {
    const auto mix = [](const QColor& a, const QColor& b) {
        return qRgb((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                    (a.blue() + b.blue()) / 2);
    };
    // The painted colours, then the blends their anti-aliased edges make most often.
    return {kPaper.rgb(),       kPaperLow.rgb(),   kSun.rgb(),         kDeep.rgb(),
            kMid.rgb(),         kLight.rgb(),      kPale.rgb(),        kFoam.rgb(),
            mix(kDeep, kMid),   mix(kMid, kLight), mix(kDeep, kPaper), mix(kSun, kPaper),
            mix(kLight, kFoam), mix(kDeep, kFoam), mix(kSun, kFoam)};
}

}  // namespace drawassets
