// What screen readers are told of a line's new texts. The progress lines
// change ten times a second: told of every change, a screen reader falls
// seconds behind what the user does (Orca spends most of its time on one
// focused line's changes, and speaks the prompt after the run late). So a
// locked line tells only while it has the focus, and then at most once a
// second, a change within that second when it is over, so that its last
// text is heard. Asked, the line still gives its text as it stands.
#pragma once

#include <QLineEdit>
#include <QString>

namespace platform::qt {

// Sets the box's text, shown from its start, and tells screen readers of it
// by the rule above.
void setLineText(QLineEdit* box, const QString& text);

// The text screen readers were last told of a locked box, as they were told
// it; empty before the first.
QString toldText(const QLineEdit* box);

}  // namespace platform::qt
