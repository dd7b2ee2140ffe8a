#include "platform/qt/line_telling.h"

#include <QAccessible>
#include <QTimer>
#include <chrono>

namespace platform::qt {

namespace {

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

// Whether screen readers are told of this new text of box at once; if not,
// and the box has the focus, its last change is told when the second is over.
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

void setLineText(QLineEdit* box, const QString& text) {
    const bool told = tellsScreenReaders(box);
    UntoldToScreenReaders untold(!told);
    box->setText(text);
    box->setCursorPosition(0);
    if (told) noteTold(box, text);
}

QString toldText(const QLineEdit* box) {
    return box->property(kToldText).toString();
}

}  // namespace platform::qt
