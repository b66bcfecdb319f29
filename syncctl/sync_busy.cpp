// The server-file busy dialog: its layout, its texts and the retry timer.
#include "syncctl/sync_busy.h"

#include "base/core/contact_services.h"
#include "base/journal/database_copy.h"
#include "base/journal/sql_journal.h"
#include "base/journal/upload_start.h"
#include "platform/forms/wlanguageid.h"
#include "platform/forms/wtextbox.h"
#include "platform/forms/wlayout.h"
#include "platform/win/oledate.h"
#include "platform/win/registry.h"
#include "syncctl/sync_busy_text.h"

#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Windows primary language identifiers. BusyText singles out German and treats any other value as
// English, so kEnglish needs no case of its own there.
constexpr int kEnglish = 9;
constexpr int kGerman = 7;

// Whether the server file can be opened for reading now; a locked or unreachable one cannot.
bool serverFileReadable(const std::string& path)
{
    // Opening is the whole test: nothing is read and the descriptor is closed at once. True
    // therefore means only that the file could be opened at this moment; the copy that follows can
    // still fail.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

// The resource only describes the window. The control pointers stay null until the Create event
// runs CreateChildren.
__SyncBusy_Base::__SyncBusy_Base()
{
    SetName("SyncBusy");
    WFormResource resource;
    resource.caption = "rur.rorov - Synchronization";
    resource.dialogRect = {0, 0, 330, 200};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__SyncBusy_Base::CreateChildren);
}

bool __SyncBusy_Base::CreateChildren(WObject*, WEventData*)
{
    // The texts stand side by side: English covers x 5 to 160, German 169 to 324, with the
    // one-unit frame_1 at 164 between them. A wider column means moving the frame and the other
    // column too.
    CreateControls(this, {
        {.slot = W_MEMBER(frame_1), .id = 101, .rect = {164, 5, 1, 165}},
        {.slot = W_MEMBER(frame_2), .id = 102, .rect = {5, 173, 320, 1}},
        {.slot = W_MEMBER(tb_syncbusy_english), .id = 103, .rect = {5, 5, 155, 165},
         .style = WStyle::ReadOnly | WStyle::MultiLine | WStyle::NoTabStop},
        {.slot = W_MEMBER(tb_syncbusy_german), .id = 104, .rect = {169, 5, 155, 165},
         .style = WStyle::ReadOnly | WStyle::MultiLine | WStyle::NoTabStop},
        {.slot = W_MEMBER(btn_syncbusy_ignore), .id = 105, .rect = {100, 180, 60, 14}, .text = "&Ignore"},
        {.slot = W_MEMBER(btn_syncbusy_retry), .id = 106, .rect = {170, 180, 60, 14},
         .style = WStyle::DefaultButton, .text = "&Retry"},
    });
    return false;
}

SyncBusy::SyncBusy()
{
    // After the base made the controls: the chain runs newest first.
    InsertEventHandler(WEvent::Create, 1, this, &SyncBusy::SyncBusy_Create);
    AddEventHandler(WEvent::Destroy, this, &SyncBusy::SyncBusy_Destroy);
    // Only attached here. The timer first starts in SyncBusy_Create, so no tick comes before the
    // controls exist.
    tim_syncbusy_retry.AddEventHandler(WEvent::Timer, this, &SyncBusy::tim_syncbusy_retry_Timer);
}

SyncBusy::~SyncBusy()
{
    tim_syncbusy_retry.Stop();
}

// The count and the reason are cleared first, so the same object can be shown again without giving
// up early or reporting an old reason.
int SyncBusy::Create(WForm* owner)
{
    tries_ = 0;
    reason_.clear();
    return WDialog::Create(owner);
}

void SyncBusy::log(const std::string& text, int level) const
{
    if (main_window)
        main_window->WriteDebugLog(text, level);
}

// A directory set by the caller wins; without one and without a main window the result is empty.
// "Sync" is appended directly, so the program directory has to end in a separator.
std::string SyncBusy::journalDirectory() const
{
    if (!journal_directory.empty() || !main_window)
        return journal_directory;
    return main_window->GetProgramDirectory() + "Sync";
}

