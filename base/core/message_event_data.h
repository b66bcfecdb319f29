// The record of user event 113: a message box that a form, a page or a worker thread asks a
// window to show once the running event handler has returned. From a successful post on, the
// receiving window owns it.
#pragma once

#include <string>

inline constexpr int UE_MESSAGEBOX = 113;

struct MessageEventData {
    std::string caption;
    std::string text;
    unsigned flags = 0;  // message-box flags (buttons, icon)
};
