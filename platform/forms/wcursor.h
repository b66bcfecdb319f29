// WaitCursor: the hourglass over every window of the program while a long command runs.
#pragma once

// Shows the wait cursor from construction to destruction; nested ones keep it until the
// outermost ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
