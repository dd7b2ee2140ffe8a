// Turns one icon image into the raw pixels the program compiles in: the
// image's width and height as two 32-bit little-endian numbers, then its
// 32-bit ARGB pixels (not premultiplied), row by row. The windows' icons are then
// made from memory at start-up, with no image decoder to look up and run.
//   vestrel_icon_pixels IMAGE OUTPUT
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return std::fputs("usage: vestrel_icon_pixels IMAGE OUTPUT\n", stderr), 2;
    QImage image(QString::fromLocal8Bit(argv[1]));
    if (image.isNull()) return std::fprintf(stderr, "cannot read %s\n", argv[1]), 1;
    image = image.convertToFormat(QImage::Format_ARGB32);
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::fprintf(stderr, "cannot write %s\n", argv[2]), 1;
    for (int side : {image.width(), image.height()}) {
        quint32 value = qToLittleEndian(static_cast<quint32>(side));
        output.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            quint32 pixel = qToLittleEndian(static_cast<quint32>(image.pixel(x, y)));
            output.write(reinterpret_cast<const char*>(&pixel), sizeof pixel);
        }
    return output.flush() ? 0 : 1;
}
