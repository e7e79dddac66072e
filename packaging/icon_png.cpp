// vesk_icon_png: writes the program icon (a Windows .ico) as a PNG for the desktop icon theme.
//
//   vesk_icon_png INPUT.ico OUTPUT.png SIZE
//
// Takes the image of the given size from the icon file, unscaled, so the menu shows the same
// pixels as Windows does. Fails if the icon file holds no image of that size.
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vesk_icon_png INPUT.ico OUTPUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    const int count = reader.imageCount();
    for (int index = 0; index < count && reader.jumpToImage(index); ++index) {
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "vesk_icon_png: %s: %s\n", argv[1],
                         qPrintable(reader.errorString()));
            return 1;
        }
        if (image.width() == size && image.height() == size) {
            const QString output = QString::fromLocal8Bit(argv[2]);
            if (!image.convertToFormat(QImage::Format_ARGB32).save(output, "PNG")) {
                std::fprintf(stderr, "vesk_icon_png: cannot write %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
    }
    std::fprintf(stderr, "vesk_icon_png: %s holds no %dx%d image\n", argv[1], size, size);
    return 1;
}
