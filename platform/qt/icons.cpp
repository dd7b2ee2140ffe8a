#include "platform/qt/icons.h"

#include <QFile>
#include <QString>

namespace platform::qt {

namespace {

QIcon mainGroup() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 72, 96}) {
        QString image = QString(":/icons/a_main-%1.png").arg(size);
        if (QFile::exists(image)) icon.addFile(image, QSize(size, size));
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
