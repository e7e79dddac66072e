// What the window looks like: its frame and elements against the oracle, the labels'
// colours and fonts, the start screen, and the pictures a pick and a found pair show.
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <algorithm>

#include "window_fixture.h"

using namespace vesk;
using namespace vesk::testing;

class LooksTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void cleanup() { frm.reset(); }

    void windowIsFixedWithCloseBoxOnly() {
        open();
        QCOMPARE(frm->windowTitle(), oracle::toQString(oracle::kTitle));
        QCOMPARE(frm->size(), QSize(oracle::kClientWidth, oracle::kClientHeight));
        QCOMPARE(frm->minimumSize(), frm->maximumSize());
        const Qt::WindowFlags flags = frm->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!frm->windowIcon().isNull());
        QCOMPARE(frm->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(screen().pixelColor(5, 5), oracle::toQColor(oracle::kPink));
        // A title bar drawn by the toolkit may offer maximise whatever the flags say (Qt's own
        // under Wayland): the window turns it back and keeps its size.
        frm->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!(frm->windowState() & Qt::WindowMaximized));
        QCOMPARE(frm->size(), QSize(oracle::kClientWidth, oracle::kClientHeight));
        // The icon's sizes, each also at twice the size for a screen of scale 2, and no larger
        // for a larger request.
        QList<QSize> sizes;
        for (const int side : oracle::kIconSizes) {
            sizes << QSize(side, side);
        }
        QList<QSize> offered = frm->windowIcon().availableSizes();
        std::sort(offered.begin(), offered.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(offered, sizes);
        const int largest = oracle::kIconSizes.back();
        QCOMPARE(frm->windowIcon().pixmap(largest, largest).size(), QSize(largest, largest));
        QCOMPARE(frm->windowIcon().pixmap(16, 16).size(), QSize(16, 16));
        QCOMPARE(frm->windowIcon().pixmap(20, 20).size(), QSize(20, 20));
        QCOMPARE(frm->windowIcon().pixmap(QSize(2 * largest, 2 * largest), 1.0).size(),
                 QSize(2 * largest, 2 * largest));
        QCOMPARE(frm->windowIcon().pixmap(QSize(4 * largest, 4 * largest), 1.0).size(),
                 QSize(2 * largest, 2 * largest));
    }

    void elementsStandWhereTheOraclePutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("visible");
        auto row = [](const QString& name, QRect rect, bool visible = true) {
            QTest::newRow(qPrintable(name)) << name << rect << visible;
        };
        // The picture store among them lies below the client area, never seen.
        for (const oracle::Place& place : oracle::kPlaces) {
            row(oracle::toQString(place.name), oracle::toQRect(place.rect), place.shownAtStart);
        }
    }

    void elementsStandWhereTheOraclePutsThem() {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(bool, visible);
        open();
        QWidget* w = element<QWidget>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->geometry(), rect);
        QCOMPARE(w->isVisibleTo(frm.get()), visible);
        // The retire button takes the focus any way; the cards from the keyboard only (Tab),
        // never from a click; nothing else takes it.
        const Qt::FocusPolicy policy = name == "cmdRetire"          ? Qt::StrongFocus
                                       : name.startsWith("imgFace") ? Qt::TabFocus
                                                                    : Qt::NoFocus;
        QCOMPARE(w->focusPolicy(), policy);
    }

    void labelsHaveTheirColoursFontsAndTexts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("fore");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<QString>("caption");
        for (const oracle::Label& l : oracle::kLabels) {
            const QString name = oracle::toQString(l.name);
            QTest::newRow(qPrintable(name))
                << name << oracle::toQColor(l.back) << oracle::toQColor(l.fore) << l.points
                << oracle::toQString(l.caption);
        }
    }

    void labelsHaveTheirColoursFontsAndTexts() {
        QFETCH(QString, name);
        QFETCH(QColor, back);
        QFETCH(QColor, fore);
        QFETCH(qreal, points);
        QFETCH(QString, caption);
        open();
        auto* label = element<QLabel>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), caption);
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::Window), back);
        QCOMPARE(label->palette().color(QPalette::WindowText), fore);
        QCOMPARE(label->font().pointSizeF(), points);
        QVERIFY(!label->wordWrap());
        const QFontInfo resolved(label->font());
        QVERIFY2(kGothics.contains(resolved.family()), qPrintable(resolved.family()));
        QVERIFY(!resolved.fixedPitch());
        QVERIFY(!resolved.italic());
        QCOMPARE(resolved.weight(), int(QFont::Normal));
        // The painted label is opaque: its corner shows its own colour, not the window's.
        QCOMPARE(screen().pixelColor(label->geometry().bottomRight() - QPoint(1, 1)), back);
    }

    // The button's Japanese caption is set in the labels' proportional gothic, at the size of
    // the usual interface font, not in a Latin font with borrowed fixed-pitch katakana.
    void retireCaptionIsInTheLabelsGothic() {
        open();
        const QFont font = element<QPushButton>("cmdRetire")->font();
        const QFontInfo resolved(font);
        QVERIFY2(kGothics.contains(resolved.family()), qPrintable(resolved.family()));
        QVERIFY(!resolved.fixedPitch());
        QCOMPARE(font.pointSizeF(), QApplication::font().pointSizeF());
    }

    void retireButtonIsYellowAndHasTheFocus() {
        open();
        auto* button = element<QPushButton>("cmdRetire");
        QCOMPARE(button->text(), oracle::toQString(oracle::kRetireCaption));
        QCOMPARE(QApplication::focusWidget(), button);
        // The face away from its border and caption is plain yellow, not a style's gradient.
        for (const QPoint at : {QPoint(8, 4), QPoint(48, 6), QPoint(88, 8), QPoint(8, 34)}) {
            const QColor c = screen().pixelColor(button->geometry().topLeft() + at);
            QVERIFY2(c == oracle::toQColor(oracle::kYellow), qPrintable(c.name()));
        }
    }

    // At start: ten card backs and no face anywhere; the counter and comment empty.
    void startScreenShowsTenBacks() {
        open();
        const QImage shot = screen();
        const QImage expected = scaled(back(), cardRect(0).size());
        for (int i = 0; i < kCardCount; ++i) {
            QCOMPARE(shot.copy(cardRect(i)), expected);
        }
        QVERIFY(!element<QWidget>("imgUp")->isVisible());
        QVERIFY(!element<QWidget>("imgDown")->isVisible());
        // The centre box and the bottom line are plain light blue and light green.
        const QRect counter = oracle::toQRect(oracle::kCounter.rect);
        const QRect comment = oracle::toQRect(oracle::kComment.rect);
        QCOMPARE(shot.pixelColor(counter.center()), oracle::toQColor(oracle::kCounter.back));
        QCOMPARE(shot.pixelColor(comment.center()), oracle::toQColor(oracle::kComment.back));
        // The instruction is written in blue.
        const QRect instruction = oracle::toQRect(oracle::kInstruction.rect);
        bool blue = false;
        for (int x = instruction.left(); x <= instruction.right() && !blue; ++x) {
            for (int y = instruction.top(); y <= instruction.bottom() && !blue; ++y) {
                const QColor c = shot.pixelColor(x, y);
                blue = c.blue() > 200 && c.red() < 80 && c.green() < 80;
            }
        }
        QVERIFY(blue);
    }

    // A face is decoded once: the card shows the store's own picture, the same one each time
    // the card comes up again, and its ordinary drawing is read only the first time.
    void facesAreDecodedOnce() {
        open();
        const qint64 decoded = face(3).cacheKey();
        QVERIFY(decoded != 0);
        QCOMPARE(face(3).cacheKey(), decoded);
        const qint64 store = facePicture(3).key();
        auto* card = element<PictureElement>("imgFace(3)");
        clickCard(3);
        QCOMPARE(card->picture().key(), store);
        clickCard(4);  // a miss: card 3 turns back
        QTRY_COMPARE_WITH_TIMEOUT(frm->state().pending, Pending::None, 2000);
        QCOMPARE(card->picture().key(), element<PictureElement>("imgVesk")->picture().key());
        clickCard(3);
        QCOMPARE(card->picture().key(), store);
        QCOMPARE(face(3).cacheKey(), decoded);
    }

    void pickShowsTheFaceScaledToTheCard() {
        open();
        clickCard(3);
        QCOMPARE(screen().copy(cardRect(3)), scaled(face(3), cardRect(3).size()));
        QCOMPARE(screen().copy(cardRect(4)), scaled(back(), cardRect(4).size()));
        QCOMPARE(frm->state().firstTaken, -1);
    }

    // Whichever half is picked first, the reveal shows the first two characters on top.
    void matchRevealsUpperOverLower_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("upper first") << 7 << 2;
        QTest::newRow("lower first") << 2 << 7;
    }

    void matchRevealsUpperOverLower() {
        QFETCH(int, first);
        QFETCH(int, second);
        open();
        clickCard(first);
        clickCard(second);
        const QImage shot = screen();
        const QRect upper = oracle::toQRect(oracle::kRevealUp);
        const QRect lower = oracle::toQRect(oracle::kRevealDown);
        const QImage up = scaled(face(7), upper.size());
        const QImage down = scaled(face(2), lower.size());
        // imgDown lies over the last row of imgUp.
        const QRect upperShown = upper.adjusted(0, 0, 0, -1);
        QCOMPARE(shot.copy(upperShown), up.copy(upperShown.translated(-upper.topLeft())));
        QCOMPARE(shot.copy(lower), down);
        QCOMPARE(element<QLabel>("Label1")->text(), QStringLiteral("1"));
        QCOMPARE(element<QLabel>("Label3")->text(), QStringLiteral("がんばってー。"));
    }
};

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
