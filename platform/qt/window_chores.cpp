// Window chores: centring, icons, text selection and the focus.
#include "platform/window_chores.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include "platform/application.h"
#include "platform/qt/form_widget.h"
#include "platform/qt/handles.h"
#include "platform/qt/icons.h"
#include "platform/system_calls.h"

namespace platform {

// Centres the outer frame, title bar and borders included, within the screen's available area,
// which leaves out panels and docks. move() takes the frame's corner, so frameGeometry() is
// measured and not geometry().
bool centerWindow(Handle window) {
    QWidget* widget = qt::widgetOf(window);
    if (!widget) return false;
    // A widget without a screen of its own falls back to the primary one; with neither, the window
    // stays where it is.
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) return false;
    QRect frame = widget->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget->move(frame.topLeft());
    return true;
}

bool setWindowIconGroup(Handle window, const std::string& groupName) {
    QWidget* widget = qt::widgetOf(window);
    QIcon icon = qt::iconGroup(groupName);
    if (!widget || icon.isNull()) return false;
    widget->setWindowIcon(icon);
    // The hidden application window's icon is the application's own.
    if (window == applicationWindowHandle()) QApplication::setWindowIcon(icon);
    return true;
}

bool selectAllText(Handle textBox) {
    QWidget* widget = qt::widgetOf(textBox);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        box->selectAll();
        return true;
    }
    return false;
}

// The old focus is read before the move, since afterwards focusWidget() could name the new
// control. A handle without a widget moves nothing.
Handle SetFocus(Handle control) {
    Handle previous = qt::handleOf(QApplication::focusWidget());
    if (QWidget* widget = qt::widgetOf(control)) moveFocusTo(widget);
    return previous;
}

}  // namespace platform
