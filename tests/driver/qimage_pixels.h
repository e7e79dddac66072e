// A decoded Qt picture as the X driver's pixels, to compare with what a grab of the screen reads,
// and a grab as a Qt picture, to write it to a file.
#pragma once

#include <QImage>
#include <cstdint>

#include "xdriver.h"

namespace vesk::xdriver {

inline Image toImage(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    Image image;
    image.width = rgb.width();
    image.height = rgb.height();
    image.pixels.reserve(static_cast<std::size_t>(rgb.width() * rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            image.pixels.push_back(Rgb{static_cast<std::uint8_t>(qRed(p)),
                                       static_cast<std::uint8_t>(qGreen(p)),
                                       static_cast<std::uint8_t>(qBlue(p))});
        }
    }
    return image;
}

inline QImage toQImage(const Image& image) {
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb p = image.at(x, y);
            picture.setPixel(x, y, qRgb(p.r, p.g, p.b));
        }
    }
    return picture;
}

}  // namespace vesk::xdriver
