// The program's icon on its window.
#pragma once

class QWidget;

namespace vesk {

// Gives `window` the program icon at the sizes a desktop draws a window icon at
// (kWindowIconSizes in assets/icon_sizes.h), each from pixels stored as they are, so that nothing
// is decoded. Under X every size the window icon offers is converted and sent to the server
// before the window is mapped, so until the window has painted its first frame the icon hands out
// only the title bar's and the task bar's sizes (any other comes as a null pixmap, which the X
// window icon leaves out); then the window is given the icon again, every size with it.
void giveProgramIcon(QWidget& window);

}  // namespace vesk
