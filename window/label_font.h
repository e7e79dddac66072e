// The labels' font on Qt: the families of kLabelFamilies in their order, Windows' own only on
// Windows; left to itself, fontconfig would set the text in a Latin font with the Japanese glyphs
// borrowed from a fixed-pitch one. Header-only, so that the benchmark's Japanese floor sets its
// label exactly as the game does without linking it.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include "view/element_table.h"

namespace vesk {

inline QFont labelFont(qreal points) {
    QStringList families;
    for (const FontFamily& family : kLabelFamilies) {
#ifndef Q_OS_WIN
        if (family.windowsOnly) {
            continue;
        }
#endif
        families.append(QString::fromUtf8(family.name.data(), qsizetype(family.name.size())));
    }
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

// Asked for a list of families, Qt hands each one that is not installed to fontconfig's
// fallback search (a sort of every installed font) before it tries the next, which holds the
// first frame back by a few milliseconds. `font` keeps just the first family of its list that is
// installed, which is the font the list asks for; `installed` is
// QFontDatabase::families(QFontDatabase::Japanese): being installed is not enough, as Wine, for
// one, answers to "MS PGothic" with a Latin font.
inline QFont withFirstInstalledFamily(QFont font, const QStringList& installed) {
    for (const QString& family : font.families()) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            font.setFamilies({family});
            break;
        }
    }
    return font;
}

}  // namespace vesk
