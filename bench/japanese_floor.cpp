// The benchmark's second floor: the least a Japanese Qt Widgets interface does to put a window of
// Vesk's size on the screen. It starts as the empty floor does (bench/baseline_window.cpp) and
// adds one label of Japanese text in the font the game's labels are set in, so that what it costs
// to find, load and draw a Japanese font is in the floor and not charged to the game.
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

#include "oracle.h"
#include "window/label_font.h"

int main(int, char** argv) {
    int argc = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Japanese baseline"));
    window.setFixedSize(vesk::oracle::kClientWidth, vesk::oracle::kClientHeight);
    // Away from the rectangle the benchmark watches for the first frame (the game's first card).
    QLabel label(QStringLiteral("日本語のいちばん小さな画面です。"), &window);
    // Where the game's instruction stands, in its size of the labels' font.
    const vesk::oracle::Label& instruction = vesk::oracle::kInstruction;
    label.setFont(vesk::labelFont(instruction.points));
    label.setGeometry(instruction.rect.x, instruction.rect.y, instruction.rect.w,
                      instruction.rect.h);
    window.show();
    // As the game does once its window is asked onto the screen.
    label.setFont(vesk::withFirstInstalledFamily(label.font(),
                                                 QFontDatabase::families(QFontDatabase::Japanese)));
    return QApplication::exec();
}
