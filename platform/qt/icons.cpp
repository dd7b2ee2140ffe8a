#include "platform/qt/icons.h"

#include <QPixmap>
#include <QString>

namespace platform::qt {

namespace {

// The group's images are read here, once: QIcon::addFile would first look
// for an icon engine plugin for the files, which costs more at start-up than
// reading six small images.
QIcon mainGroup() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 72, 96}) {
        QPixmap image(QString(":/icons/a_main-%1.png").arg(size));
        if (!image.isNull()) icon.addPixmap(image);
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
