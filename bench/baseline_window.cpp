// The benchmark's floor: the least a Qt Widgets program does to put a window of Vesk's size on
// the screen. It starts exactly as the game does (same QApplication, platform, style and
// build flags) and opens one empty window of the game's size titled "Baseline".
//
// It also answers clicks, so that the benchmark can measure what Qt itself costs between an X
// click and a repaint reaching the screen, and how late a PreciseTimer repaint lands: a left
// click paints a 67x73 square where Vesk's first card lies, a right click likewise; the square
// goes away after the game's flip-back delay (left) or its removal delay (right). None of this runs
// before the first click.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <array>

#include "oracle.h"

namespace {

class BaselineWindow : public QWidget {
  public:
    BaselineWindow() {
        setWindowTitle(QStringLiteral("Baseline"));
        setFixedSize(vesk::oracle::kClientWidth, vesk::oracle::kClientHeight);
        clear_.setSingleShot(true);
        clear_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&clear_, &QTimer::timeout, this, [this] {
            shown_ = -1;
            update(kSquare);
        });
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool left = event->button() == Qt::LeftButton;
        if (!left && event->button() != Qt::RightButton) {
            return;
        }
        shown_ = (shown_ + 1) % static_cast<int>(kColors.size());
        update(kSquare);
        clear_.start(left ? vesk::oracle::kFlipBackDelay : vesk::oracle::kRemovalDelay);
    }

    void paintEvent(QPaintEvent*) override {
        if (shown_ >= 0) {
            QPainter(this).fillRect(kSquare, kColors[static_cast<std::size_t>(shown_)]);
        }
    }

  private:
    // Where the game's first card lies.
    static constexpr QRect kSquare{vesk::oracle::kCardRects[0].x, vesk::oracle::kCardRects[0].y,
                                   vesk::oracle::kCardRects[0].w, vesk::oracle::kCardRects[0].h};
    static constexpr std::array<QColor, 3> kColors{QColor(200, 40, 40), QColor(40, 160, 40),
                                                   QColor(40, 40, 200)};
    QTimer clear_;
    int shown_ = -1;
};

}  // namespace

int main(int, char** argv) {
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    BaselineWindow window;
    window.show();
    return QApplication::exec();
}
