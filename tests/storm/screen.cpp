/*
 * Reads the board from a grab of the client area by comparing pixels with the game's own pictures.
 * read first checks whether the reveal is shown by testing one pixel of each half for exact pink.
 * If it is shown, read decodes the word, then classifies each card place, leaving out the pixels
 * under the reveal. The constructor loads every picture once from Qt resources, scaled to card
 * size and to reveal-half size, and the comparisons reuse them. allGone is a separate whole-board
 * test for the cleared board.
 */
#include "screen.h"

#include "qimage_pixels.h"

#include <QImage>
#include <QString>

#include <cstdlib>
#include <stdexcept>

namespace vesk::storm {

namespace {

using xdriver::Image;
using xdriver::Rgb;
using xdriver::toImage;

// The window's background, which is all a removed card's place shows.
constexpr Rgb kPink{255, 192, 192};

// Below this mean difference a place shows the picture (scaling and rounding); the two faces of
// one colour, which differ only in their characters, are far above it.
constexpr double kSamePicture = 6.0;

// Throws rather than return an empty image, so a BoardReader never compares against a missing
// picture. The aspect ratio is ignored so the result has exactly width × height pixels and lines
// up pixel for pixel with the screen.
Image picture(const QString& name, int width, int height) {
    const QImage loaded(":/vesk/" + name);
    if (loaded.isNull()) {
        throw std::runtime_error("cannot load the picture " + name.toStdString());
    }
    return toImage(loaded.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Tolerance 0 demands exact pink; the card checks allow 2 for rounding.
bool isPink(Rgb p, int tolerance) {
    return xdriver::channelDistance(p, kPink) <= tolerance;
}

}  // namespace

// Look::Other breaks out of the switch, so it and any value outside the enum get "OTHER".
const char* lookName(Look look) {
    switch (look) {
        case Look::Back:
            return "back";
        case Look::Face:
            return "face";
        case Look::Gone:
            return "gone";
        case Look::Hidden:
            return "hidden";
        case Look::Other:
            break;
    }
    return "OTHER";
}

int BoardView::facesUp() const {
    int faces = 0;
    for (const CardView& card : cards) {
        faces += card.look == Look::Face ? 1 : 0;
    }
    return faces;
}

std::uint16_t BoardView::goneMask() const {
    std::uint16_t mask = 0;
    for (int pos = 0; pos < kCards; ++pos) {
        if (cards[pos].look == Look::Gone) {
            mask |= static_cast<std::uint16_t>(1u << pos);
        }
    }
    return mask;
}

std::string BoardView::describe() const {
    std::string text;
    for (int pos = 0; pos < kCards; ++pos) {
        text += std::to_string(pos) + ":" + lookName(cards[pos].look);
        if (cards[pos].look == Look::Face) {
            text += "(" + std::to_string(cards[pos].value) + ")";
        }
        text += " ";
    }
    if (revealPair) {
        // revealPair holds the upper half's face, 5 to 9, so the lower is five less: 7 prints as
        // 7/2.
        text += "reveal " + std::to_string(*revealPair) + "/" + std::to_string(*revealPair - 5);
    } else {
        text += revealShown ? "reveal UNREADABLE" : "no reveal";
    }
    return text;
}

// Dividing by 3 × counted gives a per-channel mean. For example, one pixel off by (6, 0, 0) alone
// gives 2.0. Nothing is bounds-checked, so the picture placed at (x, y) must lie inside screen.
double meanDifference(const Image& screen, int x, int y, const Image& picture, const Rect* skip) {
    long sum = 0;
    long counted = 0;
    for (int row = 0; row < picture.height; ++row) {
        for (int col = 0; col < picture.width; ++col) {
            if (skip != nullptr && skip->contains(x + col, y + row)) {
                continue;
            }
            const Rgb a = screen.at(x + col, y + row);
            const Rgb b = picture.at(col, row);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ++counted;
        }
    }
    return counted == 0 ? -1.0 : static_cast<double>(sum) / (3.0 * static_cast<double>(counted));
}

BoardReader::BoardReader() {
    const Rect& card = kCardRects[0];
    // Every place is compared against pictures at card 0's size, so all card rects must share it.
    back_ = picture("back.bmp", card.w, card.h);
    for (int v = 0; v < kCards; ++v) {
        const QString name = QString("face%1.jpg").arg(v);
        faces_[v] = picture(name, card.w, card.h);
        revealed_[v] = picture(name, kRevealUp.w, kRevealUp.h);
    }
}

CardView BoardReader::readCard(const Image& client, int pos, bool revealShown) const {
    const Rect& r = kCardRects[pos];
    const Rect* skip = revealShown ? &kReveal : nullptr;
    CardView card;
    const double toBack = meanDifference(client, r.x, r.y, back_, skip);
    // Only when skip covers every pixel of the place: the whole card is under the reveal.
    if (toBack < 0) {
        card.look = Look::Hidden;
        return card;
    }
    if (toBack < kSamePicture) {
        card.look = Look::Back;
        return card;
    }
    // Back is tested before Gone and Gone before the faces. Pink with tolerance 2 is what tells a
    // bare place apart; a place matching nothing keeps Look::Other.
    bool allPink = true;
    for (int y = r.y; y < r.bottom() && allPink; ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            if ((skip == nullptr || !skip->contains(x, y)) && !isPink(client.at(x, y), 2)) {
                allPink = false;
                break;
            }
        }
    }
    if (allPink) {
        card.look = Look::Gone;
        return card;
    }
    for (int v = 0; v < kCards; ++v) {
        if (meanDifference(client, r.x, r.y, faces_[v], skip) < kSamePicture) {
            card.look = Look::Face;
            card.value = v;
            return card;
        }
    }
    return card;
}

std::optional<int> BoardReader::readRevealHalf(const Image& client, const Rect& half) const {
    for (int v = 0; v < kCards; ++v) {
        // The first face under kSamePicture wins; the threshold keeps faces of one colour apart.
        if (meanDifference(client, half.x, half.y, revealed_[v]) < kSamePicture) {
            return v;
        }
    }
    return std::nullopt;
}

BoardView BoardReader::read(const Image& client) const {
    BoardView view;
    // Left of every card and label the reveal covers, each half shows only pink while hidden.
    view.revealShown = !isPink(client.at(kRevealUp.x + 4, kRevealUp.y + 4), 0) ||
                       !isPink(client.at(kRevealDown.x + 4, kRevealDown.y + 4), 0);
    if (view.revealShown) {
        const auto upper = readRevealHalf(client, kRevealUp);
        const auto lower = readRevealHalf(client, kRevealDown);
        // A word is taken only when the halves are partners. Otherwise revealShown stays true with
        // no revealPair, which describe prints as UNREADABLE.
        if (upper && lower && *upper >= 5 && *lower == *upper - 5) {
            view.revealPair = *upper;
        }
    }
    // Cards are read after the reveal test so that readCard can skip the reveal's pixels.
    for (int pos = 0; pos < kCards; ++pos) {
        view.cards[pos] = readCard(client, pos, view.revealShown);
    }
    return view;
}

// No pixels are skipped, so a reveal still shown over any place makes this false.
bool BoardReader::allGone(const Image& client) const {
    for (const Rect& r : kCardRects) {
        for (int y = r.y; y < r.bottom(); ++y) {
            for (int x = r.x; x < r.right(); ++x) {
                if (!isPink(client.at(x, y), 2)) {
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace vesk::storm
