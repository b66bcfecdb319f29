// The signal handlers write one byte into a pipe (the only safe thing a handler can do); a
// socket notifier on the GUI thread reads it and posts the close request.
#include "app/close_signals.h"

#include "app/contact.h"
#include "platform/forms/wapplication.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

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
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        drainPipe();
        Contact* mainForm = GetMainForm();
        if (!mainForm || !mainForm->PostClose())
            PostQuitMessage(0);
    });
}
