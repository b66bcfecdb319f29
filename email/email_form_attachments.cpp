// The attachment list of the shown mail (open, copy, delete) and the print of a mail.
#include "email/email_form.h"

#include "base/rights/user_rights.h"
#include "base/text/failure_reason.h"
#include "base/text/file_paths.h"
#include "base/text/list_separator.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/page/core/mail_attachments.h"
#include "email/page/core/print_data.h"
#include "tools/print/core/hand_over.h"
#include "tools/print/core/print_data_write.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wshell.h"
#include "platform/forms/wfiledialog.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "platform/win/syserror.h"


#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Lists the files kept for the shown mail, lets the user open, copy or delete one, and prints the
// mail in the grid's current row. The list holds bare names; each action rebuilds the full path
// from the attachment folder, the current mail's id and the selected name, so list and current row
// must belong to the same mail. Printing is a chain: find the template, empty the data file,
// gather the mail, write it, store the hand-over values, run the report, open it. The work outside
// the page goes through hooks_: opening a file falls back to the desktop, while printing is
// refused without its hooks.
constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;
constexpr int kEnterKey = 13;

}  // namespace

// Rebuilds the list from the names found for the mail, so calling it again is also how the list
// catches up after a deletion. With no folder the control is hidden instead of shown empty; the
// next call that gets a folder shows it again.
void EmailForm::FillAttachments(std::uint32_t mailId)
{
    if (!lv_attachments)
        return;
    const std::string folder = AttachmentFolder();
    if (folder.empty()) {
        lv_attachments->Hide();
        return;
    }
    lv_attachments->Show();
    lv_attachments->Clear();
    for (const std::string& name : emailpage::AttachmentNames(folder, mailId)) {
        // The path is optional. A name without one is still listed, and its icon is then looked up
        // by the bare name.
        const auto path = emailpage::AttachmentPath(folder, mailId, name);
        const WIcon icon = WIcon::OfFile(path.value_or(name));
        lv_attachments->AddItem({name}, &icon);
    }
}

// An empty string stands for no list, no selection or no usable path; callers take all three as
// nothing to do. The id comes from the grid's current row, not from the last FillAttachments call.
std::string EmailForm::SelectedAttachment() const
{
    const int selected = lv_attachments ? lv_attachments->GetSelected() : -1;
    if (selected < 0)
        return {};
    return emailpage::AttachmentPath(AttachmentFolder(), CurrentMailId(), lv_attachments->GetItemText(selected))
        .value_or("");
}

void EmailForm::OpenAttachment(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code error;
    // The error_code overload does not throw. A check that fails, for instance on an unreachable
    // drive, returns false as well and is reported like a missing file.
    if (!std::filesystem::exists(path, error)) {
        ShowMessage(GetUiText("contact_caption"), GetUiText("email_filemissing") + " " + path);
        return;
    }
    WForm* owner = services_.GetMainWindow() ? services_.GetMainWindow() : this;
    // This question stands before both ways of opening, so even a hook gets a runnable file only
    // after a Yes. MB_DEFBUTTON2 makes No the default, so an unthinking Enter refuses.
    if (apptext::IsRunnableFile(path) &&
        HMessageBox::Ask(owner, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, GetUiText("contact_caption"),
                         win::formatMessage(GetUiText("report_file_runquestion"), {path})) != IDYES) {
        WriteLog("EmailForm::OpenAttachment - opening a runnable file refused by user", kLevelImportant);
        return;
    }
    // The hook replaces the desktop and is not a first try: when it returns false, the message
    // follows and the desktop is not asked.
    const bool opened = hooks_.openFile ? hooks_.openFile(path)
                                        : OpenFileWithDesktop(path);
    if (!opened) {
        WriteLog("EmailForm::OpenAttachment - no file associated with this file type", kLevelWarning);
        ShowMessage(GetUiText("contact_caption"), GetUiText("email_filetype"));
    }
}

void EmailForm::OpenSelectedAttachment()
{
    OpenAttachment(SelectedAttachment());
}

bool EmailForm::lv_attachments_DoubleClick(WObject*, WEventData*)
{
    OpenSelectedAttachment();
    return false;
}

// Enter opens once per press: the key's auto-repeat opens nothing more.
bool EmailForm::lv_attachments_Key(WObject*, WEventData* data)
{
    auto* key = dynamic_cast<WKeyEventData*>(data);
    if (!key || key->key != kEnterKey)
        return false;
    // Key-down and key-up of the list both arrive here. Down sets enterDown_, up clears it; a down
    // event that comes while it is set, or that is marked as a repeat, is answered with true but
    // opens nothing.
    if (key->event == WEvent::KeyUp) {
        enterDown_ = false;
        return false;
    }
    if (key->repeat || enterDown_)
        return true;
    enterDown_ = true;
    OpenSelectedAttachment();
    return true;
}

