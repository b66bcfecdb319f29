// The message box rules: the modal counter around every box, the system-modal mode and the
// buttons' captions in the program's language.
#include "base/ui/hmessagebox.h"

#include "base/ui/modal_host.h"
#include "base/ui/ui_text.h"

std::atomic<bool> HMessageBox::systemModal_{false};

namespace {

// Raises the main window's modal counter for its lifetime, when there is a main window.
class ModalScope {
public:
    ModalScope() : host_(GetModalHost())
    {
        if (host_)
            host_->ModalBusy(false);
    }
    ~ModalScope()
    {
        if (host_)
            host_->ModalBusy(true);
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    ModalHost* host_;
};

// The buttons' captions from the UI texts of the current language; a caption the texts do not
// have (no texts loaded yet) stays the class library's.
std::string buttonText(int id)
{
    const char* tag = nullptr;
    switch (id) {
    case IDOK: tag = "msgbox_ok"; break;
    case IDCANCEL: tag = "msgbox_cancel"; break;
    case IDABORT: tag = "msgbox_abort"; break;
    case IDRETRY: tag = "msgbox_retry"; break;
    case IDIGNORE: tag = "msgbox_ignore"; break;
    case IDYES: tag = "msgbox_yes"; break;
    case IDNO: tag = "msgbox_no"; break;
    default: return {};
    }
    std::string text = GetUiText(tag);
    if (text.starts_with("???: "))
        return {};
    return text;
}

int showBox(WForm* owner, const char* caption, const char* text, unsigned style)
{
    return WMessageBox::Message(owner, caption, text, style, buttonText);
}

WForm* mainWindow()
{
    ModalHost* host = GetModalHost();
    return host ? host->GetMainWindow() : nullptr;
}

}  // namespace

bool HMessageBox::Message(WForm* owner, const char* caption, const char* text, unsigned icon)
{
    icon &= MB_ICONMASK;
    if (systemModal_.load()) {
        if (!caption || !text)
            return false;
        ModalScope box;
        // System-modal so that it stays above the progress window; the icon still says what
        // kind of message it is (a success is no error).
        showBox(owner, caption, text, MB_SYSTEMMODAL | icon | MB_OK);
        return true;
    }
    ModalScope operation;
    if (!owner)
        owner = mainWindow();
    if (caption && text) {
        ModalScope box;
        showBox(owner, caption, text, icon | MB_OK);
    }
    return true;
}

bool HMessageBox::Message(WForm* owner, const std::string& caption, const std::string& text, unsigned icon)
{
    return Message(owner, caption.c_str(), text.c_str(), icon);
}

int HMessageBox::Ask(WForm* owner, unsigned style, const char* caption, const char* text)
{
    if (!caption || !text)
        return IDCANCEL;
    ModalScope box;
    return showBox(owner, caption, text, style);
}

int HMessageBox::Ask(WForm* owner, unsigned style, const std::string& caption,
                     const std::string& text)
{
    return Ask(owner, style, caption.c_str(), text.c_str());
}

int HMessageBox::Ask(WForm* owner, unsigned style, const std::string& caption, const std::string& text,
                     const WMessageBoxButtonTexts& buttonTexts)
{
    ModalScope box;
    return WMessageBox::Message(owner, caption, text, style, [&buttonTexts](int id) {
        std::string own = buttonTexts ? buttonTexts(id) : std::string();
        return own.empty() || own.starts_with("???: ") ? buttonText(id) : own;
    });
}

bool HMessageBox::SetSystemModal(bool on)
{
    systemModal_ = on;
    return true;
}

bool HMessageBox::IsSystemModal()
{
    return systemModal_.load();
}
