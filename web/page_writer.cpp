// vesk_web_page: writes the parts of the browser page that come from the window's description.
//
//   vesk_web_page OUTPUT_DIR VERSION FONT_FAMILY FONT_FILE FONT_LICENCE FIT_SCRIPT WORKER
//
// index.html holds every element of frmVesk that the player sees or a screen reader reads, the
// cards in the order of the ring (which is the Tab order), and the script that fits the board to
// the screen (FIT_SCRIPT), written into the page and allowed by its digest in the page's content
// security policy, so that no request holds the board back; board.css places and colours them as
// the element table does, in CSS pixels, and names the page's font (FONT_FAMILY, at FONT_FILE in
// the site, its licence at FONT_LICENCE); manifest.webmanifest names the app; sw.js is the service
// worker (WORKER, a template) with the files it stores at once; site.txt lists every file of the
// site, one path a line, which the build puts together by it (make_site.py); texts.txt lists
// every text the page shows, from which the build makes the page's font; floor.html, which is not
// part of the site, is the page without anything that plays, for the benchmark. Built to
// WebAssembly with the page and run under node at build time.

#include <emscripten/emscripten.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/icon_sizes.h"
#include "rules/game.h"
#include "view/element_table.h"
#include "view/phrases.h"
#include "web/page_ids.h"

namespace {

using namespace vesk;

// The page's own words, which the desktop takes from its toolkit: the box's button and the new
// deal offered where the desktop program would end.
constexpr std::string_view kOk = "OK";
constexpr std::string_view kAgain = "もう一度";

// The site's files that the page names; the pictures' and icons' names are made below.
constexpr std::string_view kIndex = "index.html";
constexpr std::string_view kPageCss = "page.css";    // the page's own styles (web/page.css)
constexpr std::string_view kBoardCss = "board.css";  // the board's, written here
constexpr std::string_view kManifest = "manifest.webmanifest";
constexpr std::string_view kScript = "vesk.js";  // the rules' loader and the page's display
constexpr std::string_view kRules = "vesk.wasm";
constexpr std::string_view kWorker = "sw.js";  // page.js registers it by this name
constexpr std::string_view kLicence = "LICENSE";

// The font made from IPA P Gothic for the page: its family, its file in the site and its licence
// there, as the build names them.
struct PageFont {
    std::string_view family;
    std::string_view file;
    std::string_view licence;
};

// SHA-256 of `size` bytes at `data`, into the 32 bytes at `digest`: node's own, under which the
// writer runs.
EM_JS(void, nodeSha256, (const char* data, int size, unsigned char* digest), {
    HEAPU8.set(require('crypto').createHash('sha256').update(HEAPU8.subarray(data, data + size))
                   .digest(),
               digest);
});

std::string base64(const unsigned char* bytes, std::size_t size) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t left = size - i;
        const unsigned group = unsigned(bytes[i]) << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) |
                               (left > 2 ? bytes[i + 2] : 0);
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= left ? kDigits[group >> (18 - 6 * k) & 63] : '=';
        }
    }
    return out;
}

// A script the page carries in itself, and the source the content security policy names for it.
struct InlineScript {
    std::string text;
    std::string source;  // 'sha256-...'
};

InlineScript inlineScript(std::string text) {
    std::array<unsigned char, 32> digest{};
    nodeSha256(text.data(), static_cast<int>(text.size()), digest.data());
    return {std::move(text), "'sha256-" + base64(digest.data(), digest.size()) + "'"};
}

std::string css(Rgb c) {
    return "rgb(" + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) +
           ")";
}

