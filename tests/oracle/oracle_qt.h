// The oracle's places, colours and font families as Qt's types, for the tests of the window.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <string_view>

#include "oracle.h"

namespace vesk::oracle {

inline QRect toQRect(const Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

inline QColor toQColor(Rgb c) {
    return {c.r, c.g, c.b};
}

inline QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QStringList gothics() {
    QStringList families;
    for (const std::string_view family : kGothics) {
        families << toQString(family);
    }
    return families;
}

}  // namespace vesk::oracle
