#include "platform/qt/icons.h"

#include <QPainter>
#include <QPixmap>

namespace platform::qt {

namespace {

// A drawn stand-in for "A_MAIN" until the icon files exist: a drive whose
// level bar is nearly full.
QPixmap drawMainIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF body(size * 0.08, size * 0.22, size * 0.84, size * 0.56);
    painter.setBrush(QColor(0x3A, 0x6E, 0xA5));
    painter.setPen(QPen(QColor(0x20, 0x3A, 0x5C), qMax(1.0, size / 32.0)));
    painter.drawRoundedRect(body, size * 0.08, size * 0.08);
    QRectF level(body.left() + size * 0.08, body.top() + size * 0.18, body.width() * 0.72,
                 body.height() * 0.3);
    painter.setBrush(QColor(0xF2, 0xA9, 0x00));
    painter.setPen(Qt::NoPen);
    painter.drawRect(level);
    return pixmap;
}

}  // namespace

QIcon iconGroup(const std::string& name) {
    if (name != "A_MAIN") return {};
    QIcon icon;
    for (int size : {16, 32, 48, 64, 72, 96}) icon.addPixmap(drawMainIcon(size));
    return icon;
}

}  // namespace platform::qt
