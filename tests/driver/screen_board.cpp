/*
 * Turns a grab of the game's client area into a BoardView. BoardReader loads the game's pictures
 * from Qt resources once and scales them to card size and to reveal-half size. read first decides
 * whether the reveal covers the middle, then classifies each card place against those pictures
 * with meanDifference, leaving out the reveal's area. Last, it checks each label for pixels of
 * that label's text colour. The free helpers work on any Image and Rect.
 */
#include "screen_board.h"

#include "qimage_pixels.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vesk::screen {

namespace {

using xdriver::Image;
using xdriver::Rgb;
using xdriver::toImage;

Image picture(const QString& name, int width, int height) {
    const QImage loaded(":/vesk/" + name);
    if (loaded.isNull()) {
        throw std::runtime_error("cannot load the picture " + name.toStdString());
    }
    // Scaling ignores the aspect ratio and uses smooth filtering; a missing resource throws
    // instead of giving an empty picture.
    return toImage(loaded.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool isPink(Rgb p, int tolerance) {
    return xdriver::channelDistance(p, kPink) <= tolerance;
}

// Whether more than half a per cent of the pixels of `r` have the text colour `is`.
bool hasText(const Image& image, const Rect& r, const std::function<bool(Rgb)>& is) {
    int count = 0;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            count += is(image.at(x, y)) ? 1 : 0;
        }
    }
    // Example: Label1 is 121×41 = 4961 pixels, so more than 24.8, that is at least 25, must match.
    return static_cast<double>(count) > 0.005 * r.w * r.h;
}

// Whether the card at `r` wears the focus frame: at the middle of each side, as far as `skip`
// leaves it in view, the outer two pixels are black and the inner two white. No picture's edge
// looks like that.
bool hasFocusFrame(const Image& client, const Rect& r, const Rect* skip) {
    // Counts only the probes actually looked at; a probe inside `skip` passes without being
    // counted.
    int checked = 0;
    auto band = [&](int x, int y, int depth) {
        if (skip != nullptr && skip->contains(x, y)) {
            return true;
        }
        ++checked;
        const Rgb p = client.at(x, y);
        // Depths 0 and 1, the outer two, must be dark, with every channel below 60; depths 2 and 3
        // must be light, with every channel above 200.
        return depth < 2 ? std::max({p.r, p.g, p.b}) < 60 : std::min({p.r, p.g, p.b}) > 200;
    };
    const int midX = r.x + r.w / 2;
    const int midY = r.y + r.h / 2;
    // Probes the middle of the top, bottom, left and right edges at each depth going inward: 16
    // probes when the frame is 4 wide.
    for (int d = 0; d < kFocusFrameWidth; ++d) {
        if (!band(midX, r.y + d, d) || !band(midX, r.bottom() - 1 - d, d) ||
            !band(r.x + d, midY, d) || !band(r.right() - 1 - d, midY, d)) {
            return false;
        }
    }
    // At least 8 probes must have been seen, so a place that lies mostly under the reveal is not
    // called framed on too little evidence.
    return checked >= 2 * kFocusFrameWidth;
}

}  // namespace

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
            // One bit per removed place: places 0 and 3 gone give 0b1001 = 9.
            mask |= static_cast<std::uint16_t>(1u << pos);
        }
    }
    return mask;
}

int BoardView::framedCount() const {
    int framed = 0;
    for (const CardView& card : cards) {
        framed += card.framed ? 1 : 0;
    }
    return framed;
}

int BoardView::framed() const {
    for (int pos = 0; pos < kCards; ++pos) {
        if (cards[pos].framed) {
            return pos;
        }
    }
    return -1;
}

std::string BoardView::describe() const {
    std::string text;
    for (int pos = 0; pos < kCards; ++pos) {
        text += std::to_string(pos) + ":" + lookName(cards[pos].look);
        if (cards[pos].look == Look::Face) {
            text += "(" + std::to_string(cards[pos].value) + ")";
        }
        text += cards[pos].framed ? "[focus] " : " ";
    }
    if (revealPair) {
        // The lower half's value is the upper one less 5, as read() demands before it sets
        // revealPair.
        text += "reveal " + std::to_string(*revealPair) + "/" + std::to_string(*revealPair - 5);
    } else {
        text += revealShown ? "reveal UNREADABLE" : "no reveal";
    }
    return text;
}

Rgb faceColour(const Image& image, const Rect& r) {
    std::vector<int> red, green, blue;
    auto take = [&](int x, int y) {
        const Rgb p = image.at(r.x + x, r.y + y);
        red.push_back(p.r);
        green.push_back(p.g);
        blue.push_back(p.b);
    };
    const int inset = 3;
    // The ring lies 3 pixels in from each edge. Its side columns start one row lower and end one
    // row higher, so the corners are not taken twice; a 67×73 place gives 2·61 + 2·65 = 252
    // samples.
    for (int x = inset; x < r.w - inset; ++x) {
        take(x, inset);
        take(x, r.h - 1 - inset);
    }
    for (int y = inset + 1; y < r.h - 1 - inset; ++y) {
        take(inset, y);
        take(r.w - 1 - inset, y);
    }
    auto median = [](std::vector<int>& v) {
        // nth_element puts the middle value in place without a full sort; with an even count it
        // takes the upper of the two middle values.
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return static_cast<std::uint8_t>(v[v.size() / 2]);
    };
    return Rgb{median(red), median(green), median(blue)};
}

