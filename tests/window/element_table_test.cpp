// The window's own description (view/element_table.h) held to the oracle, row by row: every
// element's place, looks and starting state, the timers' delays and the order of the ring. This
// is the one test that reads elementTable() and kRing; every other test judges the window by the
// oracle alone. It also checks the oracle's ring against the oracle's own card places.
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "tests/oracle/oracle_qt.h"
#include "view/element_table.h"

using namespace vesk;

namespace {

QString qualifiedName(const ElementDef& def) {
    return QString::fromStdString(def.qualifiedName());
}

QRect toQRect(PixelRect r) {
    return {r.x, r.y, r.w, r.h};
}

QColor toQColor(Rgb c) {
    return {c.r, c.g, c.b};
}

const ElementDef* findElement(const QString& qualifiedName) {
    for (const ElementDef& def : elementTable()) {
        if (::qualifiedName(def) == qualifiedName) {
            return &def;
        }
    }
    return nullptr;
}

const oracle::Place* findPlace(const QString& name) {
    for (const oracle::Place& place : oracle::kPlaces) {
        if (oracle::toQString(place.name) == name) {
            return &place;
        }
    }
    return nullptr;
}

// The horizontal alignment the oracle gives a label (the table sets every label from the top).
Alignment alignmentOf(oracle::Align align) {
    return align == oracle::Align::Centre ? Alignment::Centre : Alignment::Left;
}

// The ring as the oracle's card places draw it: from the card nearest the window's top-left
// corner, clockwise on the screen round the centre of Label1, which the ring surrounds.
std::vector<int> ringAsDrawn() {
    const double cx = oracle::kLabel1.centreX();
    const double cy = oracle::kLabel1.centreY();
    // With y growing downwards, the angle grows clockwise on the screen.
    auto angle = [cx, cy](int i) {
        const oracle::Rect& r = oracle::kCardRects.at(static_cast<std::size_t>(i));
        return std::atan2(r.centreY() - cy, r.centreX() - cx);
    };
    auto cornerDistance = [](int i) {
        const oracle::Rect& r = oracle::kCardRects.at(static_cast<std::size_t>(i));
        return std::hypot(r.centreX(), r.centreY());
    };
    std::vector<int> ring(oracle::kCards);
    std::iota(ring.begin(), ring.end(), 0);
    const int first = *std::min_element(ring.begin(), ring.end(), [&](int a, int b) {
        return cornerDistance(a) < cornerDistance(b);
    });
    auto turnFromFirst = [&](int i) {
        const double turn = angle(i) - angle(first);
        return turn < 0 ? turn + 2 * std::numbers::pi : turn;
    };
    std::sort(ring.begin(), ring.end(),
              [&](int a, int b) { return turnFromFirst(a) < turnFromFirst(b); });
    return ring;
}

}  // namespace

class ElementTableTest : public QObject {
    Q_OBJECT

  private slots:
    void windowHasTheOraclesSizeAndColour() {
        QCOMPARE(kClientWidthTwips / kTwipsPerPixel, oracle::kClientWidth);
        QCOMPARE(kClientHeightTwips / kTwipsPerPixel, oracle::kClientHeight);
        QCOMPARE(kClientWidthTwips % kTwipsPerPixel, 0);
        QCOMPARE(kClientHeightTwips % kTwipsPerPixel, 0);
        QCOMPARE(toQColor(kWindowColor), oracle::toQColor(oracle::kPink));
    }

