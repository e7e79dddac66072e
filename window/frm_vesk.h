// frmVesk, the game's one window: builds its elements from the element table, shows on them what
// the speaking board hands it, and turns clicks and timer ticks into the game's events.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

#include "rules/board.h"
#include "rules/game.h"
#include "view/speaking_board.h"
#include "window/clock_random.h"
#include "window/picture.h"

class QLabel;
class QPushButton;
class QTimer;

namespace vesk {

class Announcer;
class CardElement;
struct ElementDef;
class PictureElement;

class FrmVesk : public QWidget, public Display {
    Q_OBJECT

  public:
    // Creating the window raises Load: the cards are dealt before the window is first shown.
    // `random` replaces the clock-seeded source (tests deal known boards with it).
    explicit FrmVesk(std::function<float()> random = {}, QWidget* parent = nullptr);
    ~FrmVesk() override;

    // Shows the window with the focus on the retire button. The cards take the focus only from
    // the keyboard (Tab, Shift+Tab, then the arrows), so a mouse player's focus stays there.
    void start();

    const GameState& state() const { return game_.state(); }
    // True once the game has ended the program or the window was closed: from then on no
    // event reaches the rules.
    bool hasEnded() const { return game_.ended(); }

    // Display
    void showFace(int pos, int value, std::string_view name) override;
    void showBack(int pos, std::string_view name) override;
    void setCardVisible(int pos, bool visible, std::string_view name) override;
    void showReveal(RevealId half, int value, std::string_view name) override;
    void clearReveal(RevealId half, std::string_view name) override;
    void setRevealVisible(RevealId half, bool visible) override;
    void setCaption(LabelId label, std::string_view text, std::string_view name) override;
    void setTimerEnabled(TimerId timer, bool enabled) override;
    void showMessage(std::string_view text) override;
    void endProgram() override;
    void seedRandom() override;
    float nextRandom() override;
    void announce(std::string_view text) override;
    bool cardHasFocus(int pos) override;
    void passFocus(int from, int to) override;

  signals:
    // The game is over: the program must end now (the entry point quits the event loop).
    void programEnded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void build();
    // Keeps the element just made for row `def` where the window looks for it, by its role.
    void keep(const ElementDef& def, QObject* made);
    // Narrows the Japanese text's font list to the first installed family (see start()).
    void settleFonts();
    PictureElement* reveal(RevealId half) const;
    QTimer* timer(TimerId id) const;
    // An arrow key on card `from`: the focus moves to the next card on the board that way.
    void stepFocus(int from, int direction);

    // Decides which event reaches the rules: nothing once its last message box has opened (the
    // retire button's accessible press action still reaches the window behind it), no pick of a
    // card that has left the board, no tick of a stopped timer.
    SpeakingBoard game_{*this};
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
};

}  // namespace vesk
