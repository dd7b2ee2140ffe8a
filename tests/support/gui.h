// Reaching the real widgets of a form from a test.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "platform/form.h"

namespace testing_support {

QWidget* windowOf(const platform::Form& form);
QWidget* controlOf(const platform::Form& form, const platform::ControlRef& ref);
QLineEdit* textBoxOf(const platform::Form& form, const platform::ControlRef& ref);
QPushButton* buttonOf(const platform::Form& form, const platform::ControlRef& ref);

// Runs action from the event loop once the current call has started waiting
// (inside a modal show or a yield).
void whenEventsRun(std::function<void()> action, int delayMs = 0);

// Number of the form's top-level windows still on screen, for leak checks.
int visibleTopLevelWindows();

}  // namespace testing_support
