// The ten card faces: each carries two characters of a four-character word on the pair's colour.
// The upper card of a pair (value v + 5) has the first two characters, the lower one (value v) the
// last two, so that the game can show them one above the other as the whole word.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace drawassets {

struct Face {
    int value = 0;
    QSize size;
    QString characters;  // two, drawn one above the other
    QColor background;
};

QList<Face> allFaces();

// `fontFamily` must be loaded already; the characters are drawn in it, thickened by an outline.
QImage drawFace(const Face& face, const QString& fontFamily);

// The same drawing in lines, as SVG: the characters' outlines from the font, on the pair's
// colour, laid out as in a half of the found pair's reveal and stretched, as every face is, to
// the element that shows it. Sharp at any size; the browser page shows these.
QByteArray faceSvg(const Face& face, const QString& fontFamily);

struct Jpeg {
    QByteArray bytes;
    int quality = 0;
};

// Baseline JFIF at the highest quality that stays within `maxBytes`, but never below `minQuality`.
Jpeg encodeJpeg(const QImage& image, int maxBytes, int minQuality);

// Baseline JFIF at `quality`, every colour channel at full resolution (4:4:4), so that the
// pair's colour keeps a clean edge against the black strokes.
QByteArray encodeJpeg444(const QImage& image, int quality);

}  // namespace drawassets
