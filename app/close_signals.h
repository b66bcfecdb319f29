// SIGTERM and SIGINT end rur.rorov the way a user's close of the main window does, so a logout,
// a service manager or a test can stop it cleanly (exit code 0).
#pragma once

// Catches the signals from now on; call first in main. A signal that arrives before the
// message loop runs waits until it does.
void InstallCloseSignalHandlers();

// On the GUI thread, before the message loop runs: from then on each signal asks the main
// window to close (or ends the loop with 0 when there is no main window).
void ListenForCloseSignals();
