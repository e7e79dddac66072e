// The keyboard around the board: Tab, Shift+Tab and the arrows round the ring of cards, picks by
// space and Enter, the focus handed on from a removed card, and the focus frame.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include "window_fixture.h"

using namespace vesk;
using namespace vesk::testing;

class KeyboardTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void cleanup() { frm.reset(); }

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
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
