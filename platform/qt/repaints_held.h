// The widgets' repaints held back through a stretch of event handling, for
// the event loop after it to make.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace platform::qt {

// While it lives, the widgets' repaint requests (Qt posts one per window
// whose widgets changed) are held back; as it goes they are posted again, so
// the next event loop makes them. Each request to post again is made as its
// window's first one is held: the going allocates nothing.
class RepaintsHeld : public QObject {
  public:
    RepaintsHeld();
    ~RepaintsHeld() override;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    struct Held {
        QPointer<QObject> window;
        std::unique_ptr<QEvent> request;
    };
    std::vector<Held> held;
};

}  // namespace platform::qt
