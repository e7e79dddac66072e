// One of the game's pictures as the window holds it: drawn for an ordinary screen and drawn again
// at twice the size for high-density screens. Nothing is decoded until the picture is first
// shown, and then only the drawing that suits the screen: the larger one is never read at 1x, and
// is read straight at the size it is shown at, so no element holds more pixels than it paints.
// Copying a Picture copies a reference: one picture is shown by several elements at once.
#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <memory>

namespace vesk {

class Picture {
  public:
    Picture() = default;
    // `format` names the files' image format, so that the reader loads no other format's code to
    // ask whether it knows them. `file2x` holds the same drawing at twice the size or more.
    Picture(QString file1x, QString file2x, QByteArray format);

    bool isNull() const { return !data_; }
    // Identifies the picture: copies share it.
    qint64 key() const;
    // The picture's size in device-independent pixels: that of the ordinary drawing.
    QSize size() const;

    // The picture at `deviceSize` device pixels for a screen of `ratio` device pixels per pixel.
    // Up to 1x it comes from the ordinary drawing, decoded once and kept, scaled when the size
    // differs; above 1x from the larger drawing, decoded at that size each time it is asked for
    // (callers keep what they show).
    QPixmap at(QSize deviceSize, qreal ratio) const;

  private:
    struct Data;
    std::shared_ptr<Data> data_;
};

}  // namespace vesk
