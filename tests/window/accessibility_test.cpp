// The window as a screen reader meets it: the elements' names and roles, the cards' press action,
// the labels as text, and what is announced after each event.
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "window/announcer.h"
#include "window_fixture.h"

using namespace vesk;
using namespace vesk::testing;
using oracle::say;

namespace {

// The window is dealt in order: the card at position p shows face value p.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string turnedUp(int pos) {
    return say(oracle::kTurnedUp, {{"n", oracle::cardNumber(pos)}, {"half", oracle::halfOf(pos)}});
}
std::string counter(int turns) {
    return say(oracle::kCounterName, {{"caption", turns}});
}

}  // namespace

class AccessibilityTest : public WindowFixture {
    Q_OBJECT

  private slots:
    void cleanup() { frm.reset(); }

    // A screen reader follows the board through the elements' accessible names.
    void accessibleNamesFollowTheBoard() {
        open();
        auto said = [this](const QString& name) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(element<QWidget>(name));
            return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
        };
        // The window itself is a frame to assistive technology (AT-SPI's name for the Window
        // role), named by its title.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frm.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), oracle::toQString(oracle::kTitle));
        const auto card = [](std::string_view pattern, int pos) {
            return q(say(pattern, {{"n", oracle::cardNumber(pos)}, {"half", oracle::halfOf(pos)}}));
        };
        // The cards are counted round the ring as drawn, clockwise from the top-left card.
        const auto& ring = oracle::kRing;
        for (std::size_t place = 0; place < ring.size(); ++place) {
            QCOMPARE(said(QStringLiteral("imgFace(%1)").arg(ring[place])),
                     q(say(oracle::kCardFaceDown, {{"n", int(place) + 1}})));
        }
        QCOMPARE(said("cmdRetire"), oracle::toQString(oracle::kRetireCaption));
        QCOMPARE(said("Label2"), oracle::toQString(oracle::kInstruction.caption));
        QCOMPARE(said("imgUp"), oracle::toQString(oracle::kRevealName));
        QCOMPARE(said("imgReverse(7)"), q(say(oracle::kStoredFace, {{"half", oracle::halfOf(7)}})));
        QCOMPARE(said("imgVesk"), oracle::toQString(oracle::kBackName));
        clickCard(3);
        QCOMPARE(said("imgFace(3)"), card(oracle::kCardFaceUp, 3));
        clickCard(8);
        QCOMPARE(said("imgFace(8)"), card(oracle::kCardFaceUp, 8));
        QCOMPARE(said("imgUp"), q(say(oracle::kRevealFace, {{"half", oracle::halfOf(8)}})));
        QCOMPARE(said("imgDown"), q(say(oracle::kRevealFace, {{"half", oracle::halfOf(3)}})));
        QCOMPARE(said("Label1"), q(counter(1)));
        QCOMPARE(said("Label3"), q(say(oracle::kCommentName, {{"caption", "がんばってー。"}})));
        clickCard(0);  // settles the removal, then picks card 1
        QCOMPARE(said("imgFace(3)"), card(oracle::kCardRemoved, 3));
        QCOMPARE(said("imgFace(8)"), card(oracle::kCardRemoved, 8));
        QCOMPARE(said("imgFace(0)"), card(oracle::kCardFaceUp, 0));
        clickCard(1);  // a miss
        clickCard(2);  // settles the flip-back
        QCOMPARE(said("imgFace(1)"), card(oracle::kCardFaceDown, 1));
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
        QCOMPARE(screen().copy(cardRect(3)), scaled(back(), cardSize()));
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

    // What the game hands a screen reader after each event reaches it through the announcer, a
    // notification, as handed and once an event (the words of each are the speaking board's,
    // which the view's tests hold to the oracle): the flip-back of a miss is not said, nor the
    // final removal behind the box.
    void announcementsReachTheScreenReader() {
        open();
        auto* announcer = frm->findChild<Announcer*>();
        QVERIFY(announcer);
        QCOMPARE(accessible("announcer")->role(), QAccessible::Notification);
        QSignalSpy said(announcer, &Announcer::announced);
        clickCard(2);
        QCOMPARE(announcer->lastAnnouncement(), q(turnedUp(2)));
        clickCard(6);
        settle();
        QCOMPARE(said.count(), 2);  // the two picks; the flip-back is unsaid
        clickCard(7);
        clickCard(2);
        settle();
        QCOMPARE(said.count(), 5);  // the two picks and the removal
        // The last pairs: each pick and removal but the last, behind the box.
        MessageCatcher box;
        for (int v : {0, 1, 3, 4}) {
            clickCard(v);
            clickCard(v + 5);
            settle();
        }
        QTRY_COMPARE(box.seen, 1);
        QCOMPARE(said.count(), 5 + 4 * 3 - 1);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