bool sameColour(Rgb a, Rgb b) {
    return xdriver::channelDistance(a, b) <= 20;
}

double fractionNear(const Image& image, const Rect& r, Rgb colour, int tolerance) {
    int count = 0;
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            count += xdriver::channelDistance(image.at(x, y), colour) <= tolerance ? 1 : 0;
        }
    }
    return static_cast<double>(count) / static_cast<double>(r.w * r.h);
}

double meanDifference(const Image& screen, int x, int y, const Image& picture, const Rect* skip,
                      int inset) {
    long sum = 0;
    long counted = 0;
    // Only the picture's inner part is compared: `inset` rows and columns are trimmed from every
    // side of both the picture and the screen area.
    for (int row = inset; row < picture.height - inset; ++row) {
        for (int col = inset; col < picture.width - inset; ++col) {
            if (skip != nullptr && skip->contains(x + col, y + row)) {
                continue;
            }
            const Rgb a = screen.at(x + col, y + row);
            const Rgb b = picture.at(col, row);
            // The sum runs over three channels, hence the 3.0 below: the result is the average
            // per-channel difference, from 0 to 255.
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ++counted;
        }
    }
    // -1 means every pixel was skipped, which readCard takes as Hidden.
    return counted == 0 ? -1.0 : static_cast<double>(sum) / (3.0 * static_cast<double>(counted));
}

const BoardReader& BoardReader::shared() {
    // A function-local static is built once, on the first call; C++ makes that first build
    // thread-safe.
    static const BoardReader loaded;
    return loaded;
}

BoardReader::BoardReader() {
    const Rect& card = kCardRects[0];
    // The first place's size is used for every picture, so every card place is taken to be that
    // size.
    back_ = picture("back.bmp", card.w, card.h);
    for (int v = 0; v < kCards; ++v) {
        const QString name = QString("face%1.jpg").arg(v);
        faces_[v] = picture(name, card.w, card.h);
        revealed_[v] = picture(name, kRevealUp.w, kRevealUp.h);
    }
}

CardView BoardReader::readCard(const Image& client, int pos, bool revealShown) const {
    const Rect& r = kCardRects[pos];
    // While the reveal is shown, its pixels are left out of every comparison and every pink test
    // for this place.
    const Rect* skip = revealShown ? &kReveal : nullptr;
    CardView card;
    // A framed card is read inside its frame.
    card.framed = hasFocusFrame(client, r, skip);
    const int inset = card.framed ? kFocusFrameWidth : 0;
    const double toBack = meanDifference(client, r.x, r.y, back_, skip, inset);
    if (toBack < 0) {
        card.look = Look::Hidden;
        return card;
    }
    // The back is tested before Gone and the faces, so a face-down card costs one comparison.
    if (toBack < kSamePicture) {
        card.look = Look::Back;
        return card;
    }
    // A framed place is never taken as Gone, and its pink scan is skipped; pixels under the reveal
    // are ignored, and tolerance 2 allows slight rounding.
    bool allPink = !card.framed;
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
    // The faces are tried from 0 to 9 and the first below kSamePicture wins. The background is
    // read inside the inset, so a focus frame is never sampled.
    for (int v = 0; v < kCards; ++v) {
        if (meanDifference(client, r.x, r.y, faces_[v], skip, inset) < kSamePicture) {
            card.look = Look::Face;
            card.value = v;
            card.background = faceColour(
                client, Rect{r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset});
            return card;
        }
    }
    // Anything else stays Look::Other with value -1, which describe() prints as OTHER.
    return card;
}

std::optional<int> BoardReader::readRevealHalf(const Image& client, const Rect& half) const {
    for (int v = 0; v < kCards; ++v) {
        // A reveal half is compared over its whole area, with no skip and no inset.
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
        // Only an upper half of 5 to 9 above its partner less 5 counts. For example, 7 above 2
        // gives revealPair 7, while 2 above 7, or one unreadable half, leaves it empty with
        // revealShown still true.
        if (upper && lower && *upper >= 5 && *lower == *upper - 5) {
            view.revealPair = *upper;
        }
    }
    for (int pos = 0; pos < kCards; ++pos) {
        // The reveal is read before the cards because each card's reading depends on whether it is
        // shown.
        view.cards[pos] = readCard(client, pos, view.revealShown);
    }
    view.countShown =
        hasText(client, kLabel1, [](Rgb p) { return p.r > 200 && p.g < 80 && p.b < 80; });
    view.instructionShown =
        hasText(client, kLabel2, [](Rgb p) { return p.b > 200 && p.r < 80 && p.g < 80; });
    view.commentShown = hasText(
        client, kLabel3, [](Rgb p) { return p.r > 220 && p.g > 90 && p.g < 170 && p.b < 80; });
    return view;
}

// Unlike read, this tests every pixel of every place with no reveal skip, so a reveal or a focus
// frame over any place makes it false.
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

}  // namespace vesk::screen
