// Play by mouse and timers: what a click reaches while the reveal covers the board, double-clicks,
// the two delays, and the three ends (retiring, closing the window, the last pair).
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "window_fixture.h"

using namespace vesk;
using namespace vesk::testing;

class PlayTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void cleanup() { frm.reset(); }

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
        QTest::newRow("miss turns back")
            << 4 << "tmrReverse" << int(oracle::kFlipBackDelay.count());
        QTest::newRow("pair leaves") << 8 << "tmrErase" << int(oracle::kRemovalDelay.count());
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
            QCOMPARE(screen().copy(cardRect(3)), scaled(back(), cardSize()));
            QCOMPARE(screen().copy(cardRect(4)), scaled(back(), cardSize()));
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
        QCOMPARE(box.title, oracle::toQString(oracle::kTitle));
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
};

QTEST_MAIN(PlayTest)
#include "play_test.moc"
