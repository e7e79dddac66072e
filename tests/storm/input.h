// The storm's X input to one game, and the bookkeeping it needs: where the pointer is, when
// input was last sent, and whether a left press may be the second half of a double-click, which
// the model is told with every press.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model.h"
#include "storm.h"

namespace vesk::storm {

class Input {
  public:
    using Note = std::function<void(const std::string&)>;

    // Tells `model` of every left press and release, counts X events in `tally`, and says what it
    // does through `note`.
    Input(Display& x, PossibleGames& model, Tally& tally, Note note)
        : x_(x), model_(model), tally_(tally), note_(std::move(note)) {}

    void setWindow(WindowId window) { window_ = window; }

    void movePointer(Point p);
    void leftPress(Point p);
    void leftRelease(Point p);
    void leftClick(Point p);
    void doubleClick(Point p);
    void holdClick(Point p, Millis held);
    void drag(Point from, Point to);
    void otherButton(unsigned button, Point p);
    // A key that must do nothing, with its modifier held around it.
    void key(const KeyChord& key);
    // A key that moves the focus (`chord` is how it is typed), and space or Enter on a focused
    // card; the model hears of both.
    void focusKey(FocusKey key, const KeyChord& chord);
    void pickKey(const char* name);

    // An action sent otherwise (an ending), for the count.
    void countAction() { ++actions_; }
    int actions() const { return actions_; }
    // When the last input was sent.
    Clock::time_point lastInput() const { return lastInput_; }
    // Where the last left press went.
    const std::optional<Point>& lastLeftPress() const { return lastLeftPress_; }

  private:
    Display& x_;
    PossibleGames& model_;
    Tally& tally_;
    Note note_;
    WindowId window_ = 0;
    LastPress last_;
    Point pointer_;
    Clock::time_point lastInput_;
    std::optional<Point> lastLeftPress_;
    int actions_ = 0;
};

}  // namespace vesk::storm
