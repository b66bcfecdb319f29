// The message box of rur.sync over the class library's box.
#include "upload/sync_message_box.h"

#include "platform/forms/wmessagebox.h"

#include <atomic>

namespace {

// Both values are atomic because a box may be raised on one thread while another changes the
// setting or the window.
std::atomic<bool> suppressed{false};
std::atomic<WForm*> mainWindow{nullptr};

}  // namespace

void HMessageBox::Message(WForm* owner, const std::string& caption, const std::string& text)
{
    if (suppressed || caption.empty() || text.empty())
        return;
    // The main window is read at each call, so SetMainWindow affects later boxes only.
    WMessageBox::Message(owner ? owner : mainWindow.load(), caption, text, MB_OK);
}

void HMessageBox::SetSuppressed(bool on)
{
    suppressed = on;
}

void HMessageBox::SetMainWindow(WForm* window)
{
    mainWindow = window;
}
