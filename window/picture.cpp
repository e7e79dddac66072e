#include "window/picture.h"

#include <QImageReader>
#include <QResource>

#include "window/plain_bitmap.h"

namespace vesk {

struct Picture::Data {
    QString file1x;
    QString file2x;
    QByteArray format;
    QSize size;       // read from the 1x file's header when first asked for
    QPixmap decoded;  // the 1x drawing, once it has been shown on an ordinary screen
    qint64 serial;    // unique for the run, unlike an address, so that caches never mix pictures
};

namespace {

QImageReader* openReader(QImageReader& reader, const QString& file, const QByteArray& format) {
    reader.setFileName(file);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    return &reader;
}

// The picture's bytes as the program carries them; an uncompressed resource is not copied.
QByteArray resourceBytes(const QString& file) {
    const QResource resource(file);
    return resource.isValid() ? resource.uncompressedData() : QByteArray();
}

// A bitmap in the layout the window reads itself, or a null image (see plain_bitmap.h).
QImage plainBitmap(const QString& file, const QByteArray& format) {
    return format == "bmp" ? readPlainBitmap(resourceBytes(file)) : QImage();
}

}  // namespace

Picture::Picture(QString file1x, QString file2x, QByteArray format) {
    static qint64 made = 0;  // the window's thread is the only one
    data_ = std::make_shared<Data>(
        Data{std::move(file1x), std::move(file2x), std::move(format), {}, {}, ++made});
}

qint64 Picture::key() const {
    return data_ ? data_->serial : 0;
}

QSize Picture::size() const {
    if (!data_) {
        return {};
    }
    if (!data_->size.isValid() && data_->format == "bmp") {
        data_->size = plainBitmapSize(resourceBytes(data_->file1x));
    }
    if (!data_->size.isValid()) {
        QImageReader reader;
        data_->size = openReader(reader, data_->file1x, data_->format)->size();
    }
    return data_->size;
}

QPixmap Picture::at(QSize deviceSize, qreal ratio) const {
    if (!data_ || deviceSize.isEmpty()) {
        return {};
    }
    QPixmap shown;
    if (ratio <= 1.0) {
        if (data_->decoded.isNull()) {
            const QImage plain = plainBitmap(data_->file1x, data_->format);
            if (!plain.isNull()) {
                data_->decoded = QPixmap::fromImage(plain);
            } else {
                QImageReader reader;
                data_->decoded =
                    QPixmap::fromImageReader(openReader(reader, data_->file1x, data_->format));
            }
        }
        shown = data_->decoded.size() == deviceSize
                    ? data_->decoded
                    : data_->decoded.scaled(deviceSize, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
    } else if (QImage plain = plainBitmap(data_->file2x, data_->format); !plain.isNull()) {
        shown = QPixmap::fromImage(
            plain.size() == deviceSize
                ? plain
                : plain.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        // Asked for a smaller size, the JPEG reader has libjpeg decode at a reduced scale just
        // above it and smooths only the rest, so a card never decodes the whole large drawing.
        QImageReader reader;
        openReader(reader, data_->file2x, data_->format);
        if (reader.size() != deviceSize) {
            reader.setScaledSize(deviceSize);
        }
        shown = QPixmap::fromImageReader(&reader);
    }
    shown.setDevicePixelRatio(ratio);
    return shown;
}

}  // namespace vesk
