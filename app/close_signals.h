// SIGTERM and SIGINT end rur.rorov the way a user's close of the main window does (the
// window library's close signals, delivered to the main window).
#pragma once

#include "platform/forms/wclosesignals.h"

// On the GUI thread, when the main window's message loop is about to run: from then on each
// signal asks the main window to close (or ends the loop with 0 when there is no main window).
void DeliverCloseSignalsToMainWindow();
