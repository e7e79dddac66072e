// The program's icon on its window, drawn at seven sizes from 16 to 256 pixels.
#pragma once

class QWidget;

namespace vesk {

// Gives `window` the program icon at every size. Under X the window icon carries every size the
// icon has, all decoded and sent to the server before the window is mapped, and the two largest
// drawings took more than all the rest together. So until the window has painted its first frame
// the icon hands out only the sizes a title bar, a task bar or a window switcher draws a window
// icon at (up to 64 pixels; a larger one comes as a null pixmap, which the X window icon leaves
// out), and then the window is given the whole icon again. The price: the second hand-over
// decodes every size once more after the window's own allocations, which lifts the peak resident
// set at start by about 0.7 MiB (the peak after a game is unchanged).
void giveProgramIcon(QWidget& window);

}  // namespace vesk
