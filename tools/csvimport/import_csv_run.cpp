// The import button of the CSV import dialog: the start checks, the questions about importing a
// file again and about the minimum assignment, the progress window with Cancel, the questions of
// the run and its closing message, after which the focus is on Close.
#include "tools/csvimport/import_csv.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "tools/csvimport/core/csv_import.h"

#include <algorithm>
#include <limits>

#include <unistd.h>

namespace {

// The window of one run; every call does nothing when the main window offers none.
class RunProgress {
public:
    explicit RunProgress(const ImportDialogHooks& hooks)
        : window_(hooks.startProgress ? hooks.startProgress() : nullptr)
    {
        if (!window_)
            return;
        window_->SetCaptionText(GetUiText("import_progress_caption"));
        window_->SetInfoText(GetUiText("import_progress_info"));
        window_->SetActionText(GetUiText("import_progress_scanning"));
        window_->SetRange(0, 1);
    }
    ~RunProgress() { Finish(); }

    // The records are counted: the range takes their full number, never an empty span.
    void Started(std::int64_t records)
    {
        if (!window_)
            return;
        const std::int64_t end = std::clamp<std::int64_t>(records, 1, std::numeric_limits<std::int32_t>::max());
        window_->SetRange(0, static_cast<std::int32_t>(end));
        window_->SetActionText(GetUiText("import_progress_importing"));
    }
    void Position(std::int64_t done)
    {
        if (window_)
            window_->SetPosition(static_cast<std::int32_t>(std::min<std::int64_t>(done, std::numeric_limits<std::int32_t>::max())));
    }
    bool Cancelled() { return window_ && window_->IsCancelled(); }
    void Finish()
    {
        if (window_)
            window_->Finish();
        window_.reset();
    }

private:
    std::unique_ptr<ImportProgress> window_;
};

}  // namespace

bool ImportCSV::btn_import_execute_Click(WObject*, WEventData*)
{
    const std::string path = tb_import_csvfilename->GetText();
    if (path.empty()) {
        Tell(GetUiText("import_nofile"));
        return false;
    }
    if (mapping_.AssignedCount() == 0) {
        Tell(GetUiText("import_noassign"));
        return false;
    }
    // Only a regular file is opened; a named pipe would hold the dialog for good.
    win::FileRead refused;
    const int fd = win::openRegularFile(path, &refused.problem, &refused.error);
    if (fd < 0) {
        TellOpenError(path, refused);
        return false;
    }
    ::close(fd);
    // A file this dialog imported already is imported again only when the user says so: its
    // records would all be handled a second time.
    if (path == importedPath_ && HMessageBox::Ask(this, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, GetUiText("contact_caption"),
                                                  win::formatMessage(GetUiText("import_again"), {path})) != IDYES)
        return false;
    // Without these five fields duplicates are not fully recognised; the user decides.
    constexpr const char* kMinimum[] = {"companyname", "surname", "firstname", "street", "city"};
    const bool minimum = std::all_of(std::begin(kMinimum), std::end(kMinimum),
                                     [this](const char* field) { return mapping_.IsFieldAssigned(field); });
    if (!minimum && HMessageBox::Ask(this, MB_YESNO | MB_ICONWARNING, GetUiText("contact_caption"),
                                     GetUiText("import_minwarning")) != IDYES)
        return false;

    RunProgress progress(hooks_);
    csvimport::ImportHooks hooks;
    hooks.askDetail = [this](const std::string& column, const std::string& value) {
        return HMessageBox::Ask(this, MB_YESNO | MB_ICONQUESTION, GetUiText("contact_caption"),
                                win::formatMessage(GetUiText("import_askdetail"), {column, value})) == IDYES;
    };
    hooks.needAdmin = [this] { Tell(GetUiText("contact_needadmin"), MB_ICONWARNING); };
    hooks.started = [&progress](std::int64_t records) { progress.Started(records); };
    hooks.progress = [&progress](std::int64_t done) { progress.Position(done); };
    hooks.cancelled = [&progress] { return progress.Cancelled(); };
    const csvimport::ImportResult result = csvimport::RunImport(services_, path, separator_, mapping_, hooks);
    progress.Finish();
    lookupChanged_ = lookupChanged_ || result.lookupChanged;

    using Status = csvimport::ImportResult::Status;
    switch (result.status) {
    case Status::OpenError:
        TellOpenError(path, result.fileProblem);
        return false;
    case Status::NoCreateRight:
    case Status::NoLogin:
        Tell(GetUiText("import_nocreate"), MB_ICONERROR);
        return false;
    case Status::JournalRefused:
        // One box names the journal and the records not written; the file may be imported again.
        Tell(result.journalRefusal, MB_ICONERROR);
        btn_import_cancel->SetFocus();
        return false;
    case Status::Cancelled:
        Tell(GetUiText("import_abort"));
        break;
    case Status::Completed:
        break;
    }
    importedPath_ = path;
    std::string outcome = result.rejected > 0
                              ? win::formatMessage(GetUiText(UiCountTag("import_resultwarn", result.records)),
                                                   {result.records, result.rejected, result.errorPath})
                              : win::formatMessage(GetUiText(UiCountTag("import_resultsucc", result.records)), {result.records});
    if (result.recordsWithCutValues > 0)
        outcome += "\r\n" + win::formatMessage(GetUiText(UiCountTag("import_cutvalues", result.recordsWithCutValues)),
                                                {result.recordsWithCutValues, result.commentPath});
    if (result.wasWindows1252)
        outcome += "\r\n" + GetUiText("import_cp1252");
    const bool warn = result.rejected > 0 || result.recordsWithCutValues > 0;
    Tell(outcome, warn ? MB_ICONWARNING : MB_ICONINFORMATION);
    // The run is done: the next Enter closes the dialog instead of starting it again.
    btn_import_cancel->SetFocus();
    return false;
}
