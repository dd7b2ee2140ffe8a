// The toolkit's start-up on Qt: the application object, the hidden application
// window, key preview, and the outside close requests (signals, session end).
#include "platform/application.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include "platform/failure_modes.h"
#include "platform/qt/application_internal.h"
#include "platform/qt/command_line.h"
#include "platform/qt/form_widget.h"
#include "platform/qt/handles.h"
#include "platform/qt/repaints_held.h"
#include "platform/qt/toolkit_state.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};
QSocketNotifier* closeSignals = nullptr;

// Within the run's pause, outside requests wait for the next yield.
bool pausing = false;
bool sessionEndWaiting = false;  // a session's end asked for during a pause

// Before the first window there is nothing to close and nothing of the
// user's to keep: the signal ends the program at once, as it would end any
// program, whatever call the start-up waits in. From then on it only writes
// a byte, never blocking: the close query runs later on the window thread,
// and a burst of signals that fills the socket counts as one request.
void onCloseSignal(int signalNumber) {
    if (!qt::aWindowWasShown()) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);  // delivered as the handler returns
        return;
    }
    char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] ssize_t written = write(signalPipe[0], &byte, 1);
}

// Key preview: a key press delivered to the focus widget of a form goes to the
// form's KeyDown first; the key then goes on unless the handler swallowed it.
class KeyPreviewFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || receiver != QApplication::focusWidget())
            return false;
        auto* widget = static_cast<QWidget*>(receiver);
        auto* form = dynamic_cast<FormWidget*>(widget->window());
        if (!form || form->isUnloaded()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return form->previewKey(key->key(), key->modifiers());
    }
};

void installFonts() {
    // Wine's Tahoma covers Cyrillic; without it DejaVu Sans stands in.
    const char* wineTahoma = "/usr/share/wine/fonts/tahoma.ttf";
    if (!QFile::exists(wineTahoma) || QFontDatabase::addApplicationFont(wineTahoma) < 0)
        QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
}

// Qt's own texts (the message boxes' buttons, the folder picker) in the
// system's language; the program's own texts are its own.
void installQtTranslations() {
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void installCloseSignals() {
    if (signalPipe[0] >= 0) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) return;
    closeSignals = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(closeSignals, &QSocketNotifier::activated, [] {
        char byte = 0;
        if (read(signalPipe[1], &byte, 1) == 1) qt::closeAllForms(kAppTaskManager);
    });
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

void installSessionEnd() {
    QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, qApp,
        [](QSessionManager& manager) {
            // A pause comes only in a run, whose window refuses the end; the
            // stop request it makes waits for the yield.
            if (pausing) {
                sessionEndWaiting = true;
                manager.cancel();
            } else if (!qt::closeAllForms(kAppWindows)) {
                manager.cancel();
            }
        },
        Qt::DirectConnection);
}

// Qt's messages while the application object is made. A platform that cannot
// start (a display that cannot be opened, a missing plugin) ends in Qt's
// fatal message and an abort; the program instead says so in one line and
// ends with status 1. Messages of a start that succeeds go out as they came.
QStringList startMessages;

void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        startMessages << qFormatLogMessage(type, context, message);
        return;
    }
    // The first of Qt's complaints names the display or the plugin.
    QString reason = startMessages.isEmpty() ? message.section('\n', 0, 0) : startMessages.first();
    std::fprintf(stderr, "vestrel: cannot open a window: %s\n", qPrintable(reason));
    std::fflush(stderr);
    _exit(1);
}

// Qt's application object, made with the handler above in place.
std::unique_ptr<QApplication> startApplication(int& argc, char** argv) {
    QtMessageHandler defaultHandler = qInstallMessageHandler(whileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(defaultHandler);
    for (const QString& message : startMessages) std::fprintf(stderr, "%s\n", qPrintable(message));
    startMessages.clear();
    return application;
}

// Qt 6.4's Wayland teardown now and then waits for ever on its event thread,
// which blocks reading the compositor, after all of the program's work is
// done: the last window is gone, the settings and files are written and
// flushed. The process ends here instead, as it would have.
[[noreturn]] void leaveWithoutWaylandTeardown() {
    std::fflush(nullptr);
    std::_Exit(0);
}

QWidget*& hiddenApplicationWindow() {
    static QWidget* window = nullptr;
    return window;
}

}  // namespace

