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
std::string word(int value) {
    return std::string(oracle::kWords[std::size_t(oracle::wordOf(value))]);
}
std::string pairFound(int value) {
    return say(oracle::kPairFound, {{"word", word(value)}});
}
std::string pairRemoved(int first, int second) {
    return say(oracle::kPairRemoved,
               {{"a", oracle::cardNumber(first)}, {"b", oracle::cardNumber(second)}});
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
        QCOMPARE(announcer->lastAnnouncement(), q(turnedUp(2)));
        clickCard(6);
        const std::string missed =
            say(oracle::kMissed, {{"first", oracle::halfOf(2)}, {"second", oracle::halfOf(6)}});
        QCOMPARE(announcer->lastAnnouncement(),
                 q(oracle::joined({turnedUp(6), missed, counter(1), "がんばってー。"})));
        settle();
        QCOMPARE(said.count(), 2);
        clickCard(7);
        clickCard(2);
        QCOMPARE(announcer->lastAnnouncement(),
                 q(oracle::joined({turnedUp(2), pairFound(7), counter(2), "がんばってー。"})));
        settle();
        QCOMPARE(announcer->lastAnnouncement(), q(pairRemoved(7, 2)));
        QCOMPARE(said.count(), 5);
        // A pick during the removal settles it: both are said, the removal first.
        clickCard(0);
        clickCard(5);
        clickCard(3);
        QCOMPARE(announcer->lastAnnouncement(),
                 q(oracle::joined({pairRemoved(0, 5), turnedUp(3)})));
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
        QCOMPARE(
            announcer->lastAnnouncement(),
            q(oracle::joined({turnedUp(9), pairFound(9), counter(6), "パーフェクトペース！？"})));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
