// What a screen reader is told of a locked text box, a read-only line edit: a
// read-only text whose value is its line and whose text can be read and
// selected, not an editable one (Qt 6.4 calls every line edit editable,
// read-only or not).
#pragma once

#include <QAccessibleWidget>
#include <QLineEdit>

namespace platform::qt {

class LockedBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit LockedBoxAccessible(QLineEdit* box);

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The text interface, read from the box itself.
    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

  private:
    QLineEdit* box() const;
};

}  // namespace platform::qt
