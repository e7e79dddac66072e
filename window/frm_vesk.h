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

class PictureElement;

class FrmVesk : public QWidget, public Board {
    Q_OBJECT

  public:
    // Creating the window raises Load: the cards are dealt before the window is first shown.
    // `random` replaces the clock-seeded source (tests deal known boards with it).
    explicit FrmVesk(std::function<float()> random = {}, QWidget* parent = nullptr);
    ~FrmVesk() override;

    // Shows the window with the focus on the retire button, the only element that takes it.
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
    // Runs a rule operation unless the game is already over.
    void deliver(const std::function<void()>& op);

    GameState state_;
    bool ended_ = false;
    std::function<float()> scriptedRandom_;
    ClockRandom random_;

    Picture back_;

    std::array<PictureElement*, kCardCount> imgFace_{};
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
};

}  // namespace vesk
