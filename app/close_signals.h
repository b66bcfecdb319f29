// SIGTERM and SIGINT end rur.rorov the way a user's close of the main window does, so a logout,
// a service manager or a test can stop it cleanly (exit code 0), also while a dialog or a
// message box of the start-up or of a command waits for an answer.
#pragma once

// Catches the signals from now on; call first in main. A signal that arrives before the
// GUI thread listens waits until it does.
void InstallCloseSignalHandlers();

// On the GUI thread, at the start of the application, before any window: from then on a
// signal ends every modal dialog and message box at once (as their Cancel would, without
// asking anything), also those opened later, and leaves the close to the main window's
// message loop.
void ListenForCloseSignals();

// On the GUI thread, when the main window's message loop is about to run: from then on each
// signal asks the main window to close (or ends the loop with 0 when there is no main window);
// a signal that came during the start is handed on now.
void DeliverCloseSignalsToMainWindow();

// True once a signal asked the program to end: the close then asks no question.
bool CloseSignalReceived();
