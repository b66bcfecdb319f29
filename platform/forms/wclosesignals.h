// SIGTERM and SIGINT end a program the way a user's close of its main window does, so a
// logout, a service manager or a test can stop it cleanly, also while a dialog or a message
// box waits for an answer.
#pragma once

#include <functional>

// Catches the signals from now on; call first in main. A signal that arrives before the
// GUI thread listens waits until it does.
void InstallCloseSignalHandlers();

// On the GUI thread, at the start of the application, before any window: from then on a
// signal ends every modal dialog and message box at once (as their Cancel would, without
// asking anything), also those opened later, and leaves the close to `DeliverCloseSignals`.
void ListenForCloseSignals();

// On the GUI thread, when the main message loop is about to run: from then on each signal,
// once no modal window is open, calls `closeMainWindow` there; when it returns false (there
// is no main window) the loop ends with 0. A signal that came during the start is handed on now.
void DeliverCloseSignals(std::function<bool()> closeMainWindow);

// True once a signal asked the program to end: the close then asks no question.
bool CloseSignalReceived();
