// Vesk: creates the window (which deals the cards), shows it and runs the event loop until the
// game ends or the window is closed. The program takes no command line and reads no settings.
#include <QApplication>

#include "app_info.h"
#include "window/frm_vesk.h"

int main(int, char** argv) {
    // Only the program's name is handed on: Qt would otherwise act on options in the command line.
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QApplication::setApplicationName(QStringLiteral(VESK_APP_NAME));
    QApplication::setApplicationVersion(QStringLiteral(VESK_VERSION));
    // Lets the desktop match the window to its menu entry and icon (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(VESK_APP_ID));

    vesk::FrmVesk frmVesk;
    QObject::connect(&frmVesk, &vesk::FrmVesk::programEnded, &app, [] { QApplication::exit(0); });
    frmVesk.start();
    return QApplication::exec();
}
