// The Form interface on the backend's FormWidget.
#include "platform/form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/failure_modes.h"
#include "platform/qt/form_widget.h"
#include "platform/qt/handles.h"
#include "platform/qt/line_telling.h"
#include "platform/qt/text.h"
#include "platform/qt/toolkit_state.h"

namespace platform {

class FormWindow {
  public:
    QPointer<FormWidget> widget;
};

Form::Form(FormDesign design)
    : design_(std::move(design)), window_(std::make_unique<FormWindow>()) {}

Form::~Form() {
    if (qt::toolkitGone()) {
        // A window reference destroyed while the process exits: Qt has gone
        // (a display that went away ends the process from inside Qt), so the
        // window is left as it is; the process is ending anyway.
        if (FormWidget* widget = window_->widget) widget->detachForm();
        return;
    }
    if (FormWidget* widget = window_->widget) {
        widget->detachForm();
        widget->hide();
        widget->deleteLater();
    }
}

void Form::Show(ShowMode mode) {
    if (!isLoaded()) {
        window_->widget = new FormWidget(*this);
        runWithoutTrap([this] { Load(); });
    }
    if (FormWidget* widget = window_->widget) widget->showForm(mode);
}

void Form::Unload() {
    if (FormWidget* widget = window_->widget) widget->queryUnload(kFormCode);
}

bool Form::isLoaded() const {
    return window_->widget && !window_->widget->isUnloaded();
}

Handle Form::hWnd() const {
    return isLoaded() ? window_->widget->handle() : 0;
}

Handle Form::controlHandle(const ControlRef& control) const {
    if (!isLoaded()) return 0;
    return qt::handleOf(window_->widget->control(control));
}

namespace {

QWidget* requireControl(const FormWindow& window, const ControlRef& control) {
    QWidget* widget = window.widget ? window.widget->control(control) : nullptr;
    if (!widget) raiseFailure(kInvalidCall);
    return widget;
}

}  // namespace

std::string Form::text(const ControlRef& control) const {
    QWidget* widget = requireControl(*window_, control);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) return fromQt(box->text());
    if (auto* label = qobject_cast<QLabel*>(widget)) return fromQt(label->text());
    if (auto* button = qobject_cast<QPushButton*>(widget)) return fromQt(button->text());
    return "";
}

void Form::setText(const ControlRef& control, const std::string& text) {
    QWidget* widget = requireControl(*window_, control);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        // The same text again changes nothing on screen: no repaint for it.
        QString newText = toQt(text);
        if (newText == box->text()) return;
        qt::setLineText(box, newText);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(toQt(text));
        label->adjustSize();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(toQt(text));
    }
}

}  // namespace platform
