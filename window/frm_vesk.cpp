#include "window/frm_vesk.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <algorithm>
#include <string_view>

#include "view/element_table.h"
#include "view/phrases.h"
#include "window/accessibility.h"
#include "window/announcer.h"
#include "window/card_element.h"
#include "window/label_font.h"
#include "window/picture_element.h"
#include "window/program_icon.h"

namespace vesk {

namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor toQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

QRect toQRect(PixelRect r) {
    return QRect(r.x, r.y, r.w, r.h);
}

Qt::Alignment toQtAlignment(Alignment a) {
    return (a == Alignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop;
}

QPalette withColors(QPalette palette, QPalette::ColorRole backRole, const ElementDef& def) {
    if (def.backColor) {
        palette.setColor(backRole, toQColor(*def.backColor));
    }
    if (def.foreColor) {
        palette.setColor(QPalette::WindowText, toQColor(*def.foreColor));
        palette.setColor(QPalette::ButtonText, toQColor(*def.foreColor));
    }
    return palette;
}

// A button face in its own colour: the platform's style draws the frame and the pressed look,
// and the face inside the frame is then filled with the widget's button colour, plain, where the
// style would shade it or paint it in the theme's own colours (as Windows' native style does);
// the caption and the focus are drawn after it. (A style sheet would do the same at the price
// of the style sheet machinery, some megabytes at start-up.)
class PlainFaceStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButtonBevel && !(option->state & State_Sunken)) {
            // Inside the outline and the inner light line that frame the face.
            painter->fillRect(option->rect.adjusted(2, 2, -2, -2),
                              widget ? widget->palette().button() : option->palette.button());
        }
    }
};

QString faceFile(int value, const char* suffix) {
    return QStringLiteral(":/vesk/face%1%2.jpg").arg(value).arg(QLatin1String(suffix));
}

}  // namespace

FrmVesk::FrmVesk(std::function<float()> random, QWidget* parent)
    : QWidget(parent), scriptedRandom_(std::move(random)) {
    installAccessibleInterfaces(staticMetaObject);
    build();
    game_.load();
}

FrmVesk::~FrmVesk() = default;

