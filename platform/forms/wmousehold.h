// Whether a mouse button is held down in the program's windows, and work that waits for its
// release: a press that starts a click (on a button, a check box) has not reached the control
// until the release, so what the press set off waits for the click to be handled first.
#pragma once

#include <functional>

// Watches the mouse buttons from now on, for the whole application; called once the GUI
// application exists (EnsureGuiApplication). A second call does nothing.
void WatchMouseButtons();
// True while a press has been delivered whose release has not: a mouse button is held down.
// A key typed meanwhile ends the hold, so no work waits for a release the window system kept.
bool MouseButtonHeld();
// Runs `work` from the event loop once the release of the held press has been handled, the
// click it completes included; right away from the event loop when no button is held.
void PostAfterMouseRelease(std::function<void()> work);
