// Prints the oracle (oracle.h) as JSON, for the Python tests and the shell tools: to the file named
// by its one argument, or to standard output. CMake runs it at build time (oracle.json in the
// build folder). Rectangles are [x, y, w, h], colours [r, g, b], delays in milliseconds; "halves"
// is what each face value shows, "phrases" the patterns of what a screen reader is told.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "oracle.h"

namespace {

using namespace vesk::oracle;

// Wraps a string in JSON double quotes and puts a backslash before each quote and backslash. Every
// other byte, control characters included, is copied as it is, so the output is valid JSON only
// while the oracle's strings hold no control characters.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;  // UTF-8 passes through as it is
    }
    return out + "\"";
}

std::string json(const Rect& r) {
    std::ostringstream out;
    out << "[" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "]";
    return out.str();
}

std::string json(Rgb c) {
    std::ostringstream out;
    // The int casts make each channel print as a decimal number even if Rgb keeps it in a
    // character type.
    out << "[" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << "]";
    return out.str();
}

// Joins each(item) with ", " inside brackets: an empty container gives "[]", and {3, 5} with
// number gives "[3, 5]".
template <typename Container, typename Each>
std::string list(const Container& items, Each each) {
    std::string out = "[";
    for (const auto& item : items) {
        // out holds just "[" until the first item is added, so a size above one means a separator
        // is due.
        out += (out.size() > 1 ? ", " : "") + each(item);
    }
    return out + "]";
}

std::string number(int n) {
    return std::to_string(n);
}

// One label as a JSON object; any alignment other than Align::Centre is written as "left".
std::string label(const Label& l) {
    std::ostringstream out;
    out << "{\"rect\": " << json(l.rect) << ", \"back\": " << json(l.back)
        << ", \"fore\": " << json(l.fore) << ", \"points\": " << l.points
        << ", \"align\": " << quoted(l.align == Align::Centre ? "centre" : "left")
        << ", \"caption\": " << quoted(l.caption) << "}";
    return out.str();
}

// The phrase patterns by the names the Python tests know them by.
constexpr std::pair<std::string_view, std::string_view> kPhrases[] = {
    {"card_face_down", kCardFaceDown},
    {"card_face_up", kCardFaceUp},
    {"card_removed", kCardRemoved},
    {"stored_face", kStoredFace},
    {"back", kBackName},
    {"reveal", kRevealName},
    {"reveal_face", kRevealFace},
    {"counter", kCounterName},
    {"comment", kCommentName},
    {"turned_up", kTurnedUp},
    {"missed", kMissed},
    {"pair_found", kPairFound},
    {"pair_removed", kPairRemoved},
};

// Index v holds halfOf(v) for every face value from 0 to kCards - 1, so "halves"[v] in the JSON is
// what value v shows.
std::array<std::string_view, kCards> halves() {
    std::array<std::string_view, kCards> all;
    for (int value = 0; value < kCards; ++value) {
        all[static_cast<std::size_t>(value)] = halfOf(value);
    }
    return all;
}

// Builds the whole document in a fixed key order with two-space indentation; "labels" and
// "phrases" are objects keyed by name, and every other entry is a number, string or array.
std::string oracleJson() {
    // json is overloaded, so it cannot be passed to list as it stands; the lambda picks the Rect
    // overload. quoted and number have one overload each and go in directly.
    const auto rect = [](const Rect& r) { return json(r); };
    std::ostringstream out;
    out << "{\n"
        << "  \"title\": " << quoted(kTitle) << ",\n"
        << "  \"client\": [" << kClientWidth << ", " << kClientHeight << "],\n"
        << "  \"cards\": " << list(kCardRects, rect) << ",\n"
        << "  \"reveal_up\": " << json(kRevealUp) << ",\n"
        << "  \"reveal_down\": " << json(kRevealDown) << ",\n"
        << "  \"reveal\": " << json(kReveal) << ",\n"
        << "  \"retire\": " << json(kRetire) << ",\n"
        << "  \"retire_caption\": " << quoted(kRetireCaption) << ",\n"
        << "  \"store\": " << list(kStoreRects, rect) << ",\n"
        << "  \"back_store\": " << json(kBackStore) << ",\n"
        << "  \"pink\": " << json(kPink) << ",\n"
        << "  \"yellow\": " << json(kYellow) << ",\n"
        << "  \"labels\": {";
    // A newline goes before the first entry and ",\n" before each later one, so no trailing comma
    // is written; with no labels the object comes out as "{\n  }".
    bool first = true;
    for (const Label& l : kLabels) {
        out << (first ? "\n" : ",\n") << "    " << quoted(l.name) << ": " << label(l);
        first = false;
    }
    out << "\n  },\n"
        << "  \"gothics\": " << list(kGothics, quoted) << ",\n"
        << "  \"flip_back_ms\": " << kFlipBackDelay.count() << ",\n"
        << "  \"removal_ms\": " << kRemovalDelay.count() << ",\n"
        << "  \"ring\": " << list(kRing, number) << ",\n"
        << "  \"words\": " << list(kWords, quoted) << ",\n"
        << "  \"halves\": " << list(halves(), quoted) << ",\n"
        << "  \"phrases\": {";
    first = true;
    for (const auto& [name, pattern] : kPhrases) {
        out << (first ? "\n" : ",\n") << "    " << quoted(name) << ": " << quoted(pattern);
        first = false;
    }
    out << "\n  },\n"
        << "  \"join\": " << quoted(kJoin) << ",\n"
        << "  \"icon_sizes\": " << list(kIconSizes, number) << ",\n"
        << "  \"early_icon_sizes\": " << list(kEarlyIconSizes, number) << ",\n"
        << "  \"icon_theme_sizes\": " << list(kIconThemeSizes, number) << "\n"
        << "}\n";
    return out.str();
}

}  // namespace

// Exit status 0 on success, 1 when the output cannot be written, 2 on a usage error.
int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: vesk_oracle_json [FILE]\n";
        return 2;
    }
    // The text is built before any file is opened, so a usage error never creates or truncates a
    // file.
    const std::string text = oracleJson();
    if (argc == 1) {
        std::cout << text;
        // The stream state after the write decides the status, so a failed write to standard
        // output returns 1.
        return std::cout ? 0 : 1;
    }
    // Binary mode keeps "\n" from being turned into "\r\n" on platforms that translate line ends,
    // and trunc replaces an older file completely.
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    // Closing first flushes the buffer, so a failure during that flush also shows in the stream
    // state checked next.
    file.close();
    if (!file) {
        std::cerr << "vesk_oracle_json: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
