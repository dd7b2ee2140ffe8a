#include "platform/qt/form_widget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/failure_modes.h"
#include "platform/qt/handles.h"
#include "platform/qt/key_codes.h"
#include "platform/qt/locked_box_accessible.h"
#include "platform/qt/sub_windows.h"
#include "platform/qt/text.h"
#include "platform/qt/toolkit_state.h"

namespace platform {

namespace {

std::vector<QPointer<FormWidget>>& loadedList() {
    static std::vector<QPointer<FormWidget>> forms;
    return forms;
}

// A single-line text box that reports when the focus moves to it.
class TextBox : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    std::function<void()> onGotFocus;

  protected:
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (focusArrivalIsAMove(this, event->reason()) && onGotFocus) onGotFocus();
    }
};

// An opaque panel in the button-face colour.
class Rectangle : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
    }
};

// Back to front: rectangles, then labels, then text boxes and buttons.
int layerOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Rectangle:
            return 0;
        case ControlKind::Label:
            return 1;
        default:
            return 2;
    }
}

QFont fontFor(const FontDesign& design, const std::string& faceOverride) {
    QFont font(toQt(faceOverride.empty() ? design.face : faceOverride));
    font.setPointSize(design.points);
    font.setWeight(design.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

// A box on the button face: its base colour is the panel's.
QPalette withButtonFaceBase(QPalette palette) {
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    return palette;
}

// Pixels for a length in twips on the screen the program shows on.
int twipsToPixels(int twips) {
    QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return qRound(twips * dpi / 1440.0);
}

}  // namespace

void installFormAccessibility() {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
        if (auto* form = dynamic_cast<FormWidget*>(object))
            return new QAccessibleWidget(form, QAccessible::Dialog);
        if (auto* box = qobject_cast<QLineEdit*>(object); box && box->isReadOnly())
            return new qt::LockedBoxAccessible(box);
        return nullptr;
    });
}

bool focusArrivalIsAMove(QWidget* widget, Qt::FocusReason reason) {
    // The program's SetFocus into an inactive window lands only when the
    // window is activated; it still is a move.
    const bool programMove = widget->property(kFocusRequested).toBool();
    widget->setProperty(kFocusRequested, false);
    return programMove || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason);
}

void moveFocusTo(QWidget* widget) {
    widget->setProperty(kFocusRequested, !widget->hasFocus());
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
    if (widget->hasFocus()) widget->setProperty(kFocusRequested, false);
}

FormWidget::FormWidget(Form& form) : QWidget(nullptr), form_(&form) {
    const FormDesign& design = form.design();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(toQt(design.caption));
    setFont(fontFor(design.font, {}));
    setFixedSize(twipsToPixels(design.clientWidth), twipsToPixels(design.clientHeight));
    handle_ = qt::registerWidget(this);
    buildControls();
    setTabOrder();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this) showDefaultFrame(now);
    });
    loadedList().emplace_back(this);
}

FormWidget::~FormWidget() {
    auto& forms = loadedList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void FormWidget::buildControls() {
    std::vector<const ControlDesign*> ordered;
    for (const ControlDesign& design : form_->design().controls) ordered.push_back(&design);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
        return layerOf(a->kind) < layerOf(b->kind);
    });
    for (const ControlDesign* design : ordered) {
        QWidget* widget = buildControl(*design);
        widget->setFont(fontFor(form_->design().font, design->fontFace));
        widget->move(twipsToPixels(design->place.left), twipsToPixels(design->place.top));
        if (design->kind == ControlKind::Label) {
            widget->adjustSize();  // labels size themselves to their text
        } else {
            widget->resize(twipsToPixels(design->place.width), twipsToPixels(design->place.height));
        }
        refs_[widget] = design->ref;
        qt::registerWidget(widget);
        if (design->tabIndex >= 0 && widget->focusPolicy() != Qt::NoFocus)
            tabOrder_.emplace_back(design->tabIndex, widget);
    }
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    nameControlsForScreenReaders();
}

// A label names the box it labels (Qt's buddy: the box's accessible name and
// its labelled-by relation); a control with a name of its own gets it.
void FormWidget::nameControlsForScreenReaders() {
    for (const ControlDesign& design : form_->design().controls) {
        QWidget* widget = control(design.ref);
        if (!design.accessibleName.empty()) widget->setAccessibleName(toQt(design.accessibleName));
        if (auto* label = qobject_cast<QLabel*>(widget); label && !design.labels.name.empty())
            label->setBuddy(control(design.labels));
    }
}

QWidget* FormWidget::buildControl(const ControlDesign& design) {
    switch (design.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(toQt(design.text), this);
            label->setFocusPolicy(Qt::NoFocus);
            return label;
        }
        case ControlKind::TextBox:
            return buildTextBox(design);
        case ControlKind::Button: {
            auto* button = new QPushButton(toQt(design.text), this);
            button->setAutoDefault(true);  // a focused button takes Enter
            button->setDefault(design.isDefault);
            button->setProperty(kDefaultRole, design.isDefault);
            button->setProperty(kCancelRole, design.isCancel);
            ControlRef ref = design.ref;
            connect(button, &QPushButton::clicked, this, [this, ref] { dispatchClick(ref); });
            return button;
        }
        case ControlKind::Rectangle: {
            auto* panel = new Rectangle(this);
            panel->setFocusPolicy(Qt::NoFocus);
            return panel;
        }
    }
    return nullptr;
}

