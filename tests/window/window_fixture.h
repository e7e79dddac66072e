// What every test of the window under the offscreen platform shares: a window dealt in order
// (position p holds face value p), clicks and keys sent to it as a player's would be, and ways to
// look at what it shows. Clicks go to the window at a point, so they are hit-tested as a
// player's would be; they aim at the places the oracle gives.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "tests/oracle/oracle_qt.h"
#include "window/frm_vesk.h"
#include "window/picture_element.h"

namespace vesk::testing {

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

    MessageCatcher();

  private:
    QTimer poll_;
};

// Card `i` (imgFace(i)) where the oracle puts it.
QRect cardRect(int i);
// A card's size.
inline QSize cardSize() {
    return {oracle::kCardWidth, oracle::kCardHeight};
}

// The proportional Japanese gothics the game's text may be set in (the oracle's).
extern const QStringList kGothics;

class WindowFixture : public QObject {
  protected:
    std::unique_ptr<FrmVesk> frm;

    // Deals the cards in order (position p holds face value p) and shows the window. Call with
    // QVERIFY-style checks after it: it fails the test if the window does not come up.
    void open();

    void clickAt(QPoint p);
    void clickCard(int i) { clickAt(cardRect(i).center()); }

    // Types a short key script at the window, as a keyboard player would: T Tab, S Shift+Tab,
    // R L U D the arrows, space, E Return, N the keypad's Enter.
    void type(const QString& keys);
    // The object name of the widget with the keyboard focus.
    QString focused() const;
    // Waits out a pending flip-back or removal.
    void settle();
    QAccessibleInterface* accessible(const QString& name) const;
    void pressAction(int card);

    template <typename T>
    T* element(const QString& name) const {
        return frm->findChild<T*>(name);
    }
    QImage screen() const;

    // What a picture looks like stretched over `size`, as the element paints it.
    static QImage scaled(const QPixmap& picture, QSize size);
    const Picture& facePicture(int value) const;
    // The ordinary drawings, as decoded for a screen of 1x.
    QPixmap face(int value) const;
    QPixmap back() const;
};

}  // namespace vesk::testing
