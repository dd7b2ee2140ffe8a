// The Form interface on the backend's FormWidget.
#include "platform/form.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "platform/failure_modes.h"
#include "platform/qt/form_widget.h"
#include "platform/qt/handles.h"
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

// While it lives (and is on), no accessibility event goes out.
class UntoldToScreenReaders {
  public:
    explicit UntoldToScreenReaders(bool on) : on_(on) {
        if (on_) previous_ = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    }
    ~UntoldToScreenReaders() {
        if (on_) QAccessible::installUpdateHandler(previous_);
    }
    UntoldToScreenReaders(const UntoldToScreenReaders&) = delete;
    UntoldToScreenReaders& operator=(const UntoldToScreenReaders&) = delete;

  private:
    bool on_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

// When a locked line last told screen readers of a new text, which text
// that was, and whether a change it did not tell waits to be told.
constexpr char kToldAt[] = "vestrelToldScreenReadersAt";
constexpr char kToldText[] = "vestrelToldScreenReadersText";
constexpr char kTellsLater[] = "vestrelTellsScreenReadersLater";

qint64 nowMs() {
    using namespace std::chrono_literals;
    return std::chrono::steady_clock::now().time_since_epoch() / 1ms;
}

void noteTold(QLineEdit* box, const QString& text) {
    box->setProperty(kToldAt, nowMs());
    box->setProperty(kToldText, text);
}

// Once the second is over, the line tells its text as it then stands, when
// that is not the one it last told: the last change of a burst is heard
// once, also when the focus has gone on to the prompt after the run.
void tellLastChangeIn(QLineEdit* box, qint64 ms) {
    if (box->property(kTellsLater).toBool()) return;
    box->setProperty(kTellsLater, true);
    QTimer::singleShot(ms, box, [box] {
        box->setProperty(kTellsLater, false);
        const QString told = box->property(kToldText).toString(), text = box->text();
        if (told == text) return;
        noteTold(box, text);
        QAccessibleTextUpdateEvent event(box, 0, told, text);
        QAccessible::updateAccessibility(&event);
    });
}

// Whether screen readers are told of this new text of box at once. The
// progress lines change ten times a second: told of every change, a screen
// reader falls seconds behind what the user does (Orca spends most of its
// time on one focused line's changes, and speaks the prompt after the run
// late). So a locked line tells only while it has the focus, and then at
// most once a second, a change within that second when it is over. Asked,
// the line still gives its text as it stands.
bool tellsScreenReaders(QLineEdit* box) {
    if (!box->isReadOnly()) return true;
    if (!box->hasFocus()) return false;
    const QVariant toldAt = box->property(kToldAt);
    const qint64 since = toldAt.isValid() ? nowMs() - toldAt.toLongLong() : 1000;
    if (since >= 1000) return true;
    tellLastChangeIn(box, 1000 - since);
    return false;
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
        const bool told = tellsScreenReaders(box);
        UntoldToScreenReaders untold(!told);
        box->setText(newText);
        box->setCursorPosition(0);
        if (told) noteTold(box, newText);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(toQt(text));
        label->adjustSize();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(toQt(text));
    }
}

}  // namespace platform
