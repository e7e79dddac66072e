// A picture element: shows one picture, scaled to its rectangle or at the picture's own size,
// and reports a click (a left press and release on it). A double-click counts as one click.
#pragma once

#include <QPixmap>
#include <QWidget>

namespace vesk {

class PictureElement : public QWidget {
    Q_OBJECT

  public:
    PictureElement(bool stretch, QWidget* parent);

    // The element shows `picture` from now on; the pixmap is shared, not copied.
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

    // Only cards take clicks; on any other picture element the mouse falls through to the
    // window, which ignores it, so nothing beneath is reached either.
    void setClickable(bool clickable) { clickable_ = clickable; }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    const QPixmap& shown();

    bool stretch_;
    bool clickable_ = false;
    bool pressed_ = false;
    QPixmap picture_;
    QPixmap scaled_;  // picture_ scaled to the element's size, made on first paint
};

}  // namespace vesk
