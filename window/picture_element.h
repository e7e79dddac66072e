// A picture element: shows one picture, scaled to its rectangle or at the picture's own size,
// and reports a click (a left press and release on it). A double-click counts as one click.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "window/picture.h"

namespace vesk {

class PictureElement : public QWidget {
    Q_OBJECT

  public:
    PictureElement(bool stretch, QWidget* parent);

    // The element shows `picture` from now on; the picture is shared, not copied. It is decoded
    // when the element is first painted, at the element's size on its screen.
    void setPicture(const Picture& picture);
    const Picture& picture() const { return picture_; }

    // Only cards take clicks; on any other picture element the mouse falls through to the
    // window, which ignores it, so nothing beneath is reached either.
    void setClickable(bool clickable) { clickable_ = clickable; }

    // Elements of one size that show the same few pictures over and over (the cards) keep
    // their scaled copies in a cache they share, so that each picture is scaled once per size.
    // Any other element scales what it shows and keeps only that.
    void setSharesScaledCopies(bool shares) { sharesScaled_ = shares; }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    const QPixmap& shown();
    QSize shownSize() const;

    bool stretch_;
    bool clickable_ = false;
    bool pressed_ = false;
    bool sharesScaled_ = false;
    Picture picture_;
    QPixmap scaled_;  // picture_ at the element's size in device pixels, made on first paint
};

}  // namespace vesk
