// What the window looks like: its frame and elements against the definition, the labels'
// colours and fonts, the start screen, and the pictures a pick and a found pair show.
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include "window_fixture.h"

using namespace vesk;
using namespace vesk::testing;

class LooksTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void cleanup() { frm.reset(); }

    void windowIsFixedWithCloseBoxOnly() {
        open();
        QCOMPARE(frm->windowTitle(), QStringLiteral("Vesk"));
        QCOMPARE(frm->size(), QSize(layout::kClientWidth, layout::kClientHeight));
        QCOMPARE(frm->minimumSize(), frm->maximumSize());
        const Qt::WindowFlags flags = frm->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!frm->windowIcon().isNull());
        QCOMPARE(frm->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
        QCOMPARE(screen().pixelColor(5, 5), QColor(255, 192, 192));
        // A title bar drawn by the toolkit may offer maximise whatever the flags say (Qt's own
        // under Wayland): the window turns it back and keeps its size.
        frm->setWindowState(Qt::WindowMaximized);
        QTRY_VERIFY(!(frm->windowState() & Qt::WindowMaximized));
        QCOMPARE(frm->size(), QSize(layout::kClientWidth, layout::kClientHeight));
        // All the icon's sizes, the largest for a large request.
        QCOMPARE(frm->windowIcon().availableSizes().size(), 7);
        QCOMPARE(frm->windowIcon().pixmap(256, 256).size(), QSize(256, 256));
        QCOMPARE(frm->windowIcon().pixmap(16, 16).size(), QSize(16, 16));
        QCOMPARE(frm->windowIcon().pixmap(20, 20).size(), QSize(20, 20));
        QCOMPARE(frm->windowIcon().pixmap(QSize(512, 512), 1.0).size(), QSize(256, 256));
    }

    void elementsStandWhereTheDefinitionPutsThem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("visible");
        auto row = [](const QString& name, QRect rect, bool visible = true) {
            QTest::newRow(qPrintable(name)) << name << rect << visible;
        };
        row("cmdRetire", rectOf(layout::kRetire));
        row("imgDown", rectOf(layout::kRevealDown), false);
        row("imgUp", rectOf(layout::kRevealUp), false);
        row("Label3", rectOf(layout::kLabel3));
        row("Label2", rectOf(layout::kLabel2));
        row("Label1", rectOf(layout::kLabel1));
        for (int i = 0; i < layout::kCards; ++i) {
            row(QStringLiteral("imgFace(%1)").arg(i), cardRect(i));
        }
        // The picture store lies below the client area, which ends at 443 pixels. Nothing aims
        // at it, so the layout leaves it out; its places are this test's own.
        row("imgReverse(5)", {56, 456, 68, 73});
        row("imgReverse(6)", {128, 456, 68, 73});
        row("imgReverse(7)", {200, 456, 68, 73});
        row("imgReverse(8)", {272, 456, 68, 73});
        row("imgReverse(9)", {352, 456, 68, 73});
        row("imgReverse(0)", {56, 536, 68, 73});
        row("imgReverse(1)", {128, 536, 68, 73});
        row("imgReverse(2)", {200, 536, 68, 73});
        row("imgReverse(3)", {272, 536, 68, 73});
        row("imgReverse(4)", {352, 536, 68, 73});
        row("imgVesk", {440, 496, 67, 73});
    }

    void elementsStandWhereTheDefinitionPutsThem() {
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
        QTest::newRow("Label1 counter")
            << "Label1" << QColor(192, 192, 255) << QColor(255, 0, 0) << 27.75 << QString();
        QTest::newRow("Label2 instruction")
            << "Label2" << QColor(255, 192, 192) << QColor(0, 0, 255) << 12.0
            << QStringLiteral("めくった回数が少ないといいね。");
        QTest::newRow("Label3 comment")
            << "Label3" << QColor(192, 255, 192) << QColor(255, 128, 0) << 14.25 << QString();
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
        QCOMPARE(button->text(), QStringLiteral("リタイヤ"));
        QCOMPARE(QApplication::focusWidget(), button);
        // The face away from its border and caption is plain yellow, not a style's gradient.
        for (const QPoint at : {QPoint(8, 4), QPoint(48, 6), QPoint(88, 8), QPoint(8, 34)}) {
            const QColor c = screen().pixelColor(button->geometry().topLeft() + at);
            QVERIFY2(c == QColor(255, 255, 0), qPrintable(c.name()));
        }
    }

    // At start: ten card backs and no face anywhere; the counter and comment empty.
    void startScreenShowsTenBacks() {
        open();
        const QImage shot = screen();
        const QImage expected = scaled(back(), QSize(67, 73));
        for (int i = 0; i < kCardCount; ++i) {
            QCOMPARE(shot.copy(cardRect(i)), expected);
        }
        QVERIFY(!element<QWidget>("imgUp")->isVisible());
        QVERIFY(!element<QWidget>("imgDown")->isVisible());
        // The centre box and the bottom line are plain light blue and light green.
        QCOMPARE(shot.pixelColor(292, 228), QColor(192, 192, 255));
        QCOMPARE(shot.pixelColor(250, 412), QColor(192, 255, 192));
        // The instruction is written in blue.
        bool blue = false;
        for (int x = 176; x < 401 && !blue; ++x) {
            for (int y = 168; y < 185 && !blue; ++y) {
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
        QCOMPARE(screen().copy(cardRect(3)), scaled(face(3), QSize(67, 73)));
        QCOMPARE(screen().copy(cardRect(4)), scaled(back(), QSize(67, 73)));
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
        const QImage up = scaled(face(7), QSize(185, 193));
        const QImage down = scaled(face(2), QSize(185, 193));
        // imgDown lies over the last row of imgUp.
        QCOMPARE(shot.copy(200, 24, 185, 192), up.copy(0, 0, 185, 192));
        QCOMPARE(shot.copy(200, 216, 185, 193), down);
        QCOMPARE(element<QLabel>("Label1")->text(), QStringLiteral("1"));
        QCOMPARE(element<QLabel>("Label3")->text(), QStringLiteral("がんばってー。"));
    }
};

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
