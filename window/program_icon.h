// The program's icon on its window, drawn at seven sizes from 16 to 256 pixels.
#pragma once

class QWidget;

namespace vesk {

// Gives `window` the program icon at every size. Under X the window icon carries every size the
// icon has, all read, converted and sent to the server before the window is mapped. So until the
// window has painted its first frame the icon hands out only the sizes a title bar and a task bar
// draw a window icon at, 16 and 32 pixels, stored as plain pixels that need no decoding (any
// other size comes as a null pixmap, which the X window icon leaves out); then the window is
// given the whole icon again, the other sizes decoded from PNG. docs/performance.md has what each
// step costs in start-up time and memory.
void giveProgramIcon(QWidget& window);

}  // namespace vesk
