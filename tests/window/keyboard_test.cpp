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

    // The keyboard around the board. The cards are counted round the ring as drawn, clockwise
    // from the top-left card: cards 1 to 5 are imgFace(0) to imgFace(4) along the top and down to
    // the right end, cards 6 to 10 are imgFace(9) to imgFace(5) back along the bottom and up the
    // left side. The deal is in order, so imgFace(i) holds face value i.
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
                                                              << "imgFace(5)" << 5;
        QTest::newRow("Shift+Tab from card 1 to the button") << "TS"
                                                             << "cmdRetire" << -1;
        QTest::newRow("Right and Down go round") << "TRD"
                                                 << "imgFace(2)" << -1;
        QTest::newRow("Left and Up go back") << "TTTTLU"
                                             << "imgFace(1)" << -1;
        QTest::newRow("Right from card 10 to card 1") << "SR "
                                                      << "imgFace(0)" << 0;
        QTest::newRow("Left from card 1 to card 10") << "TL "
                                                     << "imgFace(5)" << 5;
        QTest::newRow("Right from the right end goes on down the right side") << "TTTTTR"
                                                                              << "imgFace(9)" << -1;
        QTest::newRow("Right along the bottom goes leftwards") << "TTTTTRR"
                                                               << "imgFace(8)" << -1;
        QTest::newRow("Tab from card 5 to card 6 below it") << "TTTTTT"
                                                            << "imgFace(9)" << -1;
        QTest::newRow("Left from card 1 to card 10 just below it, not across the board")
            << "TL"
            << "imgFace(5)" << -1;
        // The button keeps Qt's own arrows, which step along the Tab order as the cards' do.
        QTest::newRow("Right from the button to card 1") << "R"
                                                         << "imgFace(0)" << -1;
        QTest::newRow("Down from the button to card 1") << "D"
                                                        << "imgFace(0)" << -1;
        QTest::newRow("Left from the button to card 10") << "L"
                                                         << "imgFace(5)" << -1;
        QTest::newRow("Up from the button to card 10") << "U"
                                                       << "imgFace(5)" << -1;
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
        QTest::newRow("Shift+Tab skips card 10") << "S"
                                                 << "imgFace(6)";
        QTest::newRow("Right skips cards 10 and 1") << "SR"
                                                    << "imgFace(1)";
        QTest::newRow("Left from card 2 wraps past cards 1 and 10") << "TL"
                                                                    << "imgFace(6)";
        QTest::newRow("Shift+Tab skips card 1") << "SSSSSSSSS"
                                                << "cmdRetire";
    }

    void removedCardsAreSkipped() {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        open();
        clickCard(0);  // card 1
        clickCard(5);  // card 10
        settle();
        QVERIFY(!element<QWidget>("imgFace(0)")->isVisible());
        type(keys);
        QCOMPARE(focused(), focus);
    }

    // The focused card leaves with its pair: the focus goes on to the next card on the board
    // clockwise, whether the pair leaves on its timer or because a pick settled it early.
    void focusMovesOnFromARemovedCard_data() {
        QTest::addColumn<int>("partner");   // picked first, by a click
        QTest::addColumn<QString>("keys");  // focus and pick its partner
        QTest::addColumn<bool>("waitForTheTimer");
        QTest::addColumn<int>("next");   // the card that then has the focus and the frame
        QTest::addColumn<int>("other");  // a card left on the board without the frame
        // Card 8 (imgFace(7)), then card 3 (imgFace(2)): the focus goes on to card 4.
        QTest::newRow("removal on the timer") << 7 << "TTT " << true << 3 << 4;
        QTest::newRow("removal settled by the next pick") << 7 << "TTT " << false << 3 << 4;
        // Card 6 (imgFace(9)), then card 5 (imgFace(4)) at the right end: on past card 6 to
        // card 7 (imgFace(8)), not across the board to imgFace(5).
        QTest::newRow("from the right end on down the right side")
            << 9 << "TTTTT " << true << 8 << 5;
    }

    void focusMovesOnFromARemovedCard() {
        QFETCH(int, partner);
        QFETCH(QString, keys);
        QFETCH(bool, waitForTheTimer);
        QFETCH(int, next);
        QFETCH(int, other);
        open();
        clickCard(partner);
        type(keys);
        QCOMPARE(frm->state().pending, Pending::Removal);
        const int focusedCard = frm->state().secondPos;
        if (waitForTheTimer) {
            settle();
        } else {
            clickCard(0);
            QCOMPARE(frm->state().firstPos, 0);
        }
        QVERIFY(!element<QWidget>(QStringLiteral("imgFace(%1)").arg(focusedCard))->isVisible());
        QCOMPARE(focused(), QStringLiteral("imgFace(%1)").arg(next));
        // The frame went with it: the next card draws it, the others do not.
        QVERIFY(screen().copy(cardRect(next)) != scaled(back(), cardRect(next).size()));
        QCOMPARE(screen().copy(cardRect(other)), scaled(back(), cardRect(other).size()));
    }

    // Tab, Shift+Tab and the arrows go round the ring as the player sees it, clockwise from the
    // top-left card, whatever order the element table lists the cards in.
    void keysFollowTheRingAsDrawn() {
        open();
        const auto& ring = oracle::kRing;
        auto card = [&ring](std::size_t place) {
            return QStringLiteral("imgFace(%1)").arg(ring.at(place % ring.size()));
        };
        for (std::size_t place = 0; place < ring.size(); ++place) {
            type("T");
            QCOMPARE(focused(), card(place));
        }
        type("T");
        QCOMPARE(focused(), QStringLiteral("cmdRetire"));
        for (std::size_t place = ring.size(); place > 0; --place) {
            type("S");
            QCOMPARE(focused(), card(place - 1));
        }
        for (std::size_t place = 1; place <= ring.size(); ++place) {
            type("R");
            QCOMPARE(focused(), card(place));
        }
        for (std::size_t place = ring.size(); place > 0; --place) {
            type("L");
            QCOMPARE(focused(), card(place - 1));
        }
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
        type(" R ");  // card 6, imgFace(9), value 9: the last pair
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
        QCOMPARE(screen().copy(cardRect(3)), scaled(face(3), cardSize()));
        QCOMPARE(screen().copy(cardRect(4)), scaled(face(4), cardSize()));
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
        const QImage backOnCard = scaled(back(), cardSize());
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