std::string escaped(std::string_view text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// The faces are drawings in lines, sharp at any size; the back is a painting, drawn at three
// densities. The board's pictures carry the two a screen's pixel ratio alone asks for; the
// spare back (the store every card takes the back from) lists every drawing, of which fit.js
// chooses for the size the board is shown at.
std::string faceSrc(int value) {
    return "pictures/face" + std::to_string(value) + ".svg";
}
constexpr int kBackDensities = 3;         // every drawing of the back the site has
constexpr int kBackDensitiesByRatio = 2;  // those a phone or a desktop needs at first sight

std::string backSrc(int density) {
    return "pictures/back" + (density > 1 ? "@" + std::to_string(density) + "x" : "") + ".webp";
}
// The back's drawings at densities 1 to `densities`, as a srcset.
std::string backSrcset(int densities) {
    std::string set;
    for (int density = 1; density <= densities; ++density) {
        set += (density > 1 ? ", " : "") + backSrc(density) + " " + std::to_string(density) + "x";
    }
    return set;
}

std::string picture(std::string_view src, std::string_view srcset, const std::string& attrs,
                    std::string_view alt = "") {
    return "<img src=\"" + std::string(src) + "\"" +
           (srcset.empty() ? "" : " srcset=\"" + std::string(srcset) + "\"") + " alt=\"" +
           std::string(alt) + "\" draggable=\"false\"" + attrs + ">";
}

std::string iconFile(std::string_view kind, int side) {
    return "icons/vesk-" + std::string(kind) + std::to_string(side) + ".png";
}

// The tab shows the window's title-bar sizes; an iPhone's or iPad's home screen its touch icon,
// which it cuts to its own shape, under the window's title.
std::string tabIcons() {
    std::string links;
    for (int side : kEarlyWindowIconSizes) {
        const std::string size = std::to_string(side);
        links += "<link rel=\"icon\" href=\"" + iconFile("", side) + "\" sizes=\"" + size + "x" +
                 size + "\" type=\"image/png\">\n";
    }
    return links + "<link rel=\"apple-touch-icon\" href=\"" +
           iconFile("maskable-", kTouchIconSize) + "\">\n" +
           "<meta name=\"apple-mobile-web-app-title\" content=\"" + escaped(kWindowTitle) + "\">\n";
}

// What a search result or a shared link says of the page: the instruction the board shows.
std::string_view description() {
    return element(Role::Instruction).caption;
}

// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (static_cast<unsigned char>(ch) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(ch));
            out += code;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string fontFamilies(const PageFont& font) {
    std::string list = "\"" + std::string(font.family) + "\"";
    for (const FontFamily& family : kLabelFamilies) {
        list += ", \"" + std::string(family.name) + "\"";
    }
    return list + ", sans-serif";
}

// The page; with `playable` false, the floor the benchmark measures the page against: the same
// board, pictures, font and styles, and no script, WebAssembly, manifest or service worker.
std::string html(std::string_view version, bool playable, const PageFont& font,
                 const InlineScript& fit) {
    std::ostringstream o;
    o << "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
         "viewport-fit=cover\">\n"
      << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "
         "script-src 'self' "
      << (playable ? fit.source + " " : "")
      << "'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; "
         "font-src 'self'; connect-src 'self'; manifest-src 'self'; worker-src 'self'; "
         "object-src 'none'; base-uri 'none'; form-action 'none'\">\n"
      << "<meta name=\"generator\" content=\"Vesk " << version << "\">\n"
      << "<title>" << escaped(kWindowTitle) << "</title>\n"
      << "<meta name=\"description\" content=\"" << escaped(description()) << "\">\n"
      << tabIcons()
      << (playable ? "<link rel=\"manifest\" href=\"" + std::string(kManifest) + "\">\n" : "")
      << "<meta name=\"theme-color\" content=\"" << css(kWindowColor) << "\">\n"
      << "<link rel=\"preload\" href=\"" << font.file
      << "\" as=\"font\" type=\"font/woff2\" "
         "crossorigin>\n"
      << "<link rel=\"stylesheet\" href=\"" << kPageCss << "\">\n"
      << "<link rel=\"stylesheet\" href=\"" << kBoardCss << "\">\n"
      // The rules and the page's display in one file, fetched after the board's pictures and
      // font, which the browser would otherwise hold back behind it: the board is drawn first,
      // and the rules are in by the time it is.
      << (playable ? "<script src=\"" + std::string(kScript) +
                         "\" defer fetchpriority=\"low\"></script>\n"
                   : "")
      << "</head>\n<body>\n<main id=\"stage\">\n"
      << "<h1 class=\"unseen\">" << escaped(kWindowTitle) << "</h1>\n"
      << "<div id=\"frmVesk\" role=\"application\" aria-label=\"" << escaped(kWindowTitle)
      << "\">\n";

    // The cards first, round the ring: the order Tab follows, the button after them.
    for (int index : kRing) {
        const ElementDef& def = element(Role::Card, index);
        o << "<button type=\"button\" class=\"card\" id=\"" << pageId(def) << "\" data-card=\""
          << index << "\" aria-label=\"" << escaped(phrases::startingName(def)) << "\">"
          << picture(backSrc(1), backSrcset(kBackDensitiesByRatio), "") << "</button>\n";
    }
    const ElementDef& retire = element(Role::Retire);
    o << "<button type=\"button\" class=\"push\" id=\"" << pageId(retire) << "\">"
      << escaped(retire.caption) << "</button>\n"
      << "<button type=\"button\" class=\"push\" id=\"again\" hidden>" << escaped(kAgain)
      << "</button>\n";

    for (const ElementDef& def : elementTable()) {
        const std::string id = pageId(def);
        const std::string name = escaped(phrases::startingName(def));
        switch (def.role) {
            // The labels the rules write to are notes named by their role; the instruction is
            // read as its text.
            case Role::Counter:
            case Role::Comment:
                o << "<div class=\"label\" id=\"" << id << "\" role=\"note\" aria-label=\"" << name
                  << "\">" << escaped(def.caption) << "</div>\n";
                break;
            case Role::Instruction:
                o << "<div class=\"label\" id=\"" << id << "\">" << escaped(def.caption)
                  << "</div>\n";
                break;
            case Role::RevealUp:
            case Role::RevealDown:
                // Named by its text alternative, which page.js changes with the face it shows.
                o << picture(backSrc(1), backSrcset(kBackDensitiesByRatio),
                             " class=\"reveal\" id=\"" + id + "\"" + (def.visible ? "" : " hidden"),
                             name)
                  << "\n";
                break;
            case Role::FaceStore:
                // The picture store, below the board where nobody sees it: loaded with the page,
                // so that a card turned up shows its face in the next frame.
                o << picture(faceSrc(def.index), "",
                             " class=\"store\" id=\"" + id + "\" data-face=\"" +
                                 std::to_string(def.index) + "\" aria-hidden=\"true\"")
                  << "\n";
                break;
            case Role::BackStore:
                o << picture(backSrc(1), backSrcset(kBackDensitiesByRatio),
                             " class=\"store\" id=\"" + id +
                                 "\" aria-hidden=\"true\" data-drawings=\"" +
                                 backSrcset(kBackDensities) + "\"")
                  << "\n";
                break;
            case Role::Card:    // written above, round the ring
            case Role::Retire:  // likewise, after the cards
            case Role::FlipBackTimer:
            case Role::RemovalTimer:
                break;
        }
    }
    o << "</div>\n</main>\n"
      // Placed as soon as it is in the page, before it is first drawn.
      << (playable ? "<script>" + fit.text + "</script>\n" : "")
      << "<div id=\"announcer\" class=\"unseen\" aria-live=\"polite\"></div>\n"
      << "<dialog id=\"message\" role=\"alertdialog\" aria-labelledby=\"message-title\" "
         "aria-describedby=\"message-text\">\n"
      << "<h2 id=\"message-title\">" << escaped(kWindowTitle) << "</h2>\n"
      << "<p id=\"message-text\"></p>\n"
      << "<form method=\"dialog\"><button type=\"submit\" class=\"push\" id=\"message-ok\" "
         "autofocus>"
      << kOk << "</button></form>\n"
      << "</dialog>\n</body>\n</html>\n";
    return o.str();
}

std::string boardCss(const PageFont& font) {
    std::ostringstream o;
    o << "/* Written by vesk_web_page from the window's element table. */\n"
      << "@font-face { font-family: \"" << font.family << "\"; src: url(\"" << font.file
      << "\") format(\"woff2\"); font-display: block; }\n"
      << "html, #frmVesk { background: " << css(kWindowColor) << "; }\n"
      << "#frmVesk { width: " << clientWidth() << "px; height: " << clientHeight() << "px; }\n"
      << "#frmVesk, #message { font-family: " << fontFamilies(font) << "; }\n"
      << ".push { font-size: " << kButtonPoints << "pt; }\n"
      << ".keyboard .card:focus::after { border: " << kFocusFrame.dark << "px solid "
      << css(kFocusFrame.darkColor) << "; box-shadow: inset 0 0 0 " << kFocusFrame.light << "px "
      << css(kFocusFrame.lightColor) << "; }\n";
    const auto table = elementTable();
    const int rows = static_cast<int>(table.size());
    for (int row = 0; row < rows; ++row) {
        const ElementDef& def = table[static_cast<std::size_t>(row)];
        if (def.kind == ElementKind::Timer) {
            continue;
        }
        const PixelRect r = def.pixelRect();
        // The first row of the table is drawn on top; the push button, a window of its own, stays
        // above every element.
        const int z = def.kind == ElementKind::Button ? rows + 1 : rows - row;
        o << "#" << pageId(def);
        if (def.kind == ElementKind::Button) {
            o << ", #again, #message-ok";
        }
        o << " { left: " << r.x << "px; top: " << r.y << "px; width: " << r.w
          << "px; height: " << r.h << "px; z-index: " << z << ";";
        if (def.backColor) {
            o << " background: " << css(*def.backColor) << ";";
        }
        if (def.foreColor) {
            o << " color: " << css(*def.foreColor) << ";";
        }
        if (def.fontPoints > 0) {
            o << " font-size: " << def.fontPoints << "pt;";
        }
        if (def.kind == ElementKind::Label) {
            o << " text-align: " << (def.alignment == Alignment::Centre ? "center" : "left") << ";";
        }
        if (def.kind == ElementKind::Picture && !def.stretch) {
            o << " width: auto; height: auto;";
        }
        o << " }\n";
    }
    return o.str();
}

std::string manifest(std::string_view version) {
    std::ostringstream o;
    o << "{\n"
      << "  \"name\": " << jsonString(kWindowTitle) << ",\n"
      << "  \"short_name\": " << jsonString(kWindowTitle) << ",\n"
      << "  \"id\": \"./\",\n"
      << "  \"description\": " << jsonString(description()) << ",\n"
      << "  \"version\": \"" << version << "\",\n"
      << "  \"lang\": \"ja\",\n"
      << "  \"start_url\": \"./\",\n"
      << "  \"scope\": \"./\",\n"
      << "  \"display\": \"standalone\",\n"
      << "  \"background_color\": \"" << css(kWindowColor) << "\",\n"
      << "  \"theme_color\": \"" << css(kWindowColor) << "\",\n"
      << "  \"icons\": [";
    std::string_view separator = "\n";
    const auto icon = [&](std::string_view kind, int side, std::string_view purpose) {
        const std::string size = std::to_string(side);
        o << separator << "    {\"src\": \"" << iconFile(kind, side) << "\", \"sizes\": \"" << size
          << "x" << size << "\", \"type\": \"image/png\", \"purpose\": \"" << purpose << "\"}";
        separator = ",\n";
    };
    for (int side : kWebIconSizes) {
        icon("", side, "any");
    }
    icon("maskable-", kMaskableIconSize, "maskable");
    o << "\n  ]\n}\n";
    return o.str();
}

// Every text the page can show: captions, every comment of the rules, the counter's digits, the
// two messages and the box.
std::string texts() {
    std::string all;
    for (const ElementDef& def : elementTable()) {
        all += def.caption;
    }
    for (const Comment& comment : kComments) {
        all += comment.text;
    }
    all += "0123456789";
    all += kCompletedMessage;
    all += kRetiredMessage;
    all += kWindowTitle;
    all += kOk;
    all += kAgain;
    return all + "\n";
}

// What the service worker stores when it is installed: everything a visit loads but the
// pictures and icons, which the page hands it as it has them; the page itself once, as ./, the
// address a visit opens.
std::vector<std::string> storedAtInstall(const PageFont& font) {
    return {"./",
            std::string(kPageCss),
            std::string(kBoardCss),
            std::string(kScript),
            std::string(kRules),
            std::string(kManifest),
            std::string(font.file)};
}

// Every file of the site, each once, in the order the build copies them.
std::vector<std::string> siteFiles(const PageFont& font) {
    std::vector<std::string> files{std::string(kIndex),    std::string(kPageCss),
                                   std::string(kBoardCss), std::string(kManifest),
                                   std::string(kWorker),   std::string(kScript),
                                   std::string(kRules),    std::string(kLicence),
                                   std::string(font.file), std::string(font.licence)};
    for (int density = 1; density <= kBackDensities; ++density) {
        files.push_back(backSrc(density));
    }
    for (const ElementDef& def : elementTable()) {
        if (def.role == Role::FaceStore) {
            files.push_back(faceSrc(def.index));
        }
    }
    std::set<std::string> icons;
    for (int side : kEarlyWindowIconSizes) {
        icons.insert(iconFile("", side));
    }
    for (int side : kWebIconSizes) {
        icons.insert(iconFile("", side));
    }
    icons.insert(iconFile("maskable-", kTouchIconSize));
    icons.insert(iconFile("maskable-", kMaskableIconSize));
    files.insert(files.end(), icons.begin(), icons.end());
    return files;
}

std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += item + "\n";
    }
    return text;
}

