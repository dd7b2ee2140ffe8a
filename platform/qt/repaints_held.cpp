/*
 * An event filter on the whole application swallows the windows' update requests and keeps one per
 * window for the destructor to post.
 */
#include "platform/qt/repaints_held.h"

#include <QCoreApplication>
#include <algorithm>

namespace platform::qt {

RepaintsHeld::RepaintsHeld() {
    qApp->installEventFilter(this);
}

RepaintsHeld::~RepaintsHeld() {
    qApp->removeEventFilter(this);
    // A window destroyed meanwhile reads as null and is skipped; release() is needed because
    // postEvent takes ownership.
    for (Held& repaint : held)
        if (repaint.window)
            QCoreApplication::postEvent(repaint.window, repaint.request.release(),
                                        Qt::LowEventPriority);
}

bool RepaintsHeld::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::UpdateRequest || !receiver->isWidgetType()) return false;
    if (std::none_of(held.begin(), held.end(),
                     [receiver](const Held& repaint) { return repaint.window == receiver; }))
        held.push_back({receiver, std::make_unique<QEvent>(QEvent::UpdateRequest)});
    return true;
}

}  // namespace platform::qt
