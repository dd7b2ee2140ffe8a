/*
 * Presents a line edit to assistive technology as read-only, selectable text. A client asks
 * interface_cast for the text interface, whose calls then read or change the box directly; no
 * text, cursor or selection is stored here. Text positions are character offsets, with the end
 * exclusive.
 */
#include "platform/qt/locked_box_accessible.h"

namespace platform::qt {

LockedBoxAccessible::LockedBoxAccessible(QLineEdit* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

QLineEdit* LockedBoxAccessible::box() const {
    // The cast holds because the constructor accepts only a QLineEdit.
    return static_cast<QLineEdit*>(widget());
}

QAccessible::State LockedBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.editable = false;
    state.selectableText = true;
    return state;
}

QString LockedBoxAccessible::text(QAccessible::Text kind) const {
    return kind == QAccessible::Value ? box()->text() : QAccessibleWidget::text(kind);
}

void* LockedBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast to the interface must come before the conversion to void*: with two base classes,
    // its address differs from that of the whole object.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LockedBoxAccessible::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    if (index != 0 || !box()->hasSelectedText()) return;
    *start = box()->selectionStart();
    *end = *start + box()->selectionLength();
}

int LockedBoxAccessible::selectionCount() const {
    return box()->hasSelectedText() ? 1 : 0;
}

void LockedBoxAccessible::addSelection(int start, int end) {
    // A line edit holds one selection, so adding one replaces the current one.
    setSelection(0, start, end);
}

void LockedBoxAccessible::removeSelection(int index) {
    if (index == 0) box()->deselect();
}

void LockedBoxAccessible::setSelection(int index, int start, int end) {
    // The interface passes an end, the line edit wants a length: 2 to 5 becomes start 2, length 3.
    if (index == 0) box()->setSelection(start, end - start);
}

int LockedBoxAccessible::cursorPosition() const {
    return box()->cursorPosition();
}

void LockedBoxAccessible::setCursorPosition(int position) {
    box()->setCursorPosition(position);
}

QString LockedBoxAccessible::text(int start, int end) const {
    return box()->text().mid(start, end - start);
}

int LockedBoxAccessible::characterCount() const {
    return static_cast<int>(box()->text().size());
}

// Measured from the cursor, which the line edit places for its margins and
// its scrolling.
QRect LockedBoxAccessible::characterRect(int offset) const {
    const QString text = box()->text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics = box()->fontMetrics();
    const QRect cursor = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // With 8-pixel characters, the cursor at position 5 and its centre at x = 42, offset 2 starts
    // at 42 + 16 - 40 = 18.
    int x = cursor.center().x() + metrics.horizontalAdvance(text.left(offset)) -
            metrics.horizontalAdvance(text.left(box()->cursorPosition()));
    QRect cell(x, cursor.top(), metrics.horizontalAdvance(text.at(offset)), cursor.height());
    // Accessibility clients expect screen coordinates; offsetAtPoint maps the other way.
    return QRect(box()->mapToGlobal(cell.topLeft()), cell.size());
}

int LockedBoxAccessible::offsetAtPoint(const QPoint& point) const {
    return box()->cursorPositionAt(box()->mapFromGlobal(point));
}

void LockedBoxAccessible::scrollToSubstring(int start, int) {
    // A line edit scrolls to keep its cursor visible, so this moves the cursor too.
    box()->setCursorPosition(start);
}

QString LockedBoxAccessible::attributes(int offset, int* start, int* end) const {
    *start = *end = offset;
    return {};
}

}  // namespace platform::qt
