// The sizes the program's icon is drawn at, for the window, the page and the picture generator.
// Plain C++, no toolkit.
#pragma once

#include <array>

namespace vesk {

// The sizes of the desktop's icon theme (assets/vesk-SIZE.png, installed into hicolor): the menu,
// the file manager and large previews.
inline constexpr std::array<int, 7> kThemeIconSizes{16, 24, 32, 48, 64, 128, 256};

// The sizes the window offers the desktop, in logical pixels: 16 and 32 for the title bar and the
// task bar, 48 and 64 for a task switcher (Alt+Tab). On a screen of scale 2 the toolkit asks for
// each at twice the size, 32 to 128.
inline constexpr std::array<int, 4> kWindowIconSizes{16, 32, 48, 64};

// The sizes the window hands out before its first frame: the title bar's and the task bar's.
inline constexpr std::array<int, 2> kEarlyWindowIconSizes{16, 32};

// The drawings the window reads, stored as plain pixels (vesk-SIZE.rgba: red, green, blue and
// alpha bytes, rows from the top) so that nothing is decoded: every size it offers at scale 1
// and at scale 2, where 96 is the 128 drawing reduced.
inline constexpr std::array<int, 5> kPlainIconSizes{16, 32, 48, 64, 128};

// The browser page's app icon (assets/vesk-SIZE.png), the sizes browsers ask of a web app for a
// home screen, an installed app and its splash screen; the page's tab takes the window's early
// sizes.
inline constexpr std::array<int, 2> kWebIconSizes{192, 512};

// The browser page's icon for a home screen that cuts the icon to a shape of its own (assets/
// vesk-maskable-SIZE.png): opaque, the icon's tile inside the middle circle that every shape
// keeps, on the board's colour. Android takes the maskable icon; an iPhone or an iPad the touch
// icon, at the size it asks for.
inline constexpr int kMaskableIconSize = 512;
inline constexpr int kTouchIconSize = 180;

}  // namespace vesk
