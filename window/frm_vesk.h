// frmVesk, the game's one window: builds its elements from the element table, carries out the
// rules' Board operations on them, and turns clicks and timer ticks into the rule operations.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

#include "rules/board.h"
#include "rules/game.h"
#include "window/clock_random.h"
#include "window/picture.h"

class QLabel;
class QPushButton;
class QTimer;

namespace vesk {

class Announcer;
class CardElement;
class PictureElement;

class FrmVesk : public QWidget, public Board {
    Q_OBJECT

  public:
    // Creating the window raises Load: the cards are dealt before the window is first shown.
    // `random` replaces the clock-seeded source (tests deal known boards with it).
    explicit FrmVesk(std::function<float()> random = {}, QWidget* parent = nullptr);
    ~FrmVesk() override;

    // Shows the window with the focus on the retire button. The cards take the focus only from
    // the keyboard (Tab, Shift+Tab, then the arrows), so a mouse player's focus stays there.
    void start();

    const GameState& state() const { return state_; }
    // True once the game has ended the program or the window was closed: from then on no
    // event reaches the rules.
    bool hasEnded() const { return ended_; }

    // Board
    void showFace(int pos, int value) override;
    void showBack(int pos) override;
    void setCardVisible(int pos, bool visible) override;
    void showReveal(RevealId half, int value) override;
    void setRevealVisible(RevealId half, bool visible) override;
    void setCaption(LabelId label, std::string_view text) override;
    void setTimerEnabled(TimerId timer, bool enabled) override;
    void showMessage(std::string_view text) override;
    void endProgram() override;
    void seedRandom() override;
    float nextRandom() override;
    // What happened, put into words for a screen reader.
    void turnMissed(int firstValue, int secondValue) override;
    void pairFound(int upperValue, int lowerValue) override;
    void pairRemoved(int firstPos, int secondPos, int upperValue, int lowerValue,
                     int turns) override;

  signals:
    // The game is over: the program must end now (the entry point quits the event loop).
    void programEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void build();
    // Narrows the Japanese text's font list to the first installed family (see start()).
    void settleFonts();
    PictureElement* reveal(RevealId half) const;
    QTimer* timer(TimerId id) const;
    void stopTimers();
    // Runs a rule operation unless the game is already over; then moves the focus off a card the
    // operation removed and announces what the operation changed on the board.
    void deliver(const std::function<void()>& op);
    // The card still on the board that comes next after card `from` in `direction` (+1
    // clockwise, -1 counter-clockwise) round the ring as drawn; none when no other card is left.
    CardElement* nextCardOnBoard(int from, int direction) const;
    // An arrow key on card `from`: the focus moves to the next card on the board that way.
    void stepFocus(int from, int direction);
    // A focused card that was removed hands the focus on to the next card on the board, or to
    // the button when none is left.
    void settleFocus();

    GameState state_;
    bool ended_ = false;
    // A message box is open: it ends the game, so nothing that reaches the window meanwhile (the
    // retire button's accessible press action can) may run a rule operation behind it.
    bool messageOpen_ = false;
    std::function<float()> scriptedRandom_;
    ClockRandom random_;

    Picture back_;

    std::array<CardElement*, kCardCount> imgFace_{};
    std::array<PictureElement*, kCardCount> imgReverse_{};
    PictureElement* imgVesk_ = nullptr;
    PictureElement* imgUp_ = nullptr;
    PictureElement* imgDown_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QPushButton* cmdRetire_ = nullptr;
    QTimer* tmrReverse_ = nullptr;
    QTimer* tmrErase_ = nullptr;

    Announcer* announcer_ = nullptr;
    int focusLeft_ = -1;  // a removed card that had the focus, until settleFocus() moves it
};

}  // namespace vesk