void FrmVesk::build() {
    setObjectName(QStringLiteral("frmVesk"));
    setWindowTitle(qs(kWindowTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
#ifdef Q_OS_WIN
    // A fixed single border: Windows draws no sizing frame and offers no resize cursor.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
#endif
    setFixedSize(clientWidth(), clientHeight());
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kWindowColor));
    setPalette(palette);
    setAutoFillBackground(true);
    giveProgramIcon(*this);

    back_ = Picture(QStringLiteral(":/vesk/back.bmp"), QStringLiteral(":/vesk/back@2x.bmp"), "bmp");

    // Later siblings are drawn over earlier ones, and the element table lists the topmost first:
    // create the elements from the last row up, keeping each where the window looks for it.
    const auto table = elementTable();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        const ElementDef& def = *it;
        QObject* made = nullptr;
        switch (def.kind) {
            case ElementKind::Timer: {
                auto* timer = new QTimer(this);
                timer->setInterval(def.interval);
                timer->setTimerType(Qt::PreciseTimer);
                made = timer;
                break;
            }
            case ElementKind::Button: {
                auto* button = new QPushButton(QString::fromUtf8(def.caption), this);
                button->setGeometry(toQRect(def.pixelRect()));
                button->setPalette(withColors(button->palette(), QPalette::Button, def));
                auto* style = new PlainFaceStyle(QStyleFactory::create(button->style()->name()));
                style->setParent(button);
                button->setStyle(style);
                // The caption is Japanese too: it is set in the labels' gothic at the button's
                // usual size, so the window draws all its text in one Japanese font.
                button->setFont(labelFont(
                    button->font().pointSizeF() > 0 ? button->font().pointSizeF() : kButtonPoints));
                button->setFocusPolicy(Qt::StrongFocus);
                button->setAutoDefault(true);  // Enter presses it as well as space
                made = button;
                break;
            }
            case ElementKind::Label: {
                auto* label = new QLabel(QString::fromUtf8(def.caption), this);
                label->setTextFormat(Qt::PlainText);
                label->setGeometry(toQRect(def.pixelRect()));
                label->setAutoFillBackground(true);
                label->setPalette(withColors(label->palette(), QPalette::Window, def));
                label->setFont(labelFont(def.fontPoints));
                label->setAlignment(toQtAlignment(def.alignment));
                label->setWordWrap(false);
                made = label;
                break;
            }
            case ElementKind::Picture: {
                CardElement* card = def.role == Role::Card ? new CardElement(this) : nullptr;
                PictureElement* picture = card ? card : new PictureElement(def.stretch, this);
                picture->setGeometry(toQRect(def.pixelRect()));
                if (def.picture == StartPicture::Back) {
                    picture->setPicture(back_);
                } else if (def.picture == StartPicture::Face) {
                    picture->setPicture(
                        Picture(faceFile(def.index, ""), faceFile(def.index, "@2x"), "jpeg"));
                }
                picture->setVisible(def.visible);
                made = picture;
                break;
            }
        }
        keep(def, made);
        made->setObjectName(QString::fromStdString(def.qualifiedName()));
        if (auto* widget = qobject_cast<QWidget*>(made)) {
            widget->setAccessibleName(QString::fromStdString(phrases::startingName(def)));
        }
    }

    for (int i = 0; i < kCardCount; ++i) {
        connect(imgFace_[i], &PictureElement::clicked, this, [this, i] { game_.pick(i); });
        connect(imgFace_[i], &CardElement::stepRequested, this,
                [this, i](int direction) { stepFocus(i, direction); });
    }

    // Tab goes round the ring from card 1 to card 10, then to the button.
    for (int place = 0; place + 1 < kCardCount; ++place) {
        setTabOrder(imgFace_[kRing[place]], imgFace_[kRing[place + 1]]);
    }
    setTabOrder(imgFace_[kRing[kCardCount - 1]], cmdRetire_);

    announcer_ = new Announcer(this);
    announcer_->lower();

    // The push button is a window of its own and stays above every other element.
    cmdRetire_->raise();
    connect(cmdRetire_, &QPushButton::clicked, this, [this] { game_.retire(); });
    connect(tmrReverse_, &QTimer::timeout, this, [this] { game_.timerFired(TimerId::tmrReverse); });
    connect(tmrErase_, &QTimer::timeout, this, [this] { game_.timerFired(TimerId::tmrErase); });
}

// Every role is listed, with no default: a role added to the table is a compiler warning here
// until the window keeps its element somewhere.
void FrmVesk::keep(const ElementDef& def, QObject* made) {
    switch (def.role) {
        case Role::Card:
            imgFace_.at(def.index) = qobject_cast<CardElement*>(made);
            return;
        case Role::FaceStore:
            imgReverse_.at(def.index) = qobject_cast<PictureElement*>(made);
            return;
        case Role::BackStore:
            imgVesk_ = qobject_cast<PictureElement*>(made);
            return;
        case Role::RevealUp:
            imgUp_ = qobject_cast<PictureElement*>(made);
            return;
        case Role::RevealDown:
            imgDown_ = qobject_cast<PictureElement*>(made);
            return;
        case Role::Counter:
            label1_ = qobject_cast<QLabel*>(made);
            return;
        case Role::Instruction:
            label2_ = qobject_cast<QLabel*>(made);
            return;
        case Role::Comment:
            label3_ = qobject_cast<QLabel*>(made);
            return;
        case Role::Retire:
            cmdRetire_ = qobject_cast<QPushButton*>(made);
            return;
        case Role::FlipBackTimer:
            tmrReverse_ = qobject_cast<QTimer*>(made);
            return;
        case Role::RemovalTimer:
            tmrErase_ = qobject_cast<QTimer*>(made);
            return;
    }
}

void FrmVesk::start() {
    show();
    settleFonts();
    cmdRetire_->setFocus(Qt::OtherFocusReason);
}

// The window has been asked onto the screen and nothing is painted yet: the Japanese text keeps
// just the first family of its list that is installed and can draw Japanese (see
// withFirstInstalledFamily).
void FrmVesk::settleFonts() {
    const QStringList installed = QFontDatabase::families(QFontDatabase::Japanese);
    for (QWidget* w : {static_cast<QWidget*>(label1_), static_cast<QWidget*>(label2_),
                       static_cast<QWidget*>(label3_), static_cast<QWidget*>(cmdRetire_)}) {
        w->setFont(withFirstInstalledFamily(w->font(), installed));
    }
}

