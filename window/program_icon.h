// The program's icon on its window, drawn at seven sizes from 16 to 256 pixels.
#pragma once

class QWidget;

namespace vesk {

// Gives `window` the program icon at every size. Under X the window icon carries every size the
// icon has, all read, converted and sent to the server before the window is mapped, and the two
// largest drawings took more than all the rest together. So until the window has painted its
// first frame the icon hands out only the sizes a title bar and a task bar draw a window icon at,
// 16 and 32 pixels, stored as plain pixels that need no decoding (any other size comes as a null
// pixmap, which the X window icon leaves out), and then the window is given the whole icon again,
// the other sizes decoded from PNG. The price: that second hand-over comes after the window's own
// allocations, which lifts the peak resident set at start a little (the peak after a game is
// unchanged).
void giveProgramIcon(QWidget& window);

}  // namespace vesk
