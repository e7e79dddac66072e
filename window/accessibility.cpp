#include "window/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include "window/announcer.h"
#include "window/card_element.h"
#include "window/picture_element.h"

namespace vesk {

namespace {

// Whether the widget lies wholly outside its parent's area, where no one can see it.
bool outsideParent(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return parent && !parent->rect().intersects(w->geometry());
}

class PictureAccessible : public QAccessibleWidget {
  public:
    explicit PictureAccessible(QWidget* w, QAccessible::Role role = QAccessible::Graphic)
        : QAccessibleWidget(w, role) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (outsideParent(widget())) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
};

class CardAccessible : public PictureAccessible {
  public:
    explicit CardAccessible(CardElement* card) : PictureAccessible(card, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<CardElement*>(widget())->press();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// The counter and the comment: their caption as read-only text, with no caret and no selection.
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    using QAccessibleWidget::text;
    QString text(int startOffset, int endOffset) const override {
        return caption().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(caption().size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

  private:
    QString caption() const { return static_cast<QLabel*>(widget())->text(); }
};

// The class of the game window, as installAccessibleInterfaces() was told it.
const QMetaObject* gameWindow = nullptr;

bool isGameWindow(const QObject* object) {
    return object && object->metaObject()->inherits(gameWindow);
}

// The game window is a frame, and its own elements get the interfaces above; every other widget
// keeps Qt's own interface. Chosen by type, so that a renamed class keeps its interface or fails
// to build.
QAccessibleInterface* veskAccessible(const QString&, QObject* object) {
    if (isGameWindow(object)) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    if (auto* card = qobject_cast<CardElement*>(object)) {
        return new CardAccessible(card);
    }
    if (auto* picture = qobject_cast<PictureElement*>(object)) {
        return new PictureAccessible(picture);
    }
    if (auto* announcer = qobject_cast<Announcer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    // The counter, the instruction and the comment; a message box's labels stay Qt's.
    auto* label = qobject_cast<QLabel*>(object);
    if (label && isGameWindow(label->parentWidget())) {
        return new LabelAccessible(label);
    }
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces(const QMetaObject& window) {
    static const bool installed = [&window] {
        gameWindow = &window;
        QAccessible::installFactory(veskAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace vesk
