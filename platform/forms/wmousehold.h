// The input gesture under way, watched by an event filter of the application: whether a mouse
// button is held down, with the work waiting for its release (a press that starts a click on a
// button or a check box has not reached the control until the release, so what the press set off
// waits for the click to be handled first), and the guard of a window opened from inside a
// gesture (a press, a double click, a key held down), which takes no event of that gesture.
#pragma once

#include <functional>
#include <memory>

class QWidget;

// Watches the mouse buttons and keys from now on, for the whole application; called once the GUI
// application exists (EnsureGuiApplication). A second call does nothing.
void WatchMouseButtons();
// True while a press has been delivered whose release has not: a mouse button is held down.
// A key typed meanwhile ends the hold, so no work waits for a release the window system kept.
bool MouseButtonHeld();
// Runs `work` from the event loop once the release of the held press has been handled, the
// click it completes included; right away from the event loop when no button is held.
void PostAfterMouseRelease(std::function<void()> work);

// The guard of a window opened from inside an input gesture; the gesture is let through again
// when it is destroyed.
class GestureGuard {
public:
    virtual ~GestureGuard() = default;
};
// Called as the modal window `window` is shown: from now on, until the guard is destroyed, the
// events of the gesture under way are taken from the program and reach no window, as the gesture
// was made before the window was there to be answered: the releases of the mouse buttons held,
// the second click of a double click (a press of the same button at the same place within the
// double-click interval of the gesture's press, judged from the events' own times) with its
// release, and the repeats and the release of every key held down. Every other event passes, and
// a press that is no part of the gesture ends it. Null without the watch (no GUI application).
std::unique_ptr<GestureGuard> GuardAgainstGesture(QWidget* window);
// The count of double clicks the guards have taken from their gestures so far: a handler that
// opened a window from the first press of a gesture compares it before and after, and goes on
// with the double click's own command when the window took one and let the handler go on.
int DoubleClicksTakenFromGestures();