bool SyncBusy::SyncBusy_Create(WObject*, WEventData*)
{
    // registered_ remembers that the popup was announced, so SyncBusy_Destroy takes back only what
    // was done here.
    if (main_window) {
        main_window->RegisterPopup(this);
        registered_ = true;
    }
    if (tb_syncbusy_english)
        tb_syncbusy_english->SetText(syncctl::BusyText(days_since_download, kEnglish));
    if (tb_syncbusy_german)
        tb_syncbusy_german->SetText(syncctl::BusyText(days_since_download, kGerman));
    // The explanation is shown in both languages anyway, but a button has room for one caption:
    // the layout's English one stays unless the system language is German.
    if (WLanguageID::SystemDefault().GetPrimaryLanguage() == kGerman) {
        if (btn_syncbusy_ignore)
            btn_syncbusy_ignore->SetText("Ignorieren");
        if (btn_syncbusy_retry)
            btn_syncbusy_retry->SetText("Wiederholen");
    }
    if (btn_syncbusy_ignore)
        btn_syncbusy_ignore->AddEventHandler(WEvent::Click, this, &SyncBusy::btn_syncbusy_ignore_Click);
    if (btn_syncbusy_retry)
        btn_syncbusy_retry->AddEventHandler(WEvent::Click, this, &SyncBusy::btn_syncbusy_retry_Click);
    // Retry is the default button: the dialog opens on it, so Enter presses it.
    if (btn_syncbusy_retry)
        btn_syncbusy_retry->SetFocus();
    // Single shot, so ticks cannot pile up behind a slow copy: the timer handler starts the next
    // one itself after a failed try.
    tim_syncbusy_retry.SetSingleShot(true);
    tim_syncbusy_retry.Start(first_interval_ms);
    return false;
}

bool SyncBusy::SyncBusy_Destroy(WObject*, WEventData*)
{
    tim_syncbusy_retry.Stop();
    if (registered_ && main_window)
        main_window->UnregisterPopup(this);
    registered_ = false;
    return false;
}

// The timer is stopped before the dialog ends, here and in the Retry handler, so a late tick
// cannot start a copy or set another result after the user's choice.
bool SyncBusy::btn_syncbusy_ignore_Click(WObject*, WEventData*)
{
    tim_syncbusy_retry.Stop();
    EndDialog(Ignore);
    return true;
}

bool SyncBusy::btn_syncbusy_retry_Click(WObject*, WEventData*)
{
    tim_syncbusy_retry.Stop();
    EndDialog(Retry);
    return true;
}

// Called only after a successful copy, so failed tries leave the stored time of the last download
// alone.
void SyncBusy::storeLastDownload() const
{
    if (!main_window)
        return;
    // A product key that cannot be written leaves the old time; the copy stands all the same.
    win::RegistryKey(main_window->GetRegistryRoot(), main_window->GetProductKey())
        .setText(journal::kLastDownloadValue, journal::lastDownloadText(win::localOleDateNow()));
}

bool SyncBusy::tim_syncbusy_retry_Timer(WObject*, WEventData*)
{
    tim_syncbusy_retry.Stop();
    // Tested before the count goes up and before the server file is touched: the tick that gives
    // up makes no further attempt.
    if (tries_ > max_tries) {
        log("SyncBusy::tim_syncbusy_retry_Timer - server DB still not available, giving up", 2);
        EndDialog(GaveUp);
        return true;
    }
    ++tries_;
    if (serverFileReadable(server_file)) {
        // The local file is never replaced while this installation has changes not uploaded.
        if (journal::journalFilesBlockDownload(journalDirectory(), server_file, local_file)) {
            log("SyncBusy::tim_syncbusy_retry_Timer - upload not complete, cannot download", 2);
            EndDialog(Ignore);
            return true;
        }
        // A journal of our own is made only when the caller passed none. It is declared outside
        // the copy call because `writers` refers to it until the copy is done.
        std::optional<journal::SqlJournal> own;
        journal::SqlJournal& writers = journal ? *journal : own.emplace(journalDirectory());
        const journal::CopyResult copy =
            journal::replaceLocalDatabase(writers, server_file, local_file, journal::kCopyWithoutWaiting);
        if (copy.copied()) {
            log("SyncBusy::tim_syncbusy_retry_Timer - Server DB copied: OK", 4);
            storeLastDownload();
            EndDialog(Copied);
            return true;
        }
        // Waiting would not help the user here, so the dialog ends at once and keeps the message
        // for GetReason. Other failures fall through to the next try.
        if (copy.outcome == journal::CopyOutcome::OpenElsewhere) {
            reason_ = copy.message;
            EndDialog(OpenElsewhere);
            return true;
        }
    }
    // Reached when the file could not be opened or the copy failed for another reason. The pause
    // counts from the end of this try, not from its start.
    tim_syncbusy_retry.Start(retry_interval_ms);
    return true;
}
