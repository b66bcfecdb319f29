// EmailArchiveStatus: the modal window in which the user watches and steers the mail download:
// its state and last download, the download's status lines, and buttons to start and stop a
// download, to open the archive settings and to close. The download reaches it only through
// posted user events 116 (state) and 117 (one status line).
#pragma once

#include "email/archive/email_download.h"
#include "platform/forms/wform.h"

#include <functional>

class ContactServices;
class WCommandButton;
class WLabel;
class WListBox;

// The generated layer: the dialog resource "ID_EmailArchiveStatus" and its controls.
class __EmailArchiveStatus_Base : public WDialog {
public:
    __EmailArchiveStatus_Base();

    WLabel* lbl_emailstate_state = nullptr;
    WLabel* lbl_emailstate_state_data = nullptr;
    WLabel* lbl_emailstate_lastdownload = nullptr;
    WLabel* lbl_emailstate_lastdownload_data = nullptr;
    WLabel* lbl_emailstate_messages = nullptr;
    WListBox* lb_emailstate_messages = nullptr;
    WCommandButton* btn_emailstate_start = nullptr;
    WCommandButton* btn_emailstate_stop = nullptr;
    WCommandButton* btn_emailstate_settings = nullptr;
    WCommandButton* btn_emailstate_close = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

inline constexpr int UE_EMAILDOWNLOAD_STATUS = 116;
inline constexpr int UE_EMAILDOWNLOAD_LINE = 117;

// Which buttons a state of the download leaves usable.
struct StatusButtons {
    bool start = false, stop = false, settings = false;
};
StatusButtons StatusButtonsFor(bool running, bool administrator);

struct EmailArchiveStatusHooks {
    // Runs the archive settings on the given owner; true when the user asked for a download
    // at once. Unset: the settings are not part of the program.
    std::function<bool(WForm* owner)> runSettings;
};

class EmailArchiveStatus : public __EmailArchiveStatus_Base, private emailarchive::DownloadStatusReceiver {
public:
    EmailArchiveStatus(ContactServices& services, emailarchive::EmailDownload& download,
                       EmailArchiveStatusHooks hooks = {});
    ~EmailArchiveStatus() override;

    // Runs the window modally on the owner; true when it could be created.
    bool Create(WForm* owner);

private:
    // Called by the download with its lock held, from any thread: each posts to this window.
    void OnDownloadState(const emailarchive::DownloadState& state) override;
    void OnStatusLine(const std::string& line) override;

    bool EmailArchiveStatus_Create(WObject* source, WEventData* data);
    bool EmailArchiveStatus_Close(WObject* source, WEventData* data);
    bool EmailArchiveStatus_Destroy(WObject* source, WEventData* data);
    bool EmailArchiveStatus_User(WObject* source, WEventData* data);
    bool btn_emailstate_start_Click(WObject* source, WEventData* data);
    bool btn_emailstate_stop_Click(WObject* source, WEventData* data);
    bool btn_emailstate_settings_Click(WObject* source, WEventData* data);
    bool btn_emailstate_close_Click(WObject* source, WEventData* data);

    void addLine(const std::string& line);
    void showState(const emailarchive::DownloadState& state);
    void unregister();

    ContactServices& services_;
    emailarchive::EmailDownload& download_;
    EmailArchiveStatusHooks hooks_;
    bool registered_ = false;
};
