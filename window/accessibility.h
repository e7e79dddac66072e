// How the window's own elements appear to a screen reader and other accessibility clients.
//
// Cards are push buttons with a press action that picks them as a click does. The picture store
// and the spare back, which lie below the window, are reported as neither visible nor showing.
// The labels are readable as text. The announcer is a notification.
#pragma once

#include <QMetaObject>

namespace vesk {

// Registers the interfaces above with Qt for the game window, whose class `window` is (a frame,
// with its labels read as text); idempotent. Call before the window is shown.
void installAccessibleInterfaces(const QMetaObject& window);

}  // namespace vesk