bool EmailForm::attachments_open_Click(WObject*, WEventData*)
{
    OpenSelectedAttachment();
    return true;
}

bool EmailForm::attachments_copy_Click(WObject*, WEventData*)
{
    const std::string source = SelectedAttachment();
    if (source.empty())
        return true;
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    const std::string extension = apptext::PathExtension(source);
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetFlags(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    dialog.SetFilters({{extension + "-Documents", "*" + extension}, {GetUiText("report_allfiles"), "*.*"}});
    // Folder and file name are joined as they stand, so the stored folder must carry its own
    // trailing separator. With nothing stored, the dialog starts with the bare file name.
    dialog.SetInitialFile(settings.text("FileAttachDefaultPath").value_or("") + apptext::PathFileName(source));
    if (!dialog.OpenFile())
        return true;
    const std::string target = dialog.GetFileName();
    if (win::CopyFiles(source, target)) {
        // The folder is remembered only after a successful copy; a cancelled dialog or a failed
        // target leaves the earlier default in place.
        settings.setText("FileAttachDefaultPath", apptext::PathFolder(target));
        return true;
    }
    // errno is saved before logging and text building, which could overwrite it. Zero would read
    // as success in the messages, so EIO takes its place.
    const int error = errno ? errno : EIO;
    WriteLog("EmailForm::pm_attachments_attachments_copy_Click - failed, source = " + source + ", target = " + target +
                 ", message from system: " + std::strerror(error),
             kLevelError);
    ShowMessage(GetUiText("email_caption"),
                win::formatMessage(GetUiText("email_attachment_failcopy"),
                                   {source, target, apptext::SystemFailureReason(error, GetUiText)}));
    return true;
}

bool EmailForm::attachments_delete_Click(WObject*, WEventData*)
{
    // The right is checked before the selection, so a user without it is refused even when no
    // attachment is selected.
    if (!CheckPriviledges(apprights::RIGHT_EDIT, true))
        return true;
    const std::string path = SelectedAttachment();
    if (path.empty())
        return true;
    WForm* owner = services_.GetMainWindow() ? services_.GetMainWindow() : this;
    if (HMessageBox::Ask(owner, MB_YESNO | MB_ICONQUESTION, GetUiText("email_caption"),
                         win::formatMessage(GetUiText("email_attachment_confirmdelete"),
                                            {apptext::PathFileName(path)})) != IDYES)
        return true;
    std::error_code error;
    // remove also returns false without an error when the file was already gone. The error code's
    // own text would then speak of success, hence the fixed wording.
    if (!std::filesystem::remove(path, error) || error) {
        const std::string system = error ? error.message() : std::string("not removed");
        ShowMessage(GetUiText("email_caption"),
                    win::formatMessage(GetUiText("email_attachment_faildeletefile"), {path, system}));
    }
    // Runs after a failed deletion too, so the list shows what is really there, for example when
    // someone else removed the file first.
    FillAttachments(CurrentMailId());
    return true;
}

// ---- print ----

bool EmailForm::btn_email_print_Click(WObject*, WEventData*)
{
    PrintMail();
    return false;
}

void EmailForm::PrintMail()
{
    if (CurrentMailId() == 0) {
        WriteLog("EmailForm::btn_email_print_Click - no email selected for printing", kLevelImportant);
        ShowMessage(GetUiText("email_caption"), GetUiText("search_nothingtoprint"));
        return;
    }
    // These four hooks are called later without a further test. openReport and openFile are not
    // required here because the last step has a fallback.
    if (!hooks_.runReport || !hooks_.printDataFileName || !hooks_.nextReportFileName || !hooks_.startPrintProgress) {
        WriteLog("EmailForm::btn_email_print_Click - printing is not available in this program", kLevelWarning);
        ShowMessage(GetUiText("email_caption"), GetUiText("email_printnotavailable"));
        return;
    }
    // The progress window lives until the print has ended, whichever way.
    const std::unique_ptr<ProgressWindow> progress = hooks_.startPrintProgress();
    std::string name = win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey())
                           .text("EmailDefaultPrintTemplate")
                           .value_or("");
    // The settings key wins over the product key. A stored but empty name counts as missing and
    // lets the product key decide.
    if (name.empty())
        name = win::RegistryKey(services_.GetRegistryRoot(), services_.GetProductKey())
                   .text("EmailDefaultPrintTemplate")
                   .value_or("");
    if (name.empty()) {
        HMessageBox::Message(this, GetUiText("email_caption"), GetUiText("email_nodefaulttemplate"));
        return;
    }
    // The folder part is a user-interface text and can differ by language. The program directory
    // must end in a separator: "P/", the text "T" and the name "mail" give "P/T/mail.htm".
    const std::string templatePath =
        services_.GetProgramDirectory() + GetUiText("contact_printtemplates") + "/" + name + ".htm";
    std::error_code error;
    if (!std::filesystem::exists(templatePath, error)) {
        WriteLog("EmailForm::btn_email_print_Click - template does not exist.", kLevelError);
        HMessageBox::Message(this, GetFormResource().caption, GetUiText("contact_epd_notemplate") + " " + templatePath);
        return;
    }
    ExportPrintData(templatePath, progress.get());
}

