// Draws Vestrel's icon from one table of shapes and writes what the program
// and the desktop need of it:
//   a_main.ico   the icon group "A_MAIN": 16, 32, 48, 64, 72 and 96 px, 24-bit colour
//   icon1.ico    the icon group 1: 32 px two-colour, 32 and 16 px sixteen-colour
//   a_main-N.png each A_MAIN size, for the Qt resources and the hicolor theme
//   vestrel.svg  the scalable source
// Usage: vestrel_icon_generator <output folder> [sheet.png]
// The sheet shows every image of both .ico files as Qt reads them back.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>
#include <vector>

namespace {

// The drawing on a 96-unit canvas: a drive whose level bar is nearly full.
struct Shape {
    enum Kind { RoundedRect, Rect, Circle } kind;
    // For the two rectangle kinds x and y are the top left corner; for Circle they are the centre
    // and w and h the radii.
    double x, y, w, h, radius;
    QColor fill, stroke;
    double strokeWidth;
};

// Shapes are painted in this order, so later ones cover earlier ones: the 54-unit bar lies over
// its 64-unit trough and leaves 10 units dark.
const std::vector<Shape> kDrawing = {
    {Shape::RoundedRect, 6, 20, 84, 56, 10, QColor("#3a6ea5"), QColor("#1f3b5c"), 4},
    {Shape::Rect, 16, 31, 64, 20, 0, QColor("#0f2238"), Qt::transparent, 0},
    {Shape::Rect, 16, 31, 54, 20, 0, QColor("#f2a900"), Qt::transparent, 0},
    {Shape::Rect, 16, 58, 40, 6, 0, QColor("#9fc3e6"), Qt::transparent, 0},
    {Shape::Circle, 74, 62, 5, 5, 0, QColor("#7cfc00"), QColor("#1f3b5c"), 1.5},
};

QImage render(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Below 32 px smoothing is off, so the 16 px image keeps hard edges.
    painter.setRenderHint(QPainter::Antialiasing, size >= 32);
    // Shapes and strokes shrink together: at 48 px the factor is 0.5 and the 4-unit outline
    // becomes 2 px wide.
    painter.scale(size / 96.0, size / 96.0);
    for (const Shape& shape : kDrawing) {
        painter.setBrush(shape.fill);
        // A pen of width 0 would still draw a one-pixel line in Qt, so shapes without a stroke
        // need NoPen.
        painter.setPen(shape.strokeWidth > 0 ? QPen(shape.stroke, shape.strokeWidth) : Qt::NoPen);
        QRectF box(shape.x, shape.y, shape.w, shape.h);
        switch (shape.kind) {
            case Shape::RoundedRect:
                painter.drawRoundedRect(box, shape.radius, shape.radius);
                break;
            case Shape::Rect:
                painter.drawRect(box);
                break;
            case Shape::Circle:
                painter.drawEllipse(QPointF(shape.x, shape.y), shape.w, shape.h);
                break;
        }
    }
    return image;
}

// Walks the same table as render, so a changed shape reaches both the bitmaps and the vector
// source. A circle's r comes from w alone, which matches render only while h equals w.
QString svg() {
    QString out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"96\" "
        "viewBox=\"0 0 96 96\">\n";
    for (const Shape& shape : kDrawing) {
        QString paint = QString("fill=\"%1\"").arg(shape.fill.name());
        if (shape.strokeWidth > 0)
            paint += QString(" stroke=\"%1\" stroke-width=\"%2\"")
                         .arg(shape.stroke.name())
                         .arg(shape.strokeWidth);
        if (shape.kind == Shape::Circle)
            out += QString("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" %4/>\n")
                       .arg(shape.x)
                       .arg(shape.y)
                       .arg(shape.w)
                       .arg(paint);
        else
            out += QString("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6/>\n")
                       .arg(shape.x)
                       .arg(shape.y)
                       .arg(shape.w)
                       .arg(shape.h)
                       .arg(shape.radius)
                       .arg(paint);
    }
    return out + "</svg>\n";
}

// --- .ico writing: bitmaps with an AND mask, at 1, 4 or 24 bits per pixel ---

void put16(QByteArray& out, int value) {
    // Low byte first, as the .ico format wants: 40 goes out as 28 00 in hex.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// The sixteen colours of the standard palette.
const QRgb kPalette16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Picks the palette entry with the smallest squared RGB distance; a tie keeps the lower index. The
// bar's #f2a900 is 7565 from yellow and 14677 from 0x808000, so it becomes index 11.
int nearest(QRgb colour, const QRgb* palette, int count) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        long dr = qRed(colour) - qRed(palette[i]), dg = qGreen(colour) - qGreen(palette[i]),
             db = qBlue(colour) - qBlue(palette[i]);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) bestDistance = distance, best = i;
    }
    return best;
}

