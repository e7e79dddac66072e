/*
 * Shared helpers for the window tests: a catcher that answers the game's message boxes, a window
 * opener that deals the cards in order, mouse, key and accessible input sent to the window, and
 * ways to grab and compare what it paints. The members that read frm dereference it, so open()
 * runs first in each test and cleanup resets it. Screenshots and expected pictures are both turned
 * into RGB32 images so that QCOMPARE compares them pixel by pixel.
 */
#include "window_fixture.h"

#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <iterator>

namespace vesk::testing {

MessageCatcher::MessageCatcher() {
    // A 5 ms poll keeps firing inside the nested event loop of a box opened by exec(), so the
    // catcher must exist before the box opens.
    poll_.setInterval(5);
    connect(&poll_, &QTimer::timeout, this, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Nothing is recorded until a box is both modal-active and shown.
        if (!box || !box->isVisible()) {
            return;
        }
        ++seen;
        text = box->text();
        title = box->windowTitle();
        family = QFontInfo(box->font()).family();
        icon = box->icon();
        buttons = static_cast<int>(box->buttons().size());
        if (QWidget* under = box->parentWidget(); under && under->focusWidget()) {
            focusBehind = under->focusWidget()->objectName();
        }
        if (beforeOk) {
            // Runs while the box is still open, so a test can act behind it before OK closes it.
            beforeOk();
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll_.start();
}

QRect cardRect(int i) {
    return oracle::toQRect(oracle::kCardRects.at(static_cast<std::size_t>(i)));
}

const QStringList kGothics = oracle::gothics();

void WindowFixture::open() {
    // The generator always returns 0, which deals position p the face value p.
    frm = std::make_unique<FrmVesk>([] { return 0.0f; });
    frm->start();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
}

void WindowFixture::clickAt(QPoint p) {
    QTest::mouseClick(frm->windowHandle(), Qt::LeftButton, {}, p);
}

void WindowFixture::type(const QString& keys) {
    struct Stroke {
        char letter;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    static constexpr Stroke kStrokes[] = {
        {'T', Qt::Key_Tab, Qt::NoModifier},      {'S', Qt::Key_Backtab, Qt::ShiftModifier},
        {'R', Qt::Key_Right, Qt::NoModifier},    {'L', Qt::Key_Left, Qt::NoModifier},
        {'U', Qt::Key_Up, Qt::NoModifier},       {'D', Qt::Key_Down, Qt::NoModifier},
        {' ', Qt::Key_Space, Qt::NoModifier},    {'E', Qt::Key_Return, Qt::NoModifier},
        {'N', Qt::Key_Enter, Qt::KeypadModifier}};
    for (QChar c : keys) {
        const auto* stroke = std::find_if(std::begin(kStrokes), std::end(kStrokes),
                                          [c](const Stroke& k) { return k.letter == c; });
        // QVERIFY2 fails the test and returns from type() only, so the caller continues after an
        // unknown letter.
        QVERIFY2(stroke != std::end(kStrokes), qPrintable(QStringLiteral("no key '%1'").arg(c)));
        QTest::keyClick(frm->windowHandle(), stroke->key, stroke->modifiers);
    }
}

QString WindowFixture::focused() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                       : QStringLiteral("<none>");
}

void WindowFixture::settle() {
    // Polls until no flip-back or removal is pending; 3000 ms covers either delay.
    QTRY_COMPARE_WITH_TIMEOUT(frm->state().pending, Pending::None, 3000);
}

QAccessibleInterface* WindowFixture::accessible(const QString& name) const {
    return QAccessible::queryAccessibleInterface(element<QWidget>(name));
}

void WindowFixture::pressAction(int card) {
    QAccessibleInterface* a = accessible(QStringLiteral("imgFace(%1)").arg(card));
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

QImage WindowFixture::screen() const {
    return frm->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage WindowFixture::scaled(const QPixmap& picture, QSize size) {
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

const Picture& WindowFixture::facePicture(int value) const {
    return element<PictureElement>(QStringLiteral("imgReverse(%1)").arg(value))->picture();
}

QPixmap WindowFixture::face(int value) const {
    const Picture& picture = facePicture(value);
    // Asks for the drawing at its own size for a 1x screen, which is the ordinary drawing.
    return picture.at(picture.size(), 1.0);
}

QPixmap WindowFixture::back() const {
    const Picture& picture = element<PictureElement>("imgVesk")->picture();
    return picture.at(picture.size(), 1.0);
}

}  // namespace vesk::testing
