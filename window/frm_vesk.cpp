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

#include "assets/face_words.h"
#include "window/accessibility.h"
#include "window/announcer.h"
#include "window/card_element.h"
#include "window/element_table.h"
#include "window/label_font.h"
#include "window/picture_element.h"
#include "window/program_icon.h"

namespace vesk {

namespace {

// The two characters face picture `value` carries.
QString faceWords(int value) {
    const std::string_view half = halfOf(value);
    return QString::fromUtf8(half.data(), static_cast<qsizetype>(half.size()));
}

// "カード1" to "カード10", counted round the ring as drawn.
QString cardName(int pos) {
    return QStringLiteral("カード%1").arg(ringPlace(pos) + 1);
}

// "カード3「知新」": the card and the face it shows, as the announcements say it.
QString cardWithFace(int pos, int value) {
    return cardName(pos) + QStringLiteral("「%1」").arg(faceWords(value));
}

// "ペア「温故知新」": the word of a found pair.
QString pairWord(int upperValue) {
    return QStringLiteral("ペア「%1%2」").arg(faceWords(upperValue), faceWords(upperValue - 5));
}

// What a screen reader says for the counter and the comment line.
QString accessibleLabelName(LabelId label, const QString& caption) {
    return (label == LabelId::Label1 ? QStringLiteral("めくった回数 ")
                                     : QStringLiteral("ひとこと ")) +
           caption;
}

QPalette withColors(QPalette palette, QPalette::ColorRole backRole, const ElementDef& def) {
    if (def.backColor) {
        palette.setColor(backRole, *def.backColor);
    }
    if (def.foreColor) {
        palette.setColor(QPalette::WindowText, *def.foreColor);
        palette.setColor(QPalette::ButtonText, *def.foreColor);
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
    installAccessibleInterfaces();
    build();
    onLoad(state_, *this);
    announcer_->discard();  // the deal is what everyone sees at start, not news
}

FrmVesk::~FrmVesk() = default;

void FrmVesk::build() {
    setObjectName(QStringLiteral("frmVesk"));
    setWindowTitle(QStringLiteral("Vesk"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
#ifdef Q_OS_WIN
    // A fixed single border: Windows draws no sizing frame and offers no resize cursor.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
#endif
    setFixedSize(kClientWidthTwips / kTwipsPerPixel, kClientHeightTwips / kTwipsPerPixel);
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowColor);
    setPalette(palette);
    setAutoFillBackground(true);
    giveProgramIcon(*this);

    back_ = Picture(QStringLiteral(":/vesk/back.bmp"), QStringLiteral(":/vesk/back@2x.bmp"), "bmp");

    // Later siblings are drawn over earlier ones, and the definition lists the topmost first:
    // create the elements from the last row up, keeping each where the window looks for it.
    const auto table = elementTable();
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        const ElementDef& def = *it;
        const std::string_view name = def.name;
        QObject* made = nullptr;
        switch (def.kind) {
            case ElementKind::Timer: {
                auto* timer = new QTimer(this);
                timer->setInterval(def.interval);
                timer->setTimerType(Qt::PreciseTimer);
                (name == "tmrReverse" ? tmrReverse_ : tmrErase_) = timer;
                made = timer;
                break;
            }
            case ElementKind::Button: {
                auto* button = new QPushButton(QString::fromUtf8(def.caption), this);
                button->setGeometry(def.pixelRect());
                button->setPalette(withColors(button->palette(), QPalette::Button, def));
                auto* style = new PlainFaceStyle(QStyleFactory::create(button->style()->name()));
                style->setParent(button);
                button->setStyle(style);
                // The caption is Japanese too: it is set in the labels' gothic at the button's
                // usual size, so the window draws all its text in one Japanese font.
                button->setFont(
                    labelFont(button->font().pointSizeF() > 0 ? button->font().pointSizeF() : 9.0));
                button->setFocusPolicy(Qt::StrongFocus);
                button->setAutoDefault(true);  // Enter presses it as well as space
                cmdRetire_ = button;
                made = button;
                break;
            }
            case ElementKind::Label: {
                auto* label = new QLabel(QString::fromUtf8(def.caption), this);
                label->setTextFormat(Qt::PlainText);
                label->setGeometry(def.pixelRect());
                label->setAutoFillBackground(true);
                label->setPalette(withColors(label->palette(), QPalette::Window, def));
                label->setFont(labelFont(def.fontPoints));
                label->setAlignment(def.alignment);
                label->setWordWrap(false);
                (name == "Label1" ? label1_ : name == "Label2" ? label2_ : label3_) = label;
                made = label;
                break;
            }
            case ElementKind::Picture: {
                CardElement* card = name == "imgFace" ? new CardElement(this) : nullptr;
                PictureElement* picture = card ? card : new PictureElement(def.stretch, this);
                picture->setGeometry(def.pixelRect());
                if (def.picture == StartPicture::Back) {
                    picture->setPicture(back_);
                } else if (def.picture == StartPicture::Face) {
                    picture->setPicture(
                        Picture(faceFile(def.index, ""), faceFile(def.index, "@2x"), "jpeg"));
                }
                picture->setVisible(def.visible);
                if (card) {
                    imgFace_.at(def.index) = card;
                } else if (name == "imgReverse") {
                    imgReverse_.at(def.index) = picture;
                } else {
                    (name == "imgVesk" ? imgVesk_ : name == "imgUp" ? imgUp_ : imgDown_) = picture;
                }
                made = picture;
                break;
            }
        }
        made->setObjectName(def.qualifiedName());
    }

    for (int i = 0; i < kCardCount; ++i) {
        connect(imgFace_[i], &PictureElement::clicked, this,
                [this, i] { deliver([this, i] { onFaceClick(state_, *this, i); }); });
        connect(imgFace_[i], &CardElement::stepRequested, this,
                [this, i](int direction) { stepFocus(i, direction); });
    }

    for (int i = 0; i < kCardCount; ++i) {
        imgFace_[i]->setAccessibleName(cardName(i) + QStringLiteral(" 裏向き"));
        imgReverse_[i]->setAccessibleName(QStringLiteral("絵札「%1」").arg(faceWords(i)));
    }
    imgVesk_->setAccessibleName(QStringLiteral("カードの裏"));
    imgUp_->setAccessibleName(QStringLiteral("見つけたペア"));
    imgDown_->setAccessibleName(QStringLiteral("見つけたペア"));
    label1_->setAccessibleName(accessibleLabelName(LabelId::Label1, QString()));
    label2_->setAccessibleName(label2_->text());
    label3_->setAccessibleName(accessibleLabelName(LabelId::Label3, QString()));
    cmdRetire_->setAccessibleName(cmdRetire_->text());

    // Tab goes round the ring from card 1 to card 10, then to the button.
    for (int place = 0; place + 1 < kCardCount; ++place) {
        setTabOrder(imgFace_[kRing[place]], imgFace_[kRing[place + 1]]);
    }
    setTabOrder(imgFace_[kRing[kCardCount - 1]], cmdRetire_);

    announcer_ = new Announcer(this);
    announcer_->lower();

    // The push button is a window of its own and stays above every other element.
    cmdRetire_->raise();
    connect(cmdRetire_, &QPushButton::clicked, this,
            [this] { deliver([this] { onRetireClick(state_, *this); }); });
    connect(tmrReverse_, &QTimer::timeout, this,
            [this] { deliver([this] { onReverseTimer(state_, *this); }); });
    connect(tmrErase_, &QTimer::timeout, this,
            [this] { deliver([this] { onEraseTimer(state_, *this); }); });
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

void FrmVesk::deliver(const std::function<void()>& op) {
    if (ended_ || messageOpen_) {
        return;
    }
    op();
    // After the last message box nothing more is said or moved.
    if (!ended_) {
        settleFocus();
        announcer_->flush();
    }
}

CardElement* FrmVesk::nextCardOnBoard(int from, int direction) const {
    const int place = ringPlace(from);
    for (int k = 1; k < kCardCount; ++k) {
        CardElement* card = imgFace_[kRing[(place + direction * k + kCardCount * k) % kCardCount]];
        if (!card->isHidden()) {
            return card;
        }
    }
    return nullptr;
}

void FrmVesk::stepFocus(int from, int direction) {
    if (CardElement* card = nextCardOnBoard(from, direction)) {
        card->setFocus(Qt::OtherFocusReason);
    }
}

void FrmVesk::settleFocus() {
    if (focusLeft_ < 0) {
        return;
    }
    CardElement* next = nextCardOnBoard(focusLeft_, +1);
    focusLeft_ = -1;
    if (next) {
        next->setFocus(Qt::OtherFocusReason);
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

void FrmVesk::stopTimers() {
    tmrReverse_->stop();
    tmrErase_->stop();
}

void FrmVesk::showFace(int pos, int value) {
    imgFace_.at(pos)->setPicture(imgReverse_.at(value)->picture());
    imgFace_[pos]->setAccessibleName(cardName(pos) +
                                     QStringLiteral(" 表「%1」").arg(faceWords(value)));
    announcer_->add(cardWithFace(pos, value));
}

void FrmVesk::showBack(int pos) {
    imgFace_.at(pos)->setPicture(imgVesk_->picture());
    imgFace_[pos]->setAccessibleName(cardName(pos) + QStringLiteral(" 裏向き"));
    // Not announced: the miss was, half a second ago, and a screen reader cuts off what it is
    // saying for each new announcement.
}

void FrmVesk::setCardVisible(int pos, bool visible) {
    CardElement* card = imgFace_.at(pos);
    if (!visible && focusWidget() == card) {
        // Left to Qt, hiding the focused card would pass the focus down the Tab chain at once;
        // settleFocus() passes it on around the ring once the whole pair has gone.
        focusLeft_ = pos;
        card->clearFocus();
    }
    card->setVisible(visible);
    if (!visible) {
        card->setAccessibleName(cardName(pos) + QStringLiteral(" 取り除かれた"));
    }
}

void FrmVesk::showReveal(RevealId half, int value) {
    reveal(half)->setPicture(imgReverse_.at(value)->picture());
    reveal(half)->setAccessibleName(QStringLiteral("見つけたペア「%1」").arg(faceWords(value)));
}

void FrmVesk::setRevealVisible(RevealId half, bool visible) {
    reveal(half)->setVisible(visible);
}

void FrmVesk::setCaption(LabelId label, std::string_view text) {
    QLabel* target = label == LabelId::Label1 ? label1_ : label3_;
    const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    target->setText(caption);
    target->setAccessibleName(accessibleLabelName(label, caption));
    if (!caption.isEmpty()) {
        announcer_->add(label == LabelId::Label1 ? accessibleLabelName(label, caption) : caption);
    }
}

void FrmVesk::setTimerEnabled(TimerId id, bool enabled) {
    QTimer* t = timer(id);
    if (!enabled) {
        t->stop();
    } else if (!t->isActive()) {
        t->start();
    }
}

void FrmVesk::turnMissed(int firstValue, int secondValue) {
    announcer_->add(
        QStringLiteral("はずれ「%1」「%2」").arg(faceWords(firstValue), faceWords(secondValue)));
}

// The word is said as it shows up, and again with the cards and the count when the pair leaves
// the board (a second after the turn's announcement, which that may have cut off).
void FrmVesk::pairFound(int upperValue) {
    announcer_->add(pairWord(upperValue));
}

void FrmVesk::pairRemoved(int firstPos, int secondPos, int upperValue) {
    announcer_->add(pairWord(upperValue) + QLatin1Char(' ') + cardName(firstPos) +
                    QStringLiteral("と") + cardName(secondPos) + QStringLiteral(" 取り除かれた、") +
                    accessibleLabelName(LabelId::Label1, label1_->text()));
}

// In this game a message always comes just before the end of the program, so no timer may
// fire behind the box.
void FrmVesk::showMessage(std::string_view text) {
    stopTimers();
    // The box is read out as an alert; nothing is announced behind it. A focused card of the
    // last pair has already handed the focus to the button.
    announcer_->discard();
    settleFocus();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Vesk"),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    // Japanese text, set in the same gothic as the button (see build()).
    box.setFont(cmdRetire_->font());
    messageOpen_ = true;
    box.exec();
    messageOpen_ = false;
}

void FrmVesk::endProgram() {
    ended_ = true;
    stopTimers();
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
    ended_ = true;
    stopTimers();
    event->accept();
}

}  // namespace vesk
