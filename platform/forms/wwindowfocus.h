// Where a window's focus is kept while another window has the keys (a box over it just closed).
#pragma once

class WWindow;

// True when the control is its window's focus control: it has the focus, or gets it back when
// its window is active again.
bool IsFocusOfItsWindow(const WWindow& control);
