#include "platform/qt/icons.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QtEndian>

namespace platform::qt {

namespace {

// One image of the group from its raw pixels (as the build writes them: width,
// height, then ARGB rows, not premultiplied), or a null image.
QImage imageFromPixels(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 8) return {};
    const auto width = qFromLittleEndian<quint32>(bytes.constData());
    const auto height = qFromLittleEndian<quint32>(bytes.constData() + 4);
    if (width == 0 || width > 1024 || height == 0 || height > 1024 ||
        bytes.size() != 8 + qsizetype{width} * height * 4)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    const char* pixels = bytes.constData() + 8;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, pixels += 4)
            row[x] = qFromLittleEndian<quint32>(pixels);
    }
    return image;
}

// The group's images come as raw pixels, compiled in: a start-up decodes no
// image and loads no image plugin for them.
QIcon mainGroup() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 72, 96}) {
        QImage image = imageFromPixels(QString(":/icons/a_main-%1.argb").arg(size));
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

QIcon iconGroup(const std::string& name) {
    if (name != "A_MAIN") return {};
    // Built once for the application and every window that asks. Never
    // destroyed: nothing of Qt's may be freed at exit, after Qt has gone.
    static const QIcon* const group = new QIcon(mainGroup());
    return *group;
}

}  // namespace platform::qt
