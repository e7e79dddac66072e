// Vesk: creates the window (which deals the cards), shows it and runs the event loop until the
// game ends or the window is closed. The program takes no command line and reads no settings.
#include <QApplication>

#include "window/frm_vesk.h"

int main(int, char** argv) {
    // Only the program's name is handed on: Qt would otherwise act on options in the command line.
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QApplication::setApplicationName(QStringLiteral("Vesk"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));

    vesk::FrmVesk frmVesk;
    QObject::connect(&frmVesk, &vesk::FrmVesk::programEnded, &app, [] { QApplication::exit(0); });
    frmVesk.start();
    return QApplication::exec();
}
