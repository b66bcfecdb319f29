// Close signals: the handlers write one byte into a pipe (the only safe thing a handler can
// do); a socket notifier on the GUI thread reads it. The notifier runs from the start on, so a
// signal is seen also inside the event loop of a modal dialog (a login while the main window
// is still being created). Modal windows are then ended one after the other, topmost first,
// each from inside its own event loop; the close itself goes to the main window once the main
// message loop runs.
#include "platform/forms/wclosesignals.h"

#include "platform/forms/wapplication.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// GUI thread only.
bool closeRequested = false;
bool closeDelivered = false;
bool mainLoopRuns = false;
std::function<bool()> closeMainWindow;

// The event-loop level at which a modal window was shown: its own loop runs one level deeper.
constexpr const char* kShownAtLoopLevel = "closeSignalsShownAtLoopLevel";
constexpr int kModalCheckInterval = 20;  // ms

void onCloseSignal(int)
{
    const char byte = 1;
    // A full pipe already holds a close request; losing this byte changes nothing.
    (void)!::write(signalPipe[1], &byte, 1);
}

void drainPipe()
{
    char buffer[64];
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Notes the loop level of every modal window as it is shown.
class ModalShowWatch : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->isModal())
                widget->setProperty(kShownAtLoopLevel, loopLevel());
        }
        return false;
    }
};

// True when the modal window's own event loop is the one running now or one below it: a
// window ended before its loop starts would leave that loop waiting for ever.
bool ownLoopRuns(const QWidget* window)
{
    const QVariant shownAt = window->property(kShownAtLoopLevel);
    return !shownAt.isValid() || loopLevel() > shownAt.toInt();
}

// Ends the window as its Cancel (or its only button) would, without asking anything.
void endModalWindow(QWidget* window)
{
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &escape);
        if (box->isVisible())
            box->done(QDialog::Rejected);
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->done(0);
    } else {
        window->close();
    }
}

void deliverClose()
{
    if (!mainLoopRuns || closeDelivered || !closeRequested)
        return;
    // Not while a modal window is still open: its end comes first. Nor while the loop of one
    // that has ended still runs: the code that opened it (a question of a way out) goes on
    // first, and the close, coming after, finds it done.
    if (QApplication::activeModalWidget() || InNestedEventLoop())
        return;
    closeDelivered = true;
    if (!closeMainWindow || !closeMainWindow())
        PostQuitMessage(0);
}

// The open dialog whose own loop runs now, the one shown deepest; null when none.
QWidget* dialogWhoseLoopRuns()
{
    QWidget* found = nullptr;
    int foundAt = -1;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(window) || !window->isVisible() || !window->isModal() || !ownLoopRuns(window))
            continue;
        const int shownAt = window->property(kShownAtLoopLevel).toInt();
        if (shownAt > foundAt) {
            found = window;
            foundAt = shownAt;
        }
    }
    return found;
}

// Runs after the first signal until the program ends.
void endModalWindowsAndClose()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A modal window that is no dialog (a progress window) runs no loop of its own: it closes
    // when the work it shows stops, which the signal asks of that work. A dialog or box it
    // covers, shown before it and waited for, is ended instead: covered, it could never be
    // answered, and the work would wait for it for good.
    if (modal && !qobject_cast<QDialog*>(modal))
        modal = dialogWhoseLoopRuns();
    if (modal && modal->isVisible() && ownLoopRuns(modal))
        endModalWindow(modal);
    deliverClose();
}

void onCloseRequest()
{
    drainPipe();
    if (closeRequested) {
        // A second signal asks again, as a second close of the window would.
        closeDelivered = false;
        endModalWindowsAndClose();
        return;
    }
    closeRequested = true;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, &endModalWindowsAndClose);
    timer->start(kModalCheckInterval);
    endModalWindowsAndClose();
}

}  // namespace

void InstallCloseSignalHandlers()
{
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void ListenForCloseSignals()
{
    if (signalPipe[0] < 0)
        return;
    EnsureGuiApplication();
    static QSocketNotifier* notifier = nullptr;
    if (notifier)
        return;
    QCoreApplication::instance()->installEventFilter(new ModalShowWatch);
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, &onCloseRequest);
}

void DeliverCloseSignals(std::function<bool()> close)
{
    ListenForCloseSignals();
    closeMainWindow = std::move(close);
    mainLoopRuns = true;
    if (closeRequested)
        QTimer::singleShot(0, &deliverClose);
}

bool CloseSignalReceived()
{
    return closeRequested;
}
