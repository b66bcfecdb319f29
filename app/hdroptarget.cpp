// The main window's drop target: dropped files and mails posted to the file-drop handler.
#include "app/hdroptarget.h"

#include "email/archive/dropped_mail.h"
#include "platform/forms/wform.h"

#include <cstdio>

// Sorts each drop into one of three outcomes, tried in order: local files, a mail, or the
// unsupported-data callback. Register must come first, because it sets the window that
// PostDropFiles posts to, and Revoke clears it again. A mail file whose post succeeded stays in
// the temporaries set until TakeTemporary hands it over.
HDropTarget::HDropTarget(std::string filesFolder, ShowUnsupported showUnsupported)
    : filesFolder_(std::move(filesFolder)), showUnsupported_(std::move(showUnsupported))
{
}

bool HDropTarget::Register(WForm* window)
{
    if (!window)
        return false;
    window_ = window;
    // The callback holds this object's address, so the target must not move while it is
    // registered.
    return target_.Register(window, [this](const WDroppedData& data) { drop(data); });
}

void HDropTarget::Revoke()
{
    target_.Revoke();
    window_ = nullptr;
}

bool HDropTarget::PostDropFiles(const std::string& file) { return ::PostDropFiles(window_, file); }

bool HDropTarget::TakeTemporary(const std::string& file) { return temporaries_.erase(file) > 0; }

void HDropTarget::drop(const WDroppedData& data)
{
    if (!data.localFiles.empty()) {
        for (const std::string& file : data.localFiles)
            PostDropFiles(file);
        return;
    }
    const auto mail = data.formats.find("message/rfc822");
    if (mail != data.formats.end() && !mail->second.empty()) {
        const std::string file = emailarchive::WriteDroppedMail(filesFolder_, mail->second);
        if (!file.empty()) {
            // Noted before the post, so that the handler finds the name however soon it runs; a
            // failed post takes back both the note and the file.
            temporaries_.insert(file);
            if (!PostDropFiles(file)) {
                temporaries_.erase(file);
                std::remove(file.c_str());
            }
        }
        return;
    }
    if (showUnsupported_)
        showUnsupported_();
}
