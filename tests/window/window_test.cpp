// The window under the offscreen platform: its elements against the definition, what the player
// sees, and how clicks, keys and timers drive the game. Clicks go to the window at a point, so
// they are hit-tested as a player's would be.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "window/announcer.h"
#include "window/element_table.h"
#include "window/frm_vesk.h"
#include "window/picture_element.h"

using namespace vesk;

namespace {

// Answers the next message box the game opens: remembers what it showed and presses OK.
class MessageCatcher : public QObject {
  public:
    QString text;
    QString title;
    QString family;  // the font family the box's text resolved to
    QMessageBox::Icon icon = QMessageBox::Information;
    int buttons = 0;
    int seen = 0;
    QString focusBehind;  // the element of the game window that had its focus under the box
    std::function<void()> beforeOk;  // runs while the box is open, before OK is pressed

    MessageCatcher() {
        poll_.setInterval(5);
        connect(&poll_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            ++seen;
            text = box->text();
            title = box->windowTitle();
            family = QFontInfo(box->font()).family();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            if (QWidget* under = box->parentWidget(); under && under->focusWidget()) {
                focusBehind = under->focusWidget()->objectName();
            }
            if (beforeOk) {
                beforeOk();
            }
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start();
    }

  private:
    QTimer poll_;
};

const ElementDef& findDef(const char* name, int index) {
    for (const ElementDef& def : elementTable()) {
        if (qstrcmp(def.name, name) == 0 && def.index == index) {
            return def;
        }
    }
    qFatal("no element %s(%d)", name, index);
}

QRect cardRect(int i) {
    return findDef("imgFace", i).pixelRect();
}

// The proportional Japanese gothics the game's text may be set in.
const QStringList kGothics = {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic"};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FrmVesk> frm;

    // Deals the cards in order (position p holds face value p) and shows the window.
    void open() {
        frm = std::make_unique<FrmVesk>([] { return 0.0f; });
        frm->start();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }

    void clickAt(QPoint p) { QTest::mouseClick(frm->windowHandle(), Qt::LeftButton, {}, p); }

    // Types a short key script at the window, as a keyboard player would: T Tab, S Shift+Tab,
    // R L U D the arrows, space, E Return, N the keypad's Enter.
    void type(const QString& keys) {
        struct Stroke {
            char letter;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static constexpr Stroke kStrokes[] = {
            {'T', Qt::Key_Tab, Qt::NoModifier},      {'S', Qt::Key_Backtab, Qt::ShiftModifier},
            {'R', Qt::Key_Right, Qt::NoModifier},    {'L', Qt::Key_Left, Qt::NoModifier},
            {'U', Qt::Key_Up, Qt::NoModifier},       {'D', Qt::Key_Down, Qt::NoModifier},
            {' ', Qt::Key_Space, Qt::NoModifier},    {'E', Qt::Key_Return, Qt::NoModifier},
            {'N', Qt::Key_Enter, Qt::KeypadModifier}};
        for (QChar c : keys) {
            const auto* stroke = std::find_if(std::begin(kStrokes), std::end(kStrokes),
                                              [c](const Stroke& k) { return k.letter == c; });
            QVERIFY2(stroke != std::end(kStrokes),
                     qPrintable(QStringLiteral("no key '%1'").arg(c)));
            QTest::keyClick(frm->windowHandle(), stroke->key, stroke->modifiers);
        }
    }
    QString focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : QStringLiteral("<none>");
    }
    // Waits out a pending flip-back or removal.
    void settle() { QTRY_COMPARE_WITH_TIMEOUT(frm->state().pending, Pending::None, 3000); }
    QAccessibleInterface* accessible(const QString& name) const {
        return QAccessible::queryAccessibleInterface(element<QWidget>(name));
    }
    void pressAction(int card) {
        QAccessibleInterface* a = accessible(QStringLiteral("imgFace(%1)").arg(card));
        QVERIFY(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    void clickCard(int i) { clickAt(cardRect(i).center()); }

    template <typename T>
    T* element(const QString& name) const {
        return frm->findChild<T*>(name);
    }
    QImage screen() const { return frm->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // What a picture looks like stretched over `size`, as the element paints it.
    static QImage scaled(const QPixmap& picture, QSize size) {
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    const Picture& facePicture(int value) const {
        return element<PictureElement>(QStringLiteral("imgReverse(%1)").arg(value))->picture();
    }
    // The ordinary drawings, as decoded for a screen of 1x.
    QPixmap face(int value) const {
        const Picture& picture = facePicture(value);
        return picture.at(picture.size(), 1.0);
    }
    QPixmap back() const {
        const Picture& picture = element<PictureElement>("imgVesk")->picture();
        return picture.at(picture.size(), 1.0);
    }

  private slots:
    void cleanup() { frm.reset(); }

    void windowIsFixedWithCloseBoxOnly() {
        open();
        QCOMPARE(frm->windowTitle(), QStringLiteral("Vesk"));
        QCOMPARE(frm->size(), QSize(582, 443));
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
        QCOMPARE(frm->size(), QSize(582, 443));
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
        auto row = [](const char* name, int x, int y, int w, int h, bool visible = true) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(x, y, w, h) << visible;
        };
        row("cmdRetire", 424, 376, 97, 41);
        row("imgDown", 200, 216, 185, 193, false);
        row("imgUp", 200, 24, 185, 193, false);
        row("Label3", 104, 400, 297, 25);
        row("Label2", 176, 168, 225, 17);
        row("Label1", 232, 208, 121, 41);
        row("imgFace(0)", 120, 72, 67, 73);
        row("imgFace(1)", 216, 32, 67, 73);
        row("imgFace(2)", 304, 32, 67, 73);
        row("imgFace(3)", 392, 80, 67, 73);
        row("imgFace(4)", 440, 168, 67, 73);
        row("imgFace(5)", 72, 160, 67, 73);
        row("imgFace(6)", 120, 256, 67, 73);
        row("imgFace(7)", 200, 312, 67, 73);
        row("imgFace(8)", 296, 312, 67, 73);
        row("imgFace(9)", 384, 264, 67, 73);
        // The picture store lies below the client area, which ends at 443 pixels.
        row("imgReverse(5)", 56, 456, 68, 73);
        row("imgReverse(6)", 128, 456, 68, 73);
        row("imgReverse(7)", 200, 456, 68, 73);
        row("imgReverse(8)", 272, 456, 68, 73);
        row("imgReverse(9)", 352, 456, 68, 73);
        row("imgReverse(0)", 56, 536, 68, 73);
        row("imgReverse(1)", 128, 536, 68, 73);
        row("imgReverse(2)", 200, 536, 68, 73);
        row("imgReverse(3)", 272, 536, 68, 73);
        row("imgReverse(4)", 352, 536, 68, 73);
        row("imgVesk", 440, 496, 67, 73);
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

    // Points where elements overlap while the reveal is shown: which card, if any, a click picks.
    void revealCoversTheCardsBeneathIt_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("topmost");
        QTest::addColumn<int>("picked");  // -1: no card
        QTest::newRow("card 1 under imgUp") << QPoint(250, 60) << "imgUp" << -1;
        QTest::newRow("card 8 under imgDown") << QPoint(330, 350) << "imgDown" << -1;
        QTest::newRow("overlap row belongs to imgDown") << QPoint(300, 216) << "imgDown" << -1;
        QTest::newRow("left column of card 9") << QPoint(384, 300) << "imgDown" << -1;
        QTest::newRow("rest of card 9") << QPoint(385, 300) << "imgFace(9)" << 9;
        QTest::newRow("counter under the reveal") << QPoint(292, 228) << "imgDown" << -1;
        QTest::newRow("top strip of Label3") << QPoint(250, 405) << "imgDown" << -1;
        QTest::newRow("below the strip") << QPoint(250, 412) << "Label3" << -1;
        QTest::newRow("card 0 stays clickable") << QPoint(150, 100) << "imgFace(0)" << 0;
        QTest::newRow("card 3 stays clickable") << QPoint(420, 110) << "imgFace(3)" << 3;
    }
    void revealCoversTheCardsBeneathIt() {
        QFETCH(QPoint, point);
        QFETCH(QString, topmost);
        QFETCH(int, picked);
        open();
        clickCard(2);
        clickCard(7);  // a match: the reveal is shown for a second
        QCOMPARE(frm->childAt(point)->objectName(), topmost);
        const int turns = frm->state().turns;
        clickAt(point);
        if (picked < 0) {
            QCOMPARE(frm->state().firstTaken, 0);
            QVERIFY(element<QWidget>("imgUp")->isVisible());
        } else {
            // The pick settled the removal first, then opened a turn on the card.
            QCOMPARE(frm->state().firstTaken, -1);
            QCOMPARE(frm->state().firstPos, picked);
            QVERIFY(!element<QWidget>("imgUp")->isVisible());
        }
        QCOMPARE(frm->state().turns, turns);
    }

    void doubleClickIsOnePick() {
        open();
        QTest::mouseDClick(frm->windowHandle(), Qt::LeftButton, {}, cardRect(3).center());
        QCOMPARE(frm->state().firstTaken, -1);
        QCOMPARE(frm->state().turns, 0);
        clickCard(5);
        QCOMPARE(frm->state().turns, 1);
    }

    void clicksOffTheCardsDoNothing() {
        open();
        for (QPoint p : {QPoint(5, 5), QPoint(292, 228), QPoint(250, 175), QPoint(250, 412)}) {
            clickAt(p);
        }
        QCOMPARE(frm->state().firstTaken, 0);
        QCOMPARE(element<QLabel>("Label1")->text(), QString());
    }

    void timersAreOneShotDelaysWithTheirIntervals_data() {
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("timer");
        QTest::addColumn<int>("interval");
        QTest::newRow("miss turns back") << 4 << "tmrReverse" << 500;
        QTest::newRow("pair leaves") << 8 << "tmrErase" << 1000;
    }
    void timersAreOneShotDelaysWithTheirIntervals() {
        QFETCH(int, second);
        QFETCH(QString, timer);
        QFETCH(int, interval);
        open();
        auto* t = element<QTimer>(timer);
        QCOMPARE(t->interval(), interval);
        QCOMPARE(t->timerType(), Qt::PreciseTimer);
        QVERIFY(!t->isActive());
        QSignalSpy ticks(t, &QTimer::timeout);
        clickCard(3);
        QElapsedTimer clock;
        clock.start();
        clickCard(second);
        QVERIFY(t->isActive());
        QVERIFY(ticks.wait(interval + 2000));
        QVERIFY2(clock.elapsed() >= interval - 2, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!t->isActive());
        QTest::qWait(interval + 200);
        QCOMPARE(ticks.count(), 1);
        if (timer == "tmrReverse") {
            QCOMPARE(screen().copy(cardRect(3)), scaled(back(), QSize(67, 73)));
            QCOMPARE(screen().copy(cardRect(4)), scaled(back(), QSize(67, 73)));
        } else {
            QVERIFY(!element<QWidget>("imgFace(3)")->isVisible());
            QVERIFY(!element<QWidget>("imgFace(8)")->isVisible());
            QVERIFY(!element<QWidget>("imgUp")->isVisible());
            QCOMPARE(frm->state().pairsLeft, 4);
            // The place of a removed card is dead.
            clickCard(3);
            QCOMPARE(frm->state().firstTaken, 0);
        }
    }

    void keyOnTheFocusedButtonRetires_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    void keyOnTheFocusedButtonRetires() {
        QFETCH(int, key);
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        MessageCatcher box;
        QTest::keyClick(frm->windowHandle(), Qt::Key(key));
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(box.seen, 1);
        QCOMPARE(box.text, QStringLiteral("だめねぇ..."));
        QCOMPARE(box.title, QStringLiteral("Vesk"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, 1);
        QVERIFY2(kGothics.contains(box.family), qPrintable(box.family));
        QVERIFY(frm->hasEnded());
    }

    // The retire message stops a pending removal: nothing fires behind the box or after it.
    void retireDuringARemovalEndsAtOnce() {
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        clickCard(0);
        clickCard(5);
        MessageCatcher box;
        QTest::mouseClick(element<QPushButton>("cmdRetire"), Qt::LeftButton);
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(!element<QTimer>("tmrErase")->isActive());
        QTest::qWait(1200);
        QCOMPARE(box.seen, 1);
        QCOMPARE(frm->state().pairsLeft, 5);
    }

    void closingDuringADelayEndsSilently() {
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        clickCard(1);
        clickCard(6);
        MessageCatcher box;
        frm->close();
        QVERIFY(frm->hasEnded());
        QTest::qWait(1300);
        QCOMPARE(box.seen, 0);
        QCOMPARE(ended.count(), 0);
        QCOMPARE(frm->state().pairsLeft, 5);
    }

    // A screen reader follows the board through the elements' accessible names.
    void accessibleNamesFollowTheBoard() {
        open();
        auto said = [this](const QString& name) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(element<QWidget>(name));
            return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
        };
        QCOMPARE(said("imgFace(0)"), QStringLiteral("カード1 裏向き"));
        QCOMPARE(said("cmdRetire"), QStringLiteral("リタイヤ"));
        QCOMPARE(said("Label2"), QStringLiteral("めくった回数が少ないといいね。"));
        clickCard(3);
        QCOMPARE(said("imgFace(3)"), QStringLiteral("カード4 表「転結」"));
        clickCard(8);
        QCOMPARE(said("imgFace(8)"), QStringLiteral("カード9 表「起承」"));
        QCOMPARE(said("imgUp"), QStringLiteral("見つけたペア「起承」"));
        QCOMPARE(said("imgDown"), QStringLiteral("見つけたペア「転結」"));
        QCOMPARE(said("Label1"), QStringLiteral("めくった回数 1"));
        QCOMPARE(said("Label3"), QStringLiteral("ひとこと がんばってー。"));
        clickCard(0);  // settles the removal, then picks card 1
        QCOMPARE(said("imgFace(3)"), QStringLiteral("カード4 取り除かれた"));
        QCOMPARE(said("imgFace(0)"), QStringLiteral("カード1 表「一会」"));
        clickCard(1);  // a miss
        clickCard(2);  // settles the flip-back
        QCOMPARE(said("imgFace(1)"), QStringLiteral("カード2 裏向き"));
    }

    // A whole game, found pair after pair, waiting out each removal; then the congratulation.
    void wholeGameEndsWithTheCongratulation() {
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        MessageCatcher box;
        clickCard(4);
        clickCard(0);  // a miss first
        QTRY_COMPARE_WITH_TIMEOUT(frm->state().pending, Pending::None, 2000);
        for (int v = 0; v < 5; ++v) {
            clickCard(v + 5);
            clickCard(v);
            QCOMPARE(frm->state().turns, v + 2);
            QTRY_VERIFY_WITH_TIMEOUT(
                !element<QWidget>(QStringLiteral("imgFace(%1)").arg(v))->isVisible(), 3000);
        }
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(box.seen, 1);
        QCOMPARE(box.text, QStringLiteral("おつかれさま"));
        QCOMPARE(element<QLabel>("Label1")->text(), QStringLiteral("6"));
        QCOMPARE(element<QLabel>("Label3")->text(), QStringLiteral("パーフェクトペース！？"));
    }

    // The box is modal to the mouse, but the retire button's accessible press action still
    // reaches the button behind it: a second, contradicting box must not open behind the first.
    void retirePressedBehindTheCongratulationDoesNothing() {
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        MessageCatcher box;
        QString behind;  // the text of a box that opened over the congratulation, if any
        box.beforeOk = [this, &behind] {
            QWidget* first = QApplication::activeModalWidget();
            // The press is animated: its click comes about 100 ms later. A box it opened would
            // hold this test in its own loop; this answers it, and remembers it.
            QTimer::singleShot(250, this, [first, &behind] {
                auto* other = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (other && other != first) {
                    behind = other->text();
                    other->button(QMessageBox::Ok)->click();
                }
            });
            QAccessibleInterface* retire =
                QAccessible::queryAccessibleInterface(element<QPushButton>("cmdRetire"));
            retire->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTest::qWait(400);
        };
        for (int v = 0; v < 5; ++v) {
            clickCard(v + 5);
            clickCard(v);
            QTRY_VERIFY_WITH_TIMEOUT(
                !element<QWidget>(QStringLiteral("imgFace(%1)").arg(v))->isVisible(), 3000);
        }
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(behind, QString());
        QCOMPARE(box.seen, 1);
        QCOMPARE(box.text, QStringLiteral("おつかれさま"));
    }

    // The keyboard around the board; the deal is in order, so card i+1 is imgFace(i).
    void keysMoveTheFocusAndPick_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("picked");  // the open turn's card, -1: none picked
        QTest::newRow("start: the button") << ""
                                           << "cmdRetire" << -1;
        QTest::newRow("Tab once then space picks card 1") << "T "
                                                          << "imgFace(0)" << 0;
        QTest::newRow("Tab four times then Return picks card 4") << "TTTTE"
                                                                 << "imgFace(3)" << 3;
        QTest::newRow("keypad Enter picks") << "TTN"
                                            << "imgFace(1)" << 1;
        QTest::newRow("Tab past card 10 reaches the button") << "TTTTTTTTTTT"
                                                             << "cmdRetire" << -1;
        QTest::newRow("Tab from the button goes round to card 1") << "TTTTTTTTTTTT"
                                                                  << "imgFace(0)" << -1;
        QTest::newRow("Shift+Tab from the button to card 10") << "S "
                                                              << "imgFace(9)" << 9;
        QTest::newRow("Shift+Tab from card 1 to the button") << "TS"
                                                             << "cmdRetire" << -1;
        QTest::newRow("Right and Down go round") << "TRD"
                                                 << "imgFace(2)" << -1;
        QTest::newRow("Left and Up go back") << "TTTTLU"
                                             << "imgFace(1)" << -1;
        QTest::newRow("Right from card 10 to card 1") << "SR "
                                                      << "imgFace(0)" << 0;
        QTest::newRow("Left from card 1 to card 10") << "TL "
                                                     << "imgFace(9)" << 9;
        // The button keeps Qt's own arrows, which step along the Tab order as the cards' do.
        QTest::newRow("Right from the button to card 1") << "R"
                                                         << "imgFace(0)" << -1;
        QTest::newRow("Down from the button to card 1") << "D"
                                                        << "imgFace(0)" << -1;
        QTest::newRow("Left from the button to card 10") << "L"
                                                         << "imgFace(9)" << -1;
        QTest::newRow("Up from the button to card 10") << "U"
                                                       << "imgFace(9)" << -1;
    }
    void keysMoveTheFocusAndPick() {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(int, picked);
        open();
        type(keys);
        QCOMPARE(focused(), focus);
        QCOMPARE(frm->state().firstTaken, picked < 0 ? 0 : -1);
        if (picked >= 0) {
            QCOMPARE(frm->state().firstPos, picked);
        }
        QVERIFY(!frm->hasEnded());
    }

    // Two picks by keys close a turn exactly as two clicks do.
    void keysPlayATurn() {
        open();
        type("TTT ");    // card 3: face value 2
        type("TTTTT ");  // card 8: face value 7, its partner
        QCOMPARE(frm->state().turns, 1);
        QCOMPARE(frm->state().pending, Pending::Removal);
        QVERIFY(element<QWidget>("imgUp")->isVisible());
        QCOMPARE(focused(), QStringLiteral("imgFace(7)"));
    }

    // Removed cards leave the order: Tab, Shift+Tab and the arrows pass over them.
    void removedCardsAreSkipped_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");
        QTest::newRow("Tab skips card 1") << "T"
                                          << "imgFace(1)";
        QTest::newRow("Right skips card 6") << "TTTTR"
                                            << "imgFace(6)";
        QTest::newRow("Left skips card 6") << "SLLLL"
                                           << "imgFace(4)";
        QTest::newRow("Left from card 2 wraps past card 1") << "TL"
                                                            << "imgFace(9)";
        QTest::newRow("Shift+Tab skips card 1") << "SSSSSSSSS"
                                                << "cmdRetire";
    }
    void removedCardsAreSkipped() {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        open();
        clickCard(0);
        clickCard(5);
        settle();
        QVERIFY(!element<QWidget>("imgFace(0)")->isVisible());
        type(keys);
        QCOMPARE(focused(), focus);
    }

    // The focused card leaves with its pair: the focus goes on to the next card on the board,
    // whether the pair leaves on its timer or because a pick settled it early.
    void focusMovesOnFromARemovedCard_data() {
        QTest::addColumn<bool>("waitForTheTimer");
        QTest::newRow("removal on the timer") << true;
        QTest::newRow("removal settled by the next pick") << false;
    }
    void focusMovesOnFromARemovedCard() {
        QFETCH(bool, waitForTheTimer);
        open();
        clickCard(7);  // card 8: face value 7
        type("TTT ");  // card 3: value 2, its partner; the focus is on it
        QCOMPARE(frm->state().pending, Pending::Removal);
        if (waitForTheTimer) {
            settle();
        } else {
            clickCard(0);
            QCOMPARE(frm->state().firstPos, 0);
        }
        QVERIFY(!element<QWidget>("imgFace(2)")->isVisible());
        QCOMPARE(focused(), QStringLiteral("imgFace(3)"));
        // The frame went with it: card 4 draws it, nothing else does.
        QVERIFY(screen().copy(cardRect(3)) != scaled(back(), QSize(67, 73)));
        QCOMPARE(screen().copy(cardRect(4)), scaled(back(), QSize(67, 73)));
    }

    // The last pair is picked from the keyboard: the focus is on the button before the box opens.
    void focusAfterTheLastPairOfAFocusedCard() {
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        MessageCatcher box;
        for (int v = 0; v < 4; ++v) {
            clickCard(v);
            clickCard(v + 5);
            settle();
        }
        type("T");  // card 5, value 4: the first card left
        QCOMPARE(focused(), QStringLiteral("imgFace(4)"));
        type(" R ");  // card 10, value 9: the last pair
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(box.seen, 1);
        QCOMPARE(box.text, QStringLiteral("おつかれさま"));
        QCOMPARE(box.focusBehind, QStringLiteral("cmdRetire"));
    }

    // Holding space or Enter down on a card picks it once; the repeats pick nothing more.
    void keyAutoRepeatPicksOnce_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("return") << int(Qt::Key_Return);
    }
    void keyAutoRepeatPicksOnce() {
        QFETCH(int, key);
        open();
        type("T");
        QWidget* card = QApplication::focusWidget();
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        for (bool repeat : {false, true, true, true}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
            QApplication::sendEvent(card, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(card, &release);
        QCOMPARE(frm->state().firstTaken, -1);
        QCOMPARE(frm->state().firstPos, 0);
        QCOMPARE(frm->state().turns, 0);
        // Held on a second card, the repeats do not pick it twice either (a pick of the open
        // card would not count, but one of a third card would).
        type("R");
        QWidget* second = QApplication::focusWidget();
        for (bool repeat : {false, true, true}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
            QApplication::sendEvent(second, &press);
        }
        QCOMPARE(frm->state().turns, 1);
        QCOMPARE(frm->state().pending, Pending::FlipBack);
        QCOMPARE(frm->state().firstTaken, 0);
    }

    // A mouse player never moves the focus: it stays on the button through picks, no card draws
    // a frame, and space still retires.
    void mousePicksLeaveTheFocusOnTheButton() {
        open();
        QSignalSpy ended(frm.get(), &FrmVesk::programEnded);
        clickCard(3);
        clickCard(4);
        QCOMPARE(focused(), QStringLiteral("cmdRetire"));
        QCOMPARE(screen().copy(cardRect(3)), scaled(face(3), QSize(67, 73)));
        QCOMPARE(screen().copy(cardRect(4)), scaled(face(4), QSize(67, 73)));
        settle();
        clickCard(2);
        clickCard(7);
        settle();
        QCOMPARE(focused(), QStringLiteral("cmdRetire"));
        MessageCatcher box;
        QTest::keyClick(frm->windowHandle(), Qt::Key_Space);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(box.text, QStringLiteral("だめねぇ..."));
    }

    // The frame shows only on the card that has the focus, and only while it has it.
    void focusFrameOnlyWhileFocused() {
        open();
        const QImage backOnCard = scaled(back(), QSize(67, 73));
        type("TT");
        const QImage framed = screen().copy(cardRect(1));
        QVERIFY(framed != backOnCard);
        // Over the picture's edge only: the middle of the card is untouched.
        QCOMPARE(framed.copy(8, 8, 51, 57), backOnCard.copy(8, 8, 51, 57));
        QCOMPARE(framed.pixelColor(0, 0), QColor(0, 0, 0));
        QCOMPARE(framed.pixelColor(3, 3), QColor(255, 255, 255));
        QCOMPARE(screen().copy(cardRect(0)), backOnCard);
        type("S");
        QCOMPARE(screen().copy(cardRect(1)), backOnCard);
        QCOMPARE(screen().copy(cardRect(0)) != backOnCard, true);
        type("S");
        QCOMPARE(screen().copy(cardRect(0)), backOnCard);
    }

    // The accessible press action picks a card as a click does, during a delay too; a removed
    // card is not picked.
    void pressActionPicksLikeAClick() {
        open();
        QAccessibleInterface* card = accessible("imgFace(3)");
        QCOMPARE(card->role(), QAccessible::Button);
        QVERIFY(card->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        QVERIFY(card->state().focusable);
        pressAction(3);
        QCOMPARE(frm->state().firstPos, 3);
        pressAction(4);  // a miss
        QCOMPARE(frm->state().pending, Pending::FlipBack);
        pressAction(2);  // during the delay: the miss turns back first, then card 3 turns up
        QCOMPARE(frm->state().pending, Pending::None);
        QCOMPARE(frm->state().firstPos, 2);
        QCOMPARE(screen().copy(cardRect(3)), scaled(back(), QSize(67, 73)));
        pressAction(7);  // a pair: cards 3 and 8 leave
        settle();
        QVERIFY(accessible("imgFace(2)")->state().invisible);
        pressAction(2);
        QCOMPARE(frm->state().firstTaken, 0);
        QCOMPARE(frm->state().turns, 2);
        // The focus was never moved by any of it.
        QCOMPARE(focused(), QStringLiteral("cmdRetire"));
    }

    // What lies below the window is neither visible nor showing; the cards and labels are.
    void storeIsNotVisibleToAccessibility() {
        open();
        for (int v = 0; v < kCardCount; ++v) {
            QVERIFY(accessible(QStringLiteral("imgReverse(%1)").arg(v))->state().invisible);
            QVERIFY(!accessible(QStringLiteral("imgFace(%1)").arg(v))->state().invisible);
        }
        QVERIFY(accessible("imgVesk")->state().invisible);
        QVERIFY(accessible("imgUp")->state().invisible);  // hidden until a pair is found
        QVERIFY(!accessible("Label1")->state().invisible);
    }

    // The counter and the comment can be read as text.
    void labelsReadAsText() {
        open();
        clickCard(1);
        clickCard(2);
        for (const char* name : {"Label1", "Label3"}) {
            QAccessibleTextInterface* text = accessible(name)->textInterface();
            QVERIFY2(text, name);
            const QString caption = element<QLabel>(name)->text();
            QCOMPARE(text->characterCount(), caption.size());
            QCOMPARE(text->text(0, text->characterCount()), caption);
        }
        QCOMPARE(accessible("Label1")->textInterface()->text(0, 1), QStringLiteral("1"));
    }

    // What a screen reader is handed after each event: the face of each pick, the outcome of a
    // turn with the counter and comment, and the removal; nothing at the end. The flip-back of
    // a miss is left unsaid: it would cut off the miss's own announcement half a second in.
    void announcementsTellTheBoard() {
        open();
        auto* announcer = frm->findChild<Announcer*>();
        QVERIFY(announcer);
        QCOMPARE(accessible("announcer")->role(), QAccessible::Notification);
        QSignalSpy said(announcer, &Announcer::announced);
        clickCard(2);
        QCOMPARE(announcer->lastAnnouncement(), QStringLiteral("カード3「知新」"));
        clickCard(6);
        QCOMPARE(announcer->lastAnnouncement(),
                 QStringLiteral(
                     "カード7「花鳥」、はずれ「知新」「花鳥」、めくった回数 1、がんばってー。"));
        settle();
        QCOMPARE(said.count(), 2);
        clickCard(7);
        clickCard(2);
        QCOMPARE(
            announcer->lastAnnouncement(),
            QStringLiteral("カード3「知新」、ペア「温故知新」、めくった回数 2、がんばってー。"));
        settle();
        QCOMPARE(announcer->lastAnnouncement(),
                 QStringLiteral("ペア「温故知新」 カード8とカード3 取り除かれた、めくった回数 2"));
        QCOMPARE(said.count(), 5);
        // A pick during the removal settles it: both are said, the removal first.
        clickCard(0);
        clickCard(5);
        clickCard(3);
        QCOMPARE(announcer->lastAnnouncement(),
                 QStringLiteral("ペア「一期一会」 カード1とカード6 取り除かれた、めくった回数 3、"
                                "カード4「転結」"));
        clickCard(8);
        settle();
        QCOMPARE(said.count(), 10);
        // The last pairs: the final removal is not announced behind the box.
        MessageCatcher box;
        for (int v : {1, 4}) {
            clickCard(v);
            clickCard(v + 5);
            settle();
        }
        QTRY_COMPARE(box.seen, 1);
        QCOMPARE(said.count(), 10 + 2 * 3 - 1);
        QCOMPARE(announcer->lastAnnouncement(),
                 QStringLiteral(
                     "カード10「以心」、ペア「以心伝心」、めくった回数 6、パーフェクトペース！？"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
