// The benchmark's second floor: the least a Japanese Qt Widgets interface does to put a window of
// Vesk's size on the screen. It starts as the empty floor does (bench/baseline_window.cpp) and
// adds one label of Japanese text in the font the game's labels are set in, so that what it costs
// to find, load and draw a Japanese font is in the floor and not charged to the game.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

#include "window/label_font.h"

int main(int, char** argv) {
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Japanese baseline"));
    window.setFixedSize(582, 443);
    // Away from the rectangle the benchmark watches for the first frame (the game's first card).
    QLabel label(QStringLiteral("日本語のいちばん小さな画面です。"), &window);
    label.setFont(vesk::labelFont(12));
    label.setGeometry(176, 168, 225, 17);
    window.show();
    // As the game does once its window is asked onto the screen.
    label.setFont(vesk::withFirstInstalledFamily(label.font(),
                                                QFontDatabase::families(QFontDatabase::Japanese)));
    return QApplication::exec();
}
