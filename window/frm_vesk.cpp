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

#include "window/accessibility.h"
#include "window/announcer.h"
#include "window/card_element.h"
#include "window/element_table.h"
#include "window/label_font.h"
#include "window/picture_element.h"
#include "window/program_icon.h"

namespace vesk {

namespace {

// The two characters each face picture carries: value v + 5 holds the first half of a word,
// value v the second, as drawn on the pictures.
constexpr const char* kFaceWords[kCardCount] = {"一会", "風月", "知新", "転結", "伝心",
                                                "一期", "花鳥", "温故", "起承", "以心"};

QString faceWords(int value) {
    return QString::fromUtf8(kFaceWords[value]);
}

QString cardName(int pos) {
    return QStringLiteral("カード%1").arg(pos + 1);
}

// "カード3「知新」": the card and the face it shows, as the announcements say it.
QString cardWithFace(int pos, int value) {
    return cardName(pos) + QStringLiteral("「%1」").arg(faceWords(value));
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

// A button face in its own colour: the platform's style draws the frame, the focus and the pressed
// look, and the face inside the frame is then filled with the palette's button colour, plain,
// where the style would shade it. (A style sheet would do the same at the price of the style
// sheet machinery, some megabytes at start-up.)
class PlainFaceStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_PanelButtonCommand && !(option->state & State_Sunken)) {
            // Inside the outline and the inner light line that frame the face.
            painter->fillRect(option->rect.adjusted(2, 2, -2, -2), option->palette.button());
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
                // The caption is Japanese too: set it in the labels' gothic at the usual size
                // rather than in a Latin font with katakana borrowed from a fixed-pitch one
                // (which also meant loading a second Japanese font at start-up).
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

    // Tab goes from card 1 to card 10, then to the button.
    for (int i = 0; i + 1 < kCardCount; ++i) {
        setTabOrder(imgFace_[i], imgFace_[i + 1]);
    }
    setTabOrder(imgFace_[kCardCount - 1], cmdRetire_);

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
// just the first family of its list that is installed (see withFirstInstalledFamily).
void FrmVesk::settleFonts() {
    const QStringList installed = QFontDatabase::families();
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
    for (int k = 1; k < kCardCount; ++k) {
        CardElement* card = imgFace_[(from + direction * k + kCardCount * k) % kCardCount];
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

void FrmVesk::faceDown(int pos) {
    faceUp_.removeIf([pos](const QPair<int, int>& up) { return up.first == pos; });
}

void FrmVesk::showFace(int pos, int value) {
    imgFace_.at(pos)->setPicture(imgReverse_.at(value)->picture());
    imgFace_[pos]->setAccessibleName(cardName(pos) +
                                     QStringLiteral(" 表「%1」").arg(faceWords(value)));
    faceDown(pos);
    faceUp_.append({pos, value});
    announcer_->add(cardWithFace(pos, value));
}

void FrmVesk::showBack(int pos) {
    imgFace_.at(pos)->setPicture(imgVesk_->picture());
    imgFace_[pos]->setAccessibleName(cardName(pos) + QStringLiteral(" 裏向き"));
    faceDown(pos);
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
        faceDown(pos);
        removedNow_.append(cardName(pos));
    }
}

void FrmVesk::showReveal(RevealId half, int value) {
    revealWords_[half == RevealId::imgUp ? 0 : 1] = faceWords(value);
    reveal(half)->setPicture(imgReverse_.at(value)->picture());
    reveal(half)->setAccessibleName(QStringLiteral("見つけたペア「%1」").arg(faceWords(value)));
}

void FrmVesk::setRevealVisible(RevealId half, bool visible) {
    const bool shown = !reveal(half)->isHidden();
    reveal(half)->setVisible(visible);
    // The two halves come and go together: the word is announced once when it shows up, and
    // once more with the cards and the count when the pair leaves the board (a second after
    // the turn's announcement, which that may have cut off).
    if (half != RevealId::imgDown || visible == shown) {
        return;
    }
    const QString word = QStringLiteral("ペア「%1%2」").arg(revealWords_[0], revealWords_[1]);
    if (visible) {
        announcer_->add(word);
    } else if (!removedNow_.isEmpty()) {
        announcer_->add(word + QLatin1Char(' ') + removedNow_.join(QStringLiteral("と")) +
                        QStringLiteral(" 取り除かれた、") +
                        accessibleLabelName(LabelId::Label1, label1_->text()));
    }
    removedNow_.clear();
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
    // A miss is the turn that leaves its two cards to be turned back.
    if (id == TimerId::tmrReverse && enabled && faceUp_.size() == 2) {
        announcer_->add(QStringLiteral("はずれ「%1」「%2」")
                            .arg(faceWords(faceUp_[0].second), faceWords(faceUp_[1].second)));
    }
    QTimer* t = timer(id);
    if (!enabled) {
        t->stop();
    } else if (!t->isActive()) {
        t->start();
    }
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