void FrmVesk::stepFocus(int from, int direction) {
    const int next = game_.nextOnBoard(from, direction);
    if (next >= 0) {
        imgFace_[next]->setFocus(Qt::OtherFocusReason);
    }
}

bool FrmVesk::cardHasFocus(int pos) {
    return focusWidget() == imgFace_.at(pos);
}

void FrmVesk::passFocus(int, int to) {
    if (to >= 0) {
        imgFace_.at(to)->setFocus(Qt::OtherFocusReason);
    } else {
        cmdRetire_->setFocus(Qt::OtherFocusReason);
    }
}

PictureElement* FrmVesk::reveal(RevealId half) const {
    return half == RevealId::imgUp ? imgUp_ : imgDown_;
}

QTimer* FrmVesk::timer(TimerId id) const {
    return id == TimerId::tmrReverse ? tmrReverse_ : tmrErase_;
}

void FrmVesk::showFace(int pos, int value, std::string_view name) {
    imgFace_.at(pos)->setPicture(imgReverse_.at(value)->picture());
    imgFace_[pos]->setAccessibleName(qs(name));
}

void FrmVesk::showBack(int pos, std::string_view name) {
    imgFace_.at(pos)->setPicture(imgVesk_->picture());
    imgFace_[pos]->setAccessibleName(qs(name));
}

void FrmVesk::setCardVisible(int pos, bool visible, std::string_view name) {
    CardElement* card = imgFace_.at(pos);
    if (!visible && focusWidget() == card) {
        // Left to Qt, hiding the focused card would pass the focus down the Tab chain at once;
        // the game passes it on around the ring (passFocus()) once the whole pair has gone.
        card->clearFocus();
    }
    card->setVisible(visible);
    card->setAccessibleName(qs(name));
}

void FrmVesk::showReveal(RevealId half, int value, std::string_view name) {
    reveal(half)->setPicture(imgReverse_.at(value)->picture());
    reveal(half)->setAccessibleName(qs(name));
}

void FrmVesk::clearReveal(RevealId half, std::string_view name) {
    reveal(half)->setPicture(Picture());
    reveal(half)->setAccessibleName(qs(name));
}

void FrmVesk::setRevealVisible(RevealId half, bool visible) {
    reveal(half)->setVisible(visible);
}

void FrmVesk::setCaption(LabelId label, std::string_view text, std::string_view name) {
    QLabel* target = label == LabelId::Label1 ? label1_ : label3_;
    target->setText(qs(text));
    target->setAccessibleName(qs(name));
}

void FrmVesk::setTimerEnabled(TimerId id, bool enabled) {
    QTimer* t = timer(id);
    if (!enabled) {
        t->stop();
    } else if (!t->isActive()) {
        t->start();
    }
}

void FrmVesk::announce(std::string_view text) {
    announcer_->announce(qs(text));
}

// The game has stopped its timers before the box: in this game a message is always its end.
void FrmVesk::showMessage(std::string_view text) {
    QMessageBox box(QMessageBox::NoIcon, qs(kWindowTitle), qs(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    // Japanese text, set in the same gothic as the button (see build()).
    box.setFont(cmdRetire_->font());
    box.exec();
}

void FrmVesk::endProgram() {
    hide();
    emit programEnded();
}

void FrmVesk::seedRandom() {
    if (!scriptedRandom_) {
        random_.seed();
    }
}

float FrmVesk::nextRandom() {
    return scriptedRandom_ ? scriptedRandom_() : random_.next();
}

// The window has one size. Where the title bar is drawn by the toolkit and offers maximise
// whatever the window asks (Qt's own decoration under Wayland), maximising is turned back at
// once, so the window never stands in a state its size does not show.
void FrmVesk::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
}

// The close box ends the game silently, whatever is pending.
void FrmVesk::closeEvent(QCloseEvent* event) {
    game_.stop();
    event->accept();
}

}  // namespace vesk
