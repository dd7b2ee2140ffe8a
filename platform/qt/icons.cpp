#include "platform/qt/icons.h"

#include <QFile>
#include <QString>

namespace platform::qt {

QIcon iconGroup(const std::string& name) {
    if (name != "A_MAIN") return {};
    QIcon icon;
    for (int size : {16, 32, 48, 64, 72, 96}) {
        QString image = QString(":/icons/a_main-%1.png").arg(size);
        if (QFile::exists(image)) icon.addFile(image, QSize(size, size));
    }
    return icon;
}

}  // namespace platform::qt