namespace qt {

bool closeAllForms(std::int16_t unloadMode) {
    bool allClosed = true;
    for (FormWidget* form : FormWidget::loadedForms())
        if (!form->queryUnload(unloadMode)) allClosed = false;
    return allClosed;
}

void prepareToolkit() {
    if (hiddenApplicationWindow()) return;
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromStdString(App().productName));
    QApplication::setOrganizationName(QString::fromStdString(App().companyName));
    // The window belongs to its desktop entry (docks group them by it).
    QGuiApplication::setDesktopFileName("ru.kestov.Vestrel");
    installQtTranslations();
    installFonts();
    qApp->installEventFilter(new KeyPreviewFilter(qApp));
    installFormAccessibility();
    installCloseSignals();
    installSessionEnd();
    hiddenApplicationWindow() = new QWidget;
    hiddenApplicationWindow()->setWindowTitle(QString::fromStdString(App().title));
    registerWidget(hiddenApplicationWindow());
}

}  // namespace qt

int runApplication(int argc, char** argv, void (*main)()) {
    if (std::optional<int> status = qt::handleCommandLine(argc, argv)) return *status;
    // A file-size limit below the fill size then fails the write with EFBIG
    // ("Disk full") instead of killing the program part way into a file.
    std::signal(SIGXFSZ, SIG_IGN);
    std::unique_ptr<QApplication> application = startApplication(argc, argv);
    // Qt itself ends the process with exit(1) when the display goes away;
    // the window references, destroyed at exit, must then leave Qt alone.
    std::atexit(qt::markToolkitGone);
    qt::prepareToolkit();
    runWithoutTrap(main);
    // The process ends once no window is left.
    while (!FormWidget::loadedForms().empty()) QApplication::exec();
    if (QGuiApplication::platformName().startsWith("wayland")) leaveWithoutWaylandTeardown();
    return 0;
}

void DoEvents(Repaints repaints) {
    std::optional<qt::RepaintsHeld> repaintsForThePause;
    if (repaints == Repaints::inThePause) repaintsForThePause.emplace();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    if (sessionEndWaiting) {
        sessionEndWaiting = false;
        qt::closeAllForms(kAppWindows);
    }
}

// An event loop that takes no user input (Qt counts a window-system close
// among it, WM_DELETE_WINDOW on X11 and the compositor's close on Wayland)
// until the time is up: what it runs is the posted and window events that
// are left, the exposes and repaints and the accessibility bus's calls,
// which Qt's D-Bus thread posts. Socket notifiers are left out too, though
// Qt's GLib dispatcher runs them all the same: the close signals' own
// notifier is off meanwhile, and a session's end waits (see installSessionEnd).
// Qt's timers wake to the millisecond and a little late, so the loop ends a
// millisecond early and the rest is slept to the deadline: the pause is its
// 100 ms, not a millisecond more.
void Sleep(std::uint32_t milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    struct Pausing {
        Pausing() {
            pausing = true;
            if (closeSignals) closeSignals->setEnabled(false);
        }
        ~Pausing() {
            if (closeSignals) closeSignals->setEnabled(true);
            pausing = false;
        }
    } pausingNow;
    if (milliseconds > 1) {
        QEventLoop pause;
        QTimer::singleShot(std::chrono::milliseconds(milliseconds - 1), Qt::PreciseTimer, &pause,
                           &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    }
    std::this_thread::sleep_until(deadline);
}

Handle applicationWindowHandle() {
    return qt::handleOf(hiddenApplicationWindow());
}

void InitCommonControls() {
    // Qt needs nothing before the first window beyond what prepareToolkit did.
}

}  // namespace platform
