/*
 * Turns a form's window and control handles into the Qt widgets behind them, so that a test can
 * click, type into and inspect them directly.
 */
#include "tests/support/gui.h"

#include <QApplication>
#include <QTimer>

#include "platform/qt/handles.h"

namespace testing_support {

QWidget* windowOf(const platform::Form& form) {
    return platform::qt::widgetOf(form.hWnd());
}

QWidget* controlOf(const platform::Form& form, const platform::ControlRef& ref) {
    return platform::qt::widgetOf(form.controlHandle(ref));
}

QLineEdit* textBoxOf(const platform::Form& form, const platform::ControlRef& ref) {
    // A control that is a widget of another class comes out as null here, not as a miscast
    // pointer.
    return qobject_cast<QLineEdit*>(controlOf(form, ref));
}

QPushButton* buttonOf(const platform::Form& form, const platform::ControlRef& ref) {
    return qobject_cast<QPushButton*>(controlOf(form, ref));
}

void whenEventsRun(std::function<void()> action, int delayMs) {
    // With qApp as the context, the action is dropped if the application object goes first.
    QTimer::singleShot(delayMs, qApp, std::move(action));
}

int visibleTopLevelWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible()) ++count;
    return count;
}

}  // namespace testing_support
