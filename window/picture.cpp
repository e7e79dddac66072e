#include "window/picture.h"

#include <QImageReader>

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
            QImageReader reader;
            data_->decoded =
                QPixmap::fromImageReader(openReader(reader, data_->file1x, data_->format));
        }
        shown = data_->decoded.size() == deviceSize
                    ? data_->decoded
                    : data_->decoded.scaled(deviceSize, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation);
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