// The mail as the one record of the print-data file, written by the writer of every print; the
// hand-over values; the run of the report program; the report opened.
bool EmailForm::ExportPrintData(const std::string& templatePath, ProgressWindow* progress)
{
    emailpage::EmailSortable mail;
    if (templatePath.empty() || progress == nullptr || !CurrentMail(mail))
        return false;
    const std::string dataFile = hooks_.printDataFileName();
    const std::string reportFile = hooks_.nextReportFileName();
    int error = 0;
    // Emptying the file first ends the print before any query runs when the place cannot be
    // written. A later cancel also leaves no earlier mail's data behind.
    if (!printcore::EmptyPrintDataFile(dataFile, &error)) {
        ShowMessage(GetUiText("email_caption"),
                    win::formatMessage(GetUiText("contact_epd_fileopenerror"),
                                       {dataFile, apptext::SystemFailureReason(error, GetUiText)}));
        WriteLog("Email::ExportPrintData1 - failed to create file: " + win::GetSystemErrorText(error), kLevelError);
        return false;
    }
    progress->SetActionText(GetUiText("contact_epd_count"));
    progress->SetRange(0, 1);
    WriteLog("Email::ExportPrintData - exporting 1 records", kLevelTrace);

    progress->SetActionText(GetUiText("contact_epd_export"));
    // The members are filled by position, with cc before to; swapping them would still compile.
    // The empty ones receive text, sender and attachments below.
    emailpage::PrintedMail printed{mail.GetDateText(dateFormat_), mail.from, mail.cc, mail.to, mail.subject, {}, {}, {}};
    query_email_text.SetParameter(1, mail.id);
    // A failed query or a mail without a stored text leaves the text empty and the print goes on.
    // Close follows in either case.
    if (query_email_text.Open() && !query_email_text.IsEOF())
        printed.text = query_email_text.GetString(1);
    query_email_text.Close();
    // The sender by the name of the person stored with the address, as the page shows it.
    const std::vector<std::string> senders = emailpage::HeaderListAddresses(mail.from);
    // A missing connection or a failed read does not stop the print: SenderText then works with
    // the addresses and whatever persons were read.
    std::vector<emailpage::PersonRow> persons;
    if (WTransaction* connection = services_.GetTransaction();
        connection && !emailpage::ReadPersonsHolding(*connection, senders, persons))
        WriteLog("Email::ExportPrintData1 - the sender's person could not be read", kLevelWarning);
    printed.sender = emailpage::SenderText(senders, persons);
    printed.attachments = emailpage::AttachmentLines(emailpage::AttachmentNames(AttachmentFolder(), mail.id));
    const std::string text = emailpage::PrintDataText(printed, apptext::GetListSeparator());
    progress->SetPosition(1);

    progress->SetActionText(GetUiText("contact_epd_filewrite"));
    // The only look at the cancel button in this method, taken before data is written. Later steps
    // see a cancel only through the progress pointer passed to runReport.
    if (progress->IsCancelled()) {
        progress->SetActionText(GetUiText("contact_epd_abort_close"));
        WriteLog("Email::ExportPrintData1 - export aborted by user", kLevelTrace);
        return false;
    }
    if (!printcore::WritePrintDataFile(dataFile, text, {}, &error)) {
        ShowMessage(GetUiText("email_caption"), GetUiText("contact_epd_filewriteerror"));
        progress->SetActionText(GetUiText("contact_epd_close"));
        WriteLog("Email::ExportPrintData1 - WriteFile failed: " + win::GetSystemErrorText(error), kLevelError);
        return false;
    }
    // These values carry the report file, the data file and the record count 1, so they must be
    // stored after the data is written and before the report program starts.
    if (!printcore::WriteHandOver(printcore::HandOverValues(reportFile, dataFile, 1))) {
        ShowMessage(GetUiText("email_caption"), GetUiText("contact_epd_failwritereg"));
        WriteLog(std::string("Email::PrintEmail - failed to open registry key: HKCU\\") + printcore::kHandOverKey,
                 kLevelError);
        return false;
    }
    if (!hooks_.runReport(templatePath, progress, 1))
        return false;
    progress->SetActionText(GetUiText("contact_epd_openwordreport"));
    // The results of opening are not checked: once the report has run, the method returns true
    // even if no program shows it.
    if (hooks_.openReport)
        hooks_.openReport(printcore::WrittenReportPath(reportFile));
    else if (hooks_.openFile)
        hooks_.openFile(reportFile);
    else
        OpenFileWithDesktop(reportFile);
    return true;
}
