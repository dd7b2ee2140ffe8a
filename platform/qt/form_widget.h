// The backend's window for a Form: a top-level widget with a fixed dialog
// border, built from the form's table of controls.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/form.h"

namespace platform {

// Properties the layer keeps on its widgets.
inline constexpr char kDefaultRole[] = "vestrelDefault";  // a button Enter presses
inline constexpr char kCancelRole[] = "vestrelCancel";    // a button Escape presses
// A text box the program moved the focus to, before the focus arrived.
inline constexpr char kFocusRequested[] = "vestrelFocusRequested";

// The program's own move of the focus to widget. In a window that is not
// active yet the focus arrives only with the window's activation; that
// arrival still counts as this move.
void moveFocusTo(QWidget* widget);

// Whether the focus arriving at widget for this reason moves it there (Tab, a
// click, the program's own move) rather than gives it back when the window is
// activated again or a popup closes. Takes the program's pending move.
bool focusArrivalIsAMove(QWidget* widget, Qt::FocusReason reason);

class FormWidget : public QWidget {
  public:
    explicit FormWidget(Form& form);
    ~FormWidget() override;

    Handle handle() const { return handle_; }
    Form* form() const { return form_; }
    void detachForm() { form_ = nullptr; }

    QWidget* control(const ControlRef& ref) const;

    // Runs the close query with this reason; unloads the form when it is not
    // refused. Returns true when the form was unloaded.
    bool queryUnload(std::int16_t unloadMode);
    bool isUnloaded() const { return unloaded_; }

    // Shows the window; modal runs a local event loop until the unload.
    void showForm(ShowMode mode);

    // Sends a key press to the form's KeyDown first, when keyboard preview is
    // on; returns true when the handler consumed the key (set its code to 0).
    bool previewKey(int qtKey, Qt::KeyboardModifiers modifiers);

    // Every form window still loaded.
    static std::vector<FormWidget*> loadedForms();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // An unloaded window waits for its deferred deletion; its events no
    // longer reach the form.
    bool handlesEvents() const { return form_ && !unloaded_; }
    void buildControls();
    QWidget* buildControl(const ControlDesign& design);
    QWidget* buildTextBox(const ControlDesign& design);
    void gotFocus(const ControlRef& ref);
    void setTabOrder();
    void nameControlsForScreenReaders();
    void focusFirstControl();
    void dispatchClick(const ControlRef& ref);
    void clickButtonWithRole(bool cancelRole);
    void showDefaultFrame(QWidget* focused);
    void finishUnload();

    Form* form_;
    Handle handle_ = 0;
    std::map<QWidget*, ControlRef> refs_;
    std::vector<std::pair<int, QWidget*>> tabOrder_;
    QPointer<QEventLoop> modalLoop_;
    bool unloaded_ = false;
    bool firstShowDone_ = false;
};

// What screen readers are told of forms: a form is a dialog named by its
// caption (a plain top-level widget is only a "filler" to them), a locked
// text box a read-only text. Called once at start-up.
void installFormAccessibility();

}  // namespace platform