    // Each element of the table stands where the oracle puts it, in whole pixels, and shows at
    // start as the oracle says; the timers have no place.
    void everyElementStandsInItsPlace_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(elementTable().size()); ++row) {
            const ElementDef& def = elementTable()[std::size_t(row)];
            QTest::newRow(def.qualifiedName().c_str()) << row;
        }
    }

    void everyElementStandsInItsPlace() {
        QFETCH(int, row);
        const ElementDef& def = elementTable()[std::size_t(row)];
        const oracle::Place* place = findPlace(qualifiedName(def));
        if (def.kind == ElementKind::Timer) {
            QVERIFY(!place);
            QVERIFY(!def.visible);
            return;
        }
        QVERIFY2(place, "an element the oracle does not know");
        for (const int twips : {def.left, def.top, def.width, def.height}) {
            QCOMPARE(twips % kTwipsPerPixel, 0);
        }
        QCOMPARE(toQRect(def.pixelRect()), oracle::toQRect(place->rect));
        QCOMPARE(def.visible, place->shownAtStart);
    }

    // No place of the oracle is missing from the table, nor listed twice.
    void everyPlaceHasOneElement() {
        for (const oracle::Place& place : oracle::kPlaces) {
            const QString name = oracle::toQString(place.name);
            const auto count = std::count_if(
                elementTable().begin(), elementTable().end(),
                [&name](const ElementDef& def) { return qualifiedName(def) == name; });
            QVERIFY2(count == 1, qPrintable(QStringLiteral("%1 %2 times").arg(name).arg(count)));
        }
    }

    void labelsHaveTheirLooks_data() {
        QTest::addColumn<int>("label");
        for (int i = 0; i < int(oracle::kLabels.size()); ++i) {
            QTest::newRow(oracle::kLabels[std::size_t(i)].name.data()) << i;
        }
    }

    void labelsHaveTheirLooks() {
        QFETCH(int, label);
        const oracle::Label& expected = oracle::kLabels[std::size_t(label)];
        const ElementDef* def = findElement(oracle::toQString(expected.name));
        QVERIFY(def);
        QCOMPARE(def->kind, ElementKind::Label);
        QCOMPARE(toQRect(def->pixelRect()), oracle::toQRect(expected.rect));
        QVERIFY(def->backColor && def->foreColor);
        QCOMPARE(toQColor(*def->backColor), oracle::toQColor(expected.back));
        QCOMPARE(toQColor(*def->foreColor), oracle::toQColor(expected.fore));
        QCOMPARE(def->fontPoints, expected.points);
        QVERIFY(def->alignment == alignmentOf(expected.align));
        QCOMPARE(QString::fromUtf8(def->caption), oracle::toQString(expected.caption));
    }

    void retireButtonIsYellowWithItsCaption() {
        const ElementDef* def = findElement("cmdRetire");
        QVERIFY(def);
        QCOMPARE(def->kind, ElementKind::Button);
        QVERIFY(def->backColor);
        QCOMPARE(toQColor(*def->backColor), oracle::toQColor(oracle::kYellow));
        QCOMPARE(QString::fromUtf8(def->caption), oracle::toQString(oracle::kRetireCaption));
    }

    // The cards start as backs, the store holds face v in imgReverse(v), imgVesk the back.
    void picturesStartWhereTheGameKeepsThem() {
        for (const ElementDef& def : elementTable()) {
            const QString name = QString::fromLatin1(def.name);
            if (name == "imgFace" || name == "imgVesk") {
                QCOMPARE(def.picture, StartPicture::Back);
            } else if (name == "imgReverse") {
                QCOMPARE(def.picture, StartPicture::Face);
            } else {
                QCOMPARE(def.picture, StartPicture::None);
            }
        }
    }

    void timersWaitTheGamesDelays_data() {
        QTest::addColumn<QString>("timer");
        QTest::addColumn<int>("interval");
        QTest::newRow("tmrReverse, a miss") << "tmrReverse" << int(oracle::kFlipBackDelay.count());
        QTest::newRow("tmrErase, a pair") << "tmrErase" << int(oracle::kRemovalDelay.count());
    }

    void timersWaitTheGamesDelays() {
        QFETCH(QString, timer);
        QFETCH(int, interval);
        const ElementDef* def = findElement(timer);
        QVERIFY(def);
        QCOMPARE(def->kind, ElementKind::Timer);
        QCOMPARE(def->interval, interval);
    }

    void ringIsTheOracles() {
        QCOMPARE(std::vector<int>(kRing.begin(), kRing.end()),
                 std::vector<int>(oracle::kRing.begin(), oracle::kRing.end()));
        for (int pos = 0; pos < oracle::kCards; ++pos) {
            QCOMPARE(ringPlace(pos), oracle::ringPlace(pos));
        }
    }

    // The labels ask for the game's gothic by both its names first, then for the proportional
    // gothic that stands in for it before any other family a Linux desktop may have.
    void labelsAskForTheOraclesGothics() {
        QStringList linux;
        for (const FontFamily& family : kLabelFamilies) {
            if (!family.windowsOnly) {
                linux.append(QString::fromUtf8(family.name.data(), qsizetype(family.name.size())));
            }
        }
        QCOMPARE(linux.mid(0, 3), oracle::gothics());
    }

    // The oracle's ring is the one its card places draw: clockwise from the top-left card.
    void oraclesRingIsTheRingAsDrawn() {
        QCOMPARE(ringAsDrawn(), std::vector<int>(oracle::kRing.begin(), oracle::kRing.end()));
    }
};

QTEST_MAIN(ElementTableTest)
#include "element_table_test.moc"