QWidget* FormWidget::buildTextBox(const ControlDesign& design) {
    auto* box = new TextBox(toQt(design.text), this);
    // A locked box: its text can be selected and copied, not changed.
    box->setReadOnly(design.locked);
    // No fill of its own: the style draws the box's rounded frame, and its
    // corners show what lies under them, the desktop or the panel.
    if (design.buttonFaceBack) box->setPalette(withButtonFaceBase(box->palette()));
    ControlRef ref = design.ref;
    box->onGotFocus = [this, ref] { gotFocus(ref); };
    return box;
}

void FormWidget::gotFocus(const ControlRef& ref) {
    if (handlesEvents()) runWithoutTrap([&] { form_->GotFocus(ref); });
}

void FormWidget::setTabOrder() {
    for (std::size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1].second, tabOrder_[i].second);
}

QWidget* FormWidget::control(const ControlRef& ref) const {
    for (const auto& [widget, known] : refs_)
        if (known == ref) return widget;
    return nullptr;
}

void FormWidget::dispatchClick(const ControlRef& ref) {
    if (handlesEvents()) runWithoutTrap([&] { form_->Click(ref); });
}

void FormWidget::clickButtonWithRole(bool cancelRole) {
    for (const auto& [widget, ref] : refs_) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (!button || !button->isEnabled()) continue;
        bool matches = button->property(cancelRole ? kCancelRole : kDefaultRole).toBool();
        if (matches) {
            button->click();
            return;
        }
    }
}

// As in a Windows dialog: a focused button carries the default frame and
// takes Enter; on any other control the default button has it again.
void FormWidget::showDefaultFrame(QWidget* focused) {
    auto* focusedButton = qobject_cast<QPushButton*>(focused);
    for (const auto& [widget, ref] : refs_) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (!button) continue;
        button->setDefault(focusedButton ? button == focusedButton
                                         : button->property(kDefaultRole).toBool());
    }
}

void FormWidget::showForm(ShowMode mode) {
    qt::windowShown();
    if (mode == ShowMode::Modal) setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    if (mode != ShowMode::Modal) return;
    QEventLoop loop;
    modalLoop_ = &loop;
    // A quit of the whole application also ends nested loops; the modal show
    // still lasts until the form is unloaded. The window may be deleted in
    // this loop once unloaded, so it is looked at only while it exists.
    QPointer<FormWidget> self(this);
    while (self && !unloaded_) loop.exec();
}

void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!firstShowDone_) {
        firstShowDone_ = true;
        focusFirstControl();
    }
}

void FormWidget::focusFirstControl() {
    for (const auto& [index, widget] : tabOrder_) {
        if (widget->isEnabled() && widget->isVisible()) {
            moveFocusTo(widget);
            return;
        }
    }
}

bool FormWidget::queryUnload(std::int16_t unloadMode) {
    if (unloaded_) return true;
    Bool16 cancel = kFalse;
    if (form_) runWithoutTrap([&] { form_->QueryUnload(cancel, unloadMode); });
    if (isTrue(cancel)) return false;
    finishUnload();
    return true;
}

void FormWidget::finishUnload() {
    unloaded_ = true;
    hide();
    auto& forms = loadedList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (modalLoop_) modalLoop_->quit();
    // A sub-window over this form (an outside request arrived in its loop)
    // returns as its Cancel first; a handler of this window may still be on
    // the stack, so the window itself goes later.
    qt::closeSubWindows();
    qt::deleteOnceSubWindowsReturned(this);
    if (forms.empty()) QCoreApplication::quit();  // ends the final exec, if one runs
}

void FormWidget::closeEvent(QCloseEvent* event) {
    // The program's own unloads and the layer's other requests never come
    // through here; what arrives is the window's close command.
    event->ignore();
    queryUnload(kFormControlMenu);
}

void FormWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DeviceContext dc{handle_, &painter};
    if (handlesEvents()) runWithoutTrap([&] { form_->Paint(dc); });
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    update();  // the desktop under the window has changed
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    // Keys the focused control left alone: Escape presses the cancel button,
    // Enter the default one.
    switch (event->key()) {
        case Qt::Key_Escape:
            clickButtonWithRole(true);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            clickButtonWithRole(false);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool FormWidget::previewKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    if (!handlesEvents() || !form_->design().keyPreview) return false;
    std::int16_t keyCode = qt::virtualKeyCode(qtKey);
    if (keyCode == 0) return false;  // a key without a virtual key code
    std::int16_t shift = qt::shiftState(modifiers);
    runWithoutTrap([&] { form_->KeyDown(keyCode, shift); });
    return keyCode == 0;  // the handler swallowed the key
}

std::vector<FormWidget*> FormWidget::loadedForms() {
    std::vector<FormWidget*> forms;
    for (const auto& form : loadedList())
        if (form) forms.push_back(form);
    return forms;
}

}  // namespace platform
