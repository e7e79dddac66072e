// The window on a screen of QT_SCALE_FACTOR device pixels per pixel (ctest runs this program once
// for each of 1x, 1.25x, 1.5x and 2x; the scale is set before the application starts, as a player
// sets it): the same layout everywhere, and pictures drawn for the screen rather than blown up
// from their ordinary drawing.
#include <QApplication>
#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <cmath>
#include <memory>

#include "tests/oracle/oracle_qt.h"
#include "window/frm_vesk.h"
#include "window/picture_element.h"

using namespace vesk;

namespace {

// Detail a picture holds beyond what its ordinary drawing can carry: the mean squared
// difference (per channel, 0-255) between the picture and itself reduced to the ordinary
// drawing's own size and enlarged again. A 1x drawing merely stretched has little of it.
double detailBeyond1x(const QImage& shown, QSize size1x) {
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    if (image.size() == size1x) {
        return 0;
    }
    const QImage blurred =
        image.scaled(size1x, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = blurred.pixel(x, y);
            for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                sum += double(d) * d;
            }
        }
    }
    return sum / (3.0 * image.width() * image.height());
}

QRect deviceRect(QRect logical, qreal ratio) {
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toRect();
}

// The largest share of pixels of `a` and `b` that differ by more than `tolerance` in a channel.
double shareDiffering(const QImage& a, const QImage& b, int tolerance) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > tolerance ||
                         std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                         std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    }
    return double(differing) / (a.width() * a.height());
}

}  // namespace

class ScaleTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<FrmVesk> frm;

    // Deals the cards in order (position p holds face value p).
    void open() {
        frm = std::make_unique<FrmVesk>([] { return 0.0f; });
        frm->move(20, 20);
        frm->start();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }

    QImage grab() const { return frm->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // An element's rectangle as the screen shows it, one device pixel in from each edge
    // (fractional scales share the edge pixel with the neighbour).
    static QImage inner(const QImage& shot, QRect logical, qreal ratio) {
        return shot.copy(deviceRect(logical, ratio).adjusted(1, 1, -1, -1));
    }
    QImage card(const QImage& shot, int pos, qreal ratio) const {
        return inner(shot, findCard(pos), ratio);
    }
    // The ordinary drawing's size, in proportion to the inner part of `logical` on this screen.
    static QSize carried(const Picture& picture, QRect logical, qreal ratio) {
        const QSize full = deviceRect(logical, ratio).size();
        return QSizeF(picture.size().width() * (full.width() - 2.0) / full.width(),
                      picture.size().height() * (full.height() - 2.0) / full.height())
            .toSize();
    }
    static QRect findCard(int pos) {
        return oracle::toQRect(oracle::kCardRects.at(static_cast<std::size_t>(pos)));
    }
    // What the ordinary drawing looks like merely stretched over `logical` on this screen.
    static QImage stretched1x(const Picture& picture, QRect logical, qreal ratio) {
        const QRect r = deviceRect(logical, ratio);
        return picture.at(picture.size(), 1.0)
            .scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(QPoint(0, 0), r.size()).adjusted(1, 1, -1, -1));
    }
    const Picture& storePicture(const QString& name) const {
        return frm->findChild<PictureElement*>(name)->picture();
    }

  private slots:
    void cleanup() { frm.reset(); }

    void scales() {
        bool given = false;
        const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
        QVERIFY2(given && ratio >= 1, "QT_SCALE_FACTOR names no scale");
        const QString screen = QString::number(ratio) + 'x';
        open();
        QCOMPARE(frm->devicePixelRatioF(), ratio);

        // The window keeps its size in pixels of the desktop, and every element its place.
        const QSize client(oracle::kClientWidth, oracle::kClientHeight);
        QCOMPARE(frm->size(), client);
        QCOMPARE(frm->minimumSize(), frm->maximumSize());
        const QImage shot = grab();
        QCOMPARE(shot.size(), (QSizeF(client) * ratio).toSize());
        for (const oracle::Place& place : oracle::kPlaces) {
            const QString name = oracle::toQString(place.name);
            auto* w = frm->findChild<QWidget*>(name);
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(w->geometry(), oracle::toQRect(place.rect));
        }
        // Unclipped, in place and drawn from the right drawing: every card shows the whole
        // back as the picture gives it for this screen, and the corners of the labels and the
        // button show their own colours.
        const Picture& back = storePicture("imgVesk");
        const QRect cardDevice = deviceRect(findCard(0), ratio);
        const QImage expectedBack =
            back.at(cardDevice.size(), ratio)
                .toImage()
                .convertToFormat(QImage::Format_RGB32)
                .copy(QRect(QPoint(0, 0), cardDevice.size()).adjusted(1, 1, -1, -1));
        for (int pos = 0; pos < kCardCount; ++pos) {
            const QImage shown = card(shot, pos, ratio);
            QVERIFY2(shareDiffering(shown, expectedBack, 24) < 0.02,
                     qPrintable(QStringLiteral("card %1").arg(pos)));
        }
        const auto colourAt = [&](QPoint logical) {
            return shot.pixelColor((QPointF(logical) * ratio).toPoint() + QPoint(1, 1));
        };
        // The empty labels' corners, two pixels in (a device pixel more, see colourAt).
        for (const oracle::Label& label : {oracle::kCounter, oracle::kComment}) {
            const QRect r = oracle::toQRect(label.rect);
            QCOMPARE(colourAt(r.topLeft() + QPoint(2, 2)), oracle::toQColor(label.back));
            QCOMPARE(colourAt(r.bottomRight() - QPoint(3, 3)), oracle::toQColor(label.back));
        }
        const QColor pink = oracle::toQColor(oracle::kPink);
        QCOMPARE(colourAt({2, 2}), pink);  // the window's corners
        QCOMPARE(colourAt({client.width() - 4, client.height() - 4}), pink);

        // The retire button's face is plain yellow inside its frame, above and below the
        // caption, and its frame is the style's own, not yellow.
        const QRect button = oracle::toQRect(oracle::kRetire);
        QVERIFY(frm->findChild<QPushButton*>("cmdRetire")->hasFocus());
        const QRect face = deviceRect(button, ratio);
        const QColor yellow = oracle::toQColor(oracle::kYellow);
        for (const QRect band : {QRect(face.left() + 3 * ratio, face.top() + 3 * ratio,
                                       face.width() - 6 * ratio, 7 * ratio),
                                 QRect(face.left() + 3 * ratio, face.bottom() - 9 * ratio,
                                       face.width() - 6 * ratio, 6 * ratio)}) {
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = band.left(); x <= band.right(); ++x) {
                    QVERIFY2(shot.pixelColor(x, y) == yellow,
                             qPrintable(QStringLiteral("%1 at %2,%3")
                                            .arg(shot.pixelColor(x, y).name())
                                            .arg(x)
                                            .arg(y)));
                }
            }
        }
        QVERIFY(shot.pixelColor(face.left(), face.center().y()) != yellow);
        QVERIFY(shot.pixelColor(face.right(), face.center().y()) != yellow);

        // Sharp: the back on a card and a face in the found pair, where the ordinary drawing
        // would be enlarged most, hold detail their ordinary drawings cannot carry. At 1x the
        // ordinary drawing is what is shown.
        const Picture& facePicture = storePicture("imgReverse(3)");
        const QRect cardRect = findCard(0);
        const QRect revealDown = oracle::toQRect(oracle::kRevealDown);
        QTest::mouseClick(frm->windowHandle(), Qt::LeftButton, {}, findCard(3).center());
        QTest::mouseClick(frm->windowHandle(), Qt::LeftButton, {}, findCard(8).center());
        const QImage shownBack = card(shot, 0, ratio);
        const QImage shownFace = inner(grab(), revealDown, ratio);
        const double backDetail = detailBeyond1x(shownBack, carried(back, cardRect, ratio));
        const double faceDetail =
            detailBeyond1x(shownFace, carried(facePicture, revealDown, ratio));
        const double backStretched =
            detailBeyond1x(stretched1x(back, cardRect, ratio), carried(back, cardRect, ratio));
        const double faceStretched = detailBeyond1x(stretched1x(facePicture, revealDown, ratio),
                                                    carried(facePicture, revealDown, ratio));
        qInfo("%s: detail beyond 1x, shown / stretched from 1x: back %.1f / %.1f, face %.1f / %.1f",
              qPrintable(screen), backDetail, backStretched, faceDetail, faceStretched);
        if (ratio == 1.0) {
            QCOMPARE(shownBack, stretched1x(back, cardRect, ratio));
            QCOMPARE(shownFace, stretched1x(facePicture, revealDown, ratio));
        } else {
            QVERIFY2(backDetail > 1.5 * backStretched, "the back is blown up from 1x");
            QVERIFY2(faceDetail > 1.5 * faceStretched, "the face is blown up from 1x");
        }
    }
};

QTEST_MAIN(ScaleTest)
#include "scale_test.moc"