// Builds one image of an .ico file: a 40-byte header, the palette if there is one, the colour
// rows, then the mask rows. Only 1, 4 and 24 bits are handled, and the image must be square
// because the width serves as the height too.
QByteArray bitmapEntry(const QImage& image, int bits) {
    const int size = image.width();
    const QRgb kMono[2] = {0x000000, 0xFFFFFF};
    const QRgb* palette = bits == 1 ? kMono : kPalette16;
    const int colours = bits == 24 ? 0 : (1 << bits);
    QByteArray out;
    put32(out, 40);
    put32(out, size);
    put32(out, size * 2);  // the colour bitmap and the mask
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, colours);
    put32(out, 0);
    // Written low byte first, each entry lands as blue, green, red and a zero byte.
    for (int i = 0; i < colours; ++i) put32(out, palette[i] & 0xFFFFFF);
    // Rows are padded to a multiple of four bytes: 16 px at 4 bits needs 64 bits and takes 8
    // bytes, 16 px at 24 bits takes 48.
    const int rowBytes = ((size * bits + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {  // bottom-up
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < size; ++x) {
            QRgb pixel = image.pixel(x, y);
            // Masked pixels must be black: the mask keeps the background there and the colour is
            // then XORed onto it, so another value would tint it.
            if (qAlpha(pixel) < 128) pixel = 0;
            if (bits == 24) {
                row[x * 3] = char(qBlue(pixel));
                row[x * 3 + 1] = char(qGreen(pixel));
                row[x * 3 + 2] = char(qRed(pixel));
            } else {
                int index = nearest(pixel, palette, colours);
                int perByte = 8 / bits;
                // The leftmost pixel takes the highest bits of its byte: at 4 bits x = 0 shifts by
                // 4 and x = 1 by 0; at 1 bit x = 0 shifts by 7.
                int shift = (perByte - 1 - x % perByte) * bits;
                row[x / perByte] = char(row[x / perByte] | (index << shift));
            }
        }
        out.append(row);
    }
    // One bit per pixel with the same four-byte padding, so a 16 px row takes 4 bytes though 2
    // hold its pixels. A set bit means transparent, by the same alpha limit of 128 as the colour
    // rows.
    const int maskBytes = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskBytes, '\0');
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) < 128) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// All entries are built first, because the directory that precedes them must state each one's
// length and position.
bool writeIco(const QString& path, const std::vector<std::pair<int, int>>& sizesAndBits) {
    std::vector<QByteArray> entries;
    for (const auto& [size, bits] : sizesAndBits)
        entries.push_back(bitmapEntry(render(size), bits));
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, int(entries.size()));
    // Image data starts behind the 6-byte header and one 16-byte record per image: with three
    // images, at byte 54.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [size, bits] = sizesAndBits[i];
        // A side has only one byte here, and 0 stands for 256.
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(size >= 256 ? 0 : size));
        // The palette size, 2 or 16; 0 means that there is no palette.
        out.append(char(bits == 24 ? 0 : 1 << bits));
        out.append(char(0));
        put16(out, 1);
        put16(out, bits);
        put32(out, entries[i].size());
        put32(out, offset);
        offset += entries[i].size();
    }
    for (const QByteArray& entry : entries) out.append(entry);
    QFile file(path);
    // A short write counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

// Every image of the .ico files, read back, side by side on a light ground.
bool writeSheet(const QString& folder, const QString& path) {
    std::vector<QImage> images;
    for (const char* name : {"a_main.ico", "icon1.ico"}) {
        QImageReader reader(folder + name);
        // The reader starts at the first image, so it is read before the first jump.
        do {
            images.push_back(reader.read());
        } while (reader.jumpToNextImage());
    }
    int width = 8;
    for (const QImage& image : images) width += image.width() + 8;
    // The height of 112 fits the largest icon, 96 px, with a margin of 8 above and below.
    QImage sheet(width, 112, QImage::Format_RGB32);
    sheet.fill(QColor("#e8e8e8"));
    QPainter painter(&sheet);
    int x = 8;
    for (const QImage& image : images) {
        painter.drawImage(x, 8, image);
        x += image.width() + 8;
    }
    // Painting has to end before the sheet is saved.
    painter.end();
    return sheet.save(path);
}

}  // namespace

// Exits with 2 for wrong arguments and 1 when an output cannot be written.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> [sheet.png]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    const std::vector<int> mainSizes = {16, 32, 48, 64, 72, 96};
    std::vector<std::pair<int, int>> mainGroup;
    for (int size : mainSizes) {
        mainGroup.emplace_back(size, 24);
        if (!render(size).save(folder + QString("a_main-%1.png").arg(size))) return 1;
    }
    // The first failure stops the chain, and the outputs after it are not attempted.
    bool ok = writeIco(folder + "a_main.ico", mainGroup) &&
              writeIco(folder + "icon1.ico", {{32, 1}, {32, 4}, {16, 4}});
    QFile source(folder + "vestrel.svg");
    ok = ok && source.open(QIODevice::WriteOnly) && source.write(svg().toUtf8()) > 0;
    // The sheet comes last because it reads both .ico files back from the output folder.
    if (ok && argc == 3) ok = writeSheet(folder, QString::fromLocal8Bit(argv[2]));
    return ok ? 0 : 1;
}
