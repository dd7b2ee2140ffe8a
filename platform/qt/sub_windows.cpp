/*
 * Counts the living SubWindowScope objects and parks windows whose deletion must wait until the
 * last scope ends. Parked windows are held by QPointer, so one destroyed by other means in between
 * reads as null and is skipped.
 */
#include "platform/qt/sub_windows.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <vector>

namespace platform::qt {

namespace {

int openSubWindows = 0;

std::vector<QPointer<QWidget>>& waitingForDeletion() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

}  // namespace

SubWindowScope::SubWindowScope() {
    ++openSubWindows;
}

SubWindowScope::~SubWindowScope() {
    if (--openSubWindows > 0) return;
    std::vector<QPointer<QWidget>> windows;
    // Swapped out first, so the shared list is already empty when the deletions are requested.
    windows.swap(waitingForDeletion());
    for (const QPointer<QWidget>& window : windows)
        if (window) window->deleteLater();
}

bool subWindowOpen() {
    return openSubWindows > 0;
}

void closeSubWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()) dialog->reject();
    }
}

void deleteOnceSubWindowsReturned(QWidget* window) {
    if (subWindowOpen())
        waitingForDeletion().emplace_back(window);
    else
        window->deleteLater();
}

}  // namespace platform::qt
