#include "window/program_icon.h"

#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QResource>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

#include "assets/icon_sizes.h"

namespace vesk {

namespace {

template <std::size_t N>
bool contains(const std::array<int, N>& sides, int side) {
    return std::find(sides.begin(), sides.end(), side) != sides.end();
}

// The drawing `side` pixels wide from its plain pixels, which stay in the program's bytes. Null if
// the resource is not the size it should be.
QImage storedPixels(int side) {
    const QResource resource(QStringLiteral(":/vesk/vesk-%1.rgba").arg(side));
    const QByteArray bytes = resource.uncompressedData();
    if (bytes.size() != qsizetype{side} * side * 4) {
        return {};
    }
    const QImage pixels(reinterpret_cast<const uchar*>(bytes.constData()), side, side, side * 4,
                        QImage::Format_RGBA8888);
    // Stored as they are, the bytes are the program's own and stay put; otherwise they are a
    // copy that ends with this function.
    return resource.compressionAlgorithm() == QResource::NoCompression ? pixels : pixels.copy();
}

// Each size is made when it is asked for and not kept: the X window icon takes all of them at
// once, and they are hardly ever drawn again.
class ProgramIconEngine : public QIconEngine {
  public:
    // `framePainted` turns true once the window has painted its first frame.
    explicit ProgramIconEngine(std::shared_ptr<const bool> framePainted)
        : framePainted_(std::move(framePainted)) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kWindowIconSizes) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }

    // The smallest drawing at least as large as asked for, reduced if need be; above the
    // largest, the largest as it is (an icon may come smaller than asked, never larger, and a
    // screen of scale 2 asks for twice every size).
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int wanted = std::max(size.width(), size.height());
        const auto found = std::lower_bound(kPlainIconSizes.begin(), kPlainIconSizes.end(), wanted);
        const int side = found == kPlainIconSizes.end() ? kPlainIconSizes.back() : *found;
        if (!*framePainted_ && !contains(kEarlyWindowIconSizes, side)) {
            return {};
        }
        const QImage stored = storedPixels(side);
        if (stored.isNull() || side <= wanted) {
            return QPixmap::fromImage(stored);
        }
        return QPixmap::fromImage(stored.scaled(QSize(side, side).scaled(size, Qt::KeepAspectRatio),
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), shown);
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(framePainted_); }

  private:
    std::shared_ptr<const bool> framePainted_;
};

// Notes the window's first paint at once, so that the icon has every size from then on, and
// gives the window its icon again from the event loop, after the frame has gone to the screen.
class FirstFrameWatch : public QObject {
  public:
    FirstFrameWatch(QWidget& window, std::shared_ptr<bool> framePainted)
        : QObject(&window), window_(window), framePainted_(std::move(framePainted)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !*framePainted_) {
            *framePainted_ = true;
            window_.removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                window_.setWindowIcon(window_.windowIcon());
                deleteLater();
            });
        }
        return false;
    }

  private:
    QWidget& window_;
    std::shared_ptr<bool> framePainted_;
};

}  // namespace

void giveProgramIcon(QWidget& window) {
    auto framePainted = std::make_shared<bool>(false);
    window.setWindowIcon(QIcon(new ProgramIconEngine(framePainted)));
    new FirstFrameWatch(window, std::move(framePainted));
}

}  // namespace vesk
