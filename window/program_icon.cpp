#include "window/program_icon.h"

#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <memory>

namespace vesk {

namespace {

constexpr std::array<int, 7> kSides{16, 24, 32, 48, 64, 128, 256};
// The sizes a title bar and a task bar draw a window icon at, the only ones handed out before the
// window's first frame: every size the X window icon carries is converted and sent to the server
// before the window is mapped, even with nothing to decode.
constexpr std::array<int, 2> kEarlySides{16, 32};

bool isEarly(int side) {
    return std::find(kEarlySides.begin(), kEarlySides.end(), side) != kEarlySides.end();
}

// The early sizes as their pixels (vesk-SIZE.rgba: red, green, blue and alpha bytes, rows from
// the top), so that nothing is decoded for them while the window is being put up. Null if the
// resource is not the size it should be.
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

// Each size is read when it is asked for and not kept: the X window icon takes all of them at
// once, and they are hardly ever drawn again.
class ProgramIconEngine : public QIconEngine {
  public:
    // `framePainted` turns true once the window has painted its first frame.
    explicit ProgramIconEngine(std::shared_ptr<const bool> framePainted)
        : framePainted_(std::move(framePainted)) {}

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kSides) {
            sizes.append(QSize(side, side));
        }
        return sizes;
    }

    // The smallest drawing at least as large as asked for, reduced if need be; above the
    // largest, the largest as it is (an icon may come smaller than asked, never larger, and a
    // 2x screen asks for twice every size).
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int wanted = std::max(size.width(), size.height());
        const auto found = std::lower_bound(kSides.begin(), kSides.end(), wanted);
        const int side = found == kSides.end() ? kSides.back() : *found;
        if (!isEarly(side) && !*framePainted_) {
            return {};
        }
        if (isEarly(side)) {
            if (const QImage stored = storedPixels(side); !stored.isNull()) {
                return QPixmap::fromImage(
                    side > wanted
                        ? stored.scaled(QSize(side, side).scaled(size, Qt::KeepAspectRatio),
                                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        : stored);
            }
        }
        QImageReader reader(QStringLiteral(":/vesk/vesk-%1.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        if (side > wanted) {
            reader.setScaledSize(QSize(side, side).scaled(size, Qt::KeepAspectRatio));
        }
        return QPixmap::fromImageReader(&reader);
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
