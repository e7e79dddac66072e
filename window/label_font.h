// The labels' font, "ＭＳ Ｐゴシック", is rarely present outside Windows. Where it is missing,
// Windows' own Japanese gothics come next, then the proportional Japanese gothics of Linux;
// left to itself, fontconfig would set the text in a Latin font with the Japanese glyphs
// borrowed from a fixed-pitch one. Header-only, so
// that the benchmark's Japanese floor sets its label exactly as the game does without linking it.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace vesk {

inline QFont labelFont(qreal points) {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
#ifdef Q_OS_WIN
                      // Only Windows has these; elsewhere each name would cost a fallback search.
                      QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"),
                      QStringLiteral("MS UI Gothic"), QStringLiteral("Yu Gothic"),
                      QStringLiteral("Meiryo"),
#endif
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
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