// The service worker: `templateText` with @VERSION@ (the store's name changes with the version)
// and @PAGE_FILES@ (what it stores at once, as a list of JavaScript strings) filled in; empty if
// either is missing.
std::string worker(std::string templateText, std::string_view version, const PageFont& font) {
    std::string files;
    for (const std::string& file : storedAtInstall(font)) {
        files += (files.empty() ? "'" : ", '") + file + "'";
    }
    for (const auto& [key, value] :
         {std::pair<std::string_view, std::string_view>{"@VERSION@", version},
          {"@PAGE_FILES@", files}}) {
        const std::size_t at = templateText.find(key);
        if (at == std::string::npos) {
            return {};
        }
        templateText.replace(at, key.size(), value);
    }
    return templateText;
}

bool write(const std::string& dir, std::string_view name, const std::string& text) {
    std::ofstream file(dir + "/" + std::string(name), std::ios::binary);
    file << text;
    file.close();
    if (!file) {
        std::fprintf(stderr, "vesk_web_page: cannot write %s/%.*s\n", dir.c_str(),
                     static_cast<int>(name.size()), name.data());
        return false;
    }
    return true;
}

// The script at `path`, as the browser reads it inside the page (line ends as LF: its digest
// must be the one the browser takes), into `text`; false if it cannot be read or would end the
// script element early.
bool readScript(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(file), {}};
    if (!file) {
        return false;
    }
    text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            text += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n';
        } else {
            text += raw[i];
        }
    }
    std::string lower = text;
    for (char& ch : lower) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return lower.find("</script") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr,
                     "usage: vesk_web_page OUTPUT_DIR VERSION FONT_FAMILY FONT_FILE "
                     "FONT_LICENCE FIT_SCRIPT WORKER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string_view version = argv[2];
    const PageFont font{argv[3], argv[4], argv[5]};
    std::string fitText;
    if (!readScript(argv[6], fitText)) {
        std::fprintf(stderr, "vesk_web_page: cannot put %s in the page\n", argv[6]);
        return 1;
    }
    std::string workerText;
    if (!readScript(argv[7], workerText) ||
        (workerText = worker(workerText, version, font)).empty()) {
        std::fprintf(stderr,
                     "vesk_web_page: %s is no service worker with @VERSION@ and @PAGE_FILES@\n",
                     argv[7]);
        return 1;
    }
    const InlineScript fit = inlineScript(fitText);
    bool ok = write(dir, kIndex, html(version, true, font, fit));
    ok = write(dir, "floor.html", html(version, false, font, fit)) && ok;
    ok = write(dir, kBoardCss, boardCss(font)) && ok;
    ok = write(dir, kManifest, manifest(version)) && ok;
    ok = write(dir, kWorker, workerText) && ok;
    ok = write(dir, "site.txt", lines(siteFiles(font))) && ok;
    ok = write(dir, "texts.txt", texts()) && ok;
    return ok ? 0 : 1;
}
