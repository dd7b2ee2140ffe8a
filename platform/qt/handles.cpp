/*
 * Numbers widgets with increasing handles and looks them up in either direction through one shared
 * map, which drops an entry when its widget is destroyed.
 */
#include "platform/qt/handles.h"

#include <QPointer>
#include <map>

namespace platform::qt {

namespace {

std::map<Handle, QPointer<QWidget>>& registry() {
    static std::map<Handle, QPointer<QWidget>> widgets;
    return widgets;
}

}  // namespace

Handle registerWidget(QWidget* widget) {
    // Starts above 0, which handleOf returns for a widget that has no entry.
    static Handle next = 0x100;
    Handle handle = next++;
    registry()[handle] = widget;
    QObject::connect(widget, &QObject::destroyed, [handle] { registry().erase(handle); });
    return handle;
}

QWidget* widgetOf(Handle handle) {
    auto found = registry().find(handle);
    return found == registry().end() ? nullptr : found->second.data();
}

Handle handleOf(const QWidget* widget) {
    for (const auto& [handle, registered] : registry())
        if (registered == widget) return handle;
    return 0;
}

}  // namespace platform::qt
