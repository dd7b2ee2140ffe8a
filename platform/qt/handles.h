// 32-bit handles for the backend's widgets.
#pragma once

#include <QWidget>

#include "platform/types.h"

namespace platform::qt {

// Gives the widget a handle that stays valid while the widget lives.
Handle registerWidget(QWidget* widget);
// The live widget with this handle, or nullptr.
QWidget* widgetOf(Handle handle);
// The handle of a registered widget, or 0.
Handle handleOf(const QWidget* widget);

}  // namespace platform::qt
