// The attachment commands of the history page: attaching a file (embedded or linked, to the
// current entry or a new one), the file-type picture, opening (restored into the "Files" folder
// and handed to the desktop), saving under a chosen name and removing the attachment.
#include "history/report_form.h"

#include "base/rights/user_rights.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/program_pictures.h"
#include "base/ui/ui_text.h"
#include "history/core/attachment_codec.h"
#include "history/core/attachment_files.h"
#include "history/core/report_statements.h"
#include "platform/forms/wcursor.h"
#include "platform/forms/wshell.h"
#include "platform/forms/wgraphics.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "records/address/core/field_save.h"


#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

// Levels handed to WriteLog; the lower the number, the more serious the entry.
constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelImportant = 3;
constexpr int kLevelTrace = 4;
constexpr const char* kProductCaption = "rur.rorov";
// Fixed text that does not go through GetUiText, so the box in ReadAttachment reads the same in
// both page languages.
constexpr const char* kNoFileAttached = "no file attached to this report!";

// A return of 0 has two meanings that only readable tells apart: an empty file gives 0 with
// readable true, while a folder, a missing path or a file without read permission gives 0 with
// readable false.
std::uint64_t fileSize(const std::string& path, bool& readable)
{
    std::error_code error;
    readable = std::filesystem::is_regular_file(path, error);
    // On failure this overload returns the largest uintmax_t value instead of throwing; the test
    // of error on the next line keeps that number from passing as a size.
    const auto size = readable ? std::filesystem::file_size(path, error) : 0;
    // The size of a file can be had without the right to read its contents, so the read permission
    // is tested separately.
    readable = readable && !error && ::access(path.c_str(), R_OK) == 0;
    return readable ? size : 0;
}

}  // namespace

std::string ReportForm::FilesFolder() const
{
    // Joined without a separator, so the program directory has to end in one for the folder to lie
    // inside it.
    return services_.GetProgramDirectory() + "Files";
}

// Takes the starting folder and file kind from the registry, where WriteAttachDefaults left them.
// Nothing is remembered here, since the chosen file may still be refused by FileAttach.
std::string ReportForm::SelectAttachFile()
{
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    const std::string extension = settings.text("FileAttachDefaultExt").value_or("");
    const std::string folder = settings.text("FileAttachDefaultPath").value_or("");
    HFileDialog dialog;
    dialog.SetOwner(this);
    // The dialog accepts existing files only, yet FileAttach tests the path again: the file can
    // vanish in between, and FileAttach is public and can be called without this dialog.
    dialog.SetFlags(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    dialog.SetTitle(GetUiText("report_file_button"));
    if (!folder.empty())
        dialog.SetInitialDirectory(folder);
    // Any file can be attached: the dialog starts with every file in view, or with the kind
    // attached last; Word documents stay one choice among the others.
    const std::pair<std::string, std::string> word(GetUiText("report_wordfiles"), "*.doc");
    const std::pair<std::string, std::string> all(GetUiText("report_allfiles"), "*.*");
    std::vector<std::pair<std::string, std::string>> filters;
    // The first filter is the one in view at the start. With ".doc" remembered the order is Word,
    // all; with ".pdf" it is a "*.pdf" filter, all, Word; with nothing remembered it is all, Word.
    // Only the two spellings listed here count as Word, so ".Doc" gets a filter of its own.
    if (extension == ".doc" || extension == ".DOC")
        filters = {word, all};
    else if (!extension.empty())
        filters = {{extension + GetUiText("report_files"), "*" + extension}, all, word};
    else
        filters = {all, word};
    dialog.SetFilters(filters);
    return dialog.OpenFile() ? dialog.GetFileName() : std::string();
}

// Remembers the folder, and with withExtension also the file kind, for the next dialog. Saving a
// file passes false, so it moves the folder but leaves the kind that the attach dialog starts
// with.
void ReportForm::WriteAttachDefaults(const std::string& path, bool withExtension)
{
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // The writable test comes first, so no key is created where writing is not allowed. A failure
    // here is silent: the attach or save is already done, and only the remembered defaults stay
    // old.
    if (!services_.IsRegistryWritable() || (!settings.exists() && settings.create() != win::RegStatus::Ok))
        return;
    if (withExtension)
        settings.setText("FileAttachDefaultExt", historycore::PathExtension(path));
    settings.setText("FileAttachDefaultPath", historycore::PathFolder(path));
}

void ReportForm::RunAttachCommand(int mode)
{
    // The click left the entry's text, whose change could not be stored: that refusal is told
    // once, before any dialog, and the attachment would be refused the same way.
    if (services_.RefusalWaits())
        return;
    // Tested before the dialog, so a user without the right is not asked to choose a file in vain;
    // FileAttach repeats the test just before it writes.
    if (!CheckPriviledges(apprights::RIGHT_EDIT, true))
        return;
    // Taken before the dialog opens: the file goes to the entry that was current at the click,
    // even if currentReportId_ changes while the dialog is up.
    const std::int64_t reportId = currentReportId_;
    // An entry holds one attachment, and a filled name box means the place is taken. With entry 57
    // current and "a.pdf" in the box, FileAttach gets 0 instead of 57 and puts the file into a new
    // entry, so the old attachment is not overwritten.
    const bool hasFile =
        tb_report_filename && !addresscore::TrimBlanks(tb_report_filename->GetText()).empty();
    const std::string path = SelectAttachFile();
    if (path.empty())
        return;
    if (mode == 0)
        mode = ReadSettings().defaultMode;
    // The defaults follow only a file that was really attached; a cancelled, refused or failed
    // attempt leaves the earlier ones in place.
    if (FileAttach(path, hasFile ? 0 : reportId, mode))
        WriteAttachDefaults(path, true);
}

// Works in the order test, ask, compress, build statements, write. Nothing reaches the database
// before the single write near the end, so each earlier return leaves the stored entries as they
// were. The result is true only when that write succeeded.
bool ReportForm::FileAttach(const std::string& path, std::int64_t reportId, int mode)
{
    if (path.empty())
        return false;
    bool readable = false;
    // An empty but readable file passes this test; its size of 0 goes on to JudgeAttach, which has
    // a verdict of its own for empty files.
    const std::uint64_t size = fileSize(path, readable);
    if (!readable) {
        ShowMessage("contact_caption", GetUiText("report_file_notfound"));
        WriteLog("ReportForm::FileAttach - file not found", kLevelError);
        return false;
    }
    // An embedded file is restored under its name when it is opened: a name the open could not
    // restore (a line break or another control character in it, ...) is refused now, not found
    // out at the open when the file is gone.
    if (mode != historycore::kModeLink && !historycore::RestoredFileName(historycore::PathFileName(path))) {
        WriteLog("ReportForm::FileAttach - the file's name cannot be the name of a restored file", kLevelError);
        ShowMessage("contact_caption", GetUiText("report_file_badname_attach"));
        return false;
    }
    const historycore::AttachSettings settings = ReadSettings();
    const bool administrator = services_.CheckUserRight(apprights::RIGHT_ADMIN);
    // The loop exists for the change from embedding to linking. If mode 1 gets AskLinkInstead and
    // the user says yes, mode becomes 2 while judged stays false, so the file is judged again as a
    // link before anything is written. The other verdicts return or set judged.
    for (bool judged = false; !judged;) {
        switch (historycore::JudgeAttach(size, mode, settings, administrator)) {
        case historycore::AttachVerdict::AdminRefused:
            ShowMessage("contact_caption", GetUiText("report_adminmode"));
            return false;
        case historycore::AttachVerdict::AskLinkInstead:
            // No and Cancel have the same effect here: only Yes goes on, and it goes on as a link.
            if (HMessageBox::Ask(services_.GetMainWindow(), MB_YESNOCANCEL | MB_ICONWARNING, GetUiText("contact_caption"),
                                 win::formatMessage(GetUiText("report_file_size_error"), {400})) != IDYES)
                return false;
            mode = historycore::kModeLink;
            break;
        case historycore::AttachVerdict::AskWarning:
            if (HMessageBox::Ask(services_.GetMainWindow(), MB_YESNO, GetUiText("contact_caption"),
                                 win::formatMessage(GetUiText("report_file_size_warn"), {100})) != IDYES)
                return false;
            // A yes to the warning keeps the mode as it is, so there is nothing to judge a second
            // time.
            judged = true;
            break;
        case historycore::AttachVerdict::Empty:
            ShowMessage("contact_caption", GetUiText("report_file_zerolen"));
            return false;
        case historycore::AttachVerdict::Go:
            judged = true;
            break;
        }
    }

    // The data is made before anything is written, so a failure leaves the entry untouched.
    historycore::CompressedFile compressed;
    // A link stores no contents, so the file is not read. The compressed object then keeps its
    // initial state, and the switch below relies on that initial outcome being Ok.
    if (mode != historycore::kModeLink) {
        WaitCursor wait;
        compressed = historycore::CompressFileToHex(path);
    }
    switch (compressed.outcome) {
    case historycore::CompressedFile::Ok:
        break;
    case historycore::CompressedFile::OpenFailed:
    case historycore::CompressedFile::ReadFailed:
        WriteLog("ReportForm::FileAttach - the file cannot be read", kLevelError);
        ShowMessage("contact_caption", GetUiText("report_file_readerror"));
        return false;
    case historycore::CompressedFile::ZlibFailed:
        WriteLog("ReportForm::FileAttach - ZLIB-Error: " + historycore::ZlibCodeName(compressed.zlibCode), kLevelError);
        ShowMessage("contact_caption", GetUiText("report_file_comperror"));
        return false;
    }

    // A new entry, its text that tells of the file and the file itself are written as one unit:
    // an entry never says a file is attached that is not.
    std::vector<std::string> statements;
    std::int64_t entryId = reportId;
    if (reportId != 0) {
        // Sets the current entry back to the one being written, in case it changed while a dialog
        // was open, so that the page and the update speak of the same entry.
        currentReportId_ = reportId;
    } else {
        // The entry is only prepared here. Its insert waits in statements and runs together with
        // the attachment, so a refusal further down leaves no empty entry behind. PrepareEntry has
        // already shown its box when it returns nothing.
        const std::optional<NewEntry> entry = PrepareEntry();
        if (!entry)
            return false;
        entryId = entry->reportId;
        statements.push_back(entry->insert);
        // The text names the full path for both modes, though an embedded file is stored under its
        // bare name. Trimming removes the joining blank if the language text is empty.
        const std::string text = addresscore::TrimBlanks(
            GetUiText(mode == historycore::kModeLink ? "report_attachlink" : "report_attachnew") + " " + path);
        // The column comes from the record of the info box, the same one that saves typed text.
        // Without a record, or when TextUpdate gives no statement, the new entry is written
        // without this text.
        if (const TextBoxRecord* info = edits_.Texts().Find(tb_report_info))
            if (std::optional<std::string> update =
                    historycore::TextUpdate(info->column, text, services_.GetUserId(), entryId))
                statements.push_back(std::move(*update));
    }
    // The test that counts for the write: callers other than RunAttachCommand may not have made
    // it, and dialogs may have been open since.
    if (!CheckPriviledges(apprights::RIGHT_EDIT, true))
        return false;
    // A link stores the whole path, an embedded file its bare name and the hex data:
    // "/home/u/a.pdf" is kept like that as a link, but as "a.pdf" when embedded. Opening later
    // tells the two apart by whether there is data.
    statements.push_back(mode == historycore::kModeLink
                             ? historycore::LinkUpdate(path, services_.GetUserId(), entryId)
                             : historycore::EmbedUpdate(historycore::PathFileName(path), compressed.hex,
                                                        services_.GetUserId(), entryId));
    compressed.hex = std::string();
    bool written = false;
    {
        WaitCursor wait;
        // An existing entry needs one statement. A new one has two or three, namely the insert,
        // the text if there is one, and the attachment, which have to go through the batch to stay
        // one unit.
        written = statements.size() == 1 ? services_.UpdateDB(statements.front()) : services_.UpdateDBBatch(statements);
    }
    // A new entry whose write failed goes to Reload instead, because its id belongs to no stored
    // row that could be shown.
    if (written && reportId == 0)
        ShowNewEntry(entryId);
    else
        Reload();
    return written;
}

// True means there is a row and the name box is filled, not that there is data: for a linked file
// hex comes back with fewer than two characters, which callers must test. On false the box has
// been shown, so callers just return.
bool ReportForm::ReadAttachment(std::string& hex)
{
    query_report_attachment.SetParameter(1, WDataValue(currentReportId_));
    const bool found = query_report_attachment.Open() && query_report_attachment.MoveFirst() && tb_report_filename &&
                       !addresscore::TrimBlanks(tb_report_filename->GetText()).empty();
    if (found)
        hex = query_report_attachment.GetString(1);
    // Closed on both paths, after the value has been copied out and before the box waits for the
    // user.
    query_report_attachment.Close();
    if (!found)
        HMessageBox::Message(services_.GetMainWindow(), kProductCaption, kNoFileAttached);
    return found;
}

// Restores the current entry's data, whichever name is given: storedName only decides what the
// file is called on disk. It reads the attachment itself, so callers need not hand over the data
// they looked at.
bool ReportForm::FileSave(const std::string& folder, const std::string& storedName, RestoreFolder kind)
{
    if (storedName.empty())
        return false;
    WaitCursor wait;
    WriteLog("ReportForm::FileSave - saving file: " + folder + "/" + storedName, kLevelTrace);
    std::string hex;
    if (!ReadAttachment(hex))
        return false;
    // One byte takes two hex digits, so a shorter text holds no data and the entry is a link.
    // There is no box here, as both button handlers sort out links before they call.
    if (hex.size() < 2) {
        WriteLog("ReportForm::FileSave - no data in database, this is a shortcut", kLevelTrace);
        return false;
    }
    // From here on the file is written under the name SafeBaseName returns, not under storedName
    // as it was passed.
    const std::optional<std::string> name = historycore::SafeBaseName(storedName);
    if (!name) {
        WriteLog("ReportForm::FileSave - the stored file name cannot be used as a file name", kLevelError);
        ShowMessage("contact_caption", GetUiText("report_file_badname"));
        return false;
    }
    // The kind decides twice, here how the folder is made ready and below which RestoreTarget the
    // data is written to; the two choices must stay in step.
    if (!(kind == RestoreFolder::Own ? historycore::EnsureFolder(folder) : historycore::EnsureChosenFolder(folder))) {
        ShowMessage("contact_caption", GetUiText("report_file_createerror"));
        WriteLog("ReportForm::FileSave - the folder cannot be made: " + folder, kLevelError);
        return false;
    }
    const historycore::RestoredFile restored = historycore::InflateHexToFolder(
        hex, folder, *name,
        kind == RestoreFolder::Own ? historycore::RestoreTarget::OwnFolder : historycore::RestoreTarget::ChosenFile);
    switch (restored.outcome) {
    case historycore::RestoredFile::Ok:
        return true;
    case historycore::RestoredFile::CreateFailed:
        ShowMessage("contact_caption", GetUiText("report_file_createerror"));
        WriteLog("ReportForm::FileSave - the file cannot be written", kLevelError);
        return false;
    case historycore::RestoredFile::Damaged:
    case historycore::RestoredFile::MemoryShort:
        // The stored data stays as it is; only the file that could not be completed is gone.
        WriteLog("ReportForm::FileSave - ZLIB-Error: " + historycore::ZlibCodeName(restored.zlibCode), kLevelError);
        ShowMessage("contact_caption", GetUiText("report_file_dataerror"));
        return false;
    }
    // Each listed outcome returns above; this keeps a value outside them from counting as success.
    return false;
}

void ReportForm::OpenWithDesktop(const std::string& path)
{
    // Files that are not runnable open without a question. For the others No is the default
    // button, so pressing Enter by habit does not start a program.
    if (historycore::IsRunnableFile(path) &&
        HMessageBox::Ask(this, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, GetUiText("report_caption"),
                         win::formatMessage(GetUiText("report_file_runquestion"), {path})) != IDYES) {
        WriteLog("ReportForm::btn_report_file_open_Click - opening a runnable file refused by user", kLevelImportant);
        return;
    }
    // A hook that is set replaces the desktop's handler, but not the question above, which comes
    // first in both cases.
    const bool opened = hooks_.openFile ? hooks_.openFile(path)
                                        : OpenFileWithDesktop(path);
    if (!opened) {
        WriteLog("ReportForm::btn_report_file_open_Click - no file associated with this file type", kLevelWarning);
        ShowMessage("contact_caption", GetUiText("report_filetype"));
    }
}

bool ReportForm::btn_report_file_open_Click(WObject*, WEventData*)
{
    const std::string name = tb_report_filename ? addresscore::TrimBlanks(tb_report_filename->GetText()) : "";
    if (name.empty()) {
        ShowMessage("contact_caption", GetUiText("report_file_noattachment"));
        return false;
    }
    std::string hex;
    // Read only to tell an embedded file from a link; FileSave fetches the data again for itself.
    if (!ReadAttachment(hex))
        return false;
    if (hex.size() >= 2) {
        // FileSave refuses what RestoredFileName refuses, with its box.
        if (FileSave(FilesFolder(), historycore::StoredFileName(name), RestoreFolder::Own))
            OpenWithDesktop(FilesFolder() + "/" + *historycore::RestoredFileName(name));
        return false;
    }
    // No data: the name is the path of a linked file.
    std::error_code error;
    // With the error code this test does not throw; a path that cannot be examined, such as one on
    // a lost drive, is reported like a missing file.
    if (std::filesystem::exists(name, error))
        OpenWithDesktop(name);
    else
        ShowMessage("contact_caption", win::formatMessage(GetUiText("report_nolinkedfile"), {name}));
    return false;
}

bool ReportForm::btn_report_file_save_Click(WObject*, WEventData*)
{
    const std::string name = tb_report_filename ? addresscore::TrimBlanks(tb_report_filename->GetText()) : "";
    if (name.empty()) {
        ShowMessage("contact_caption", GetUiText("report_nofile"));
        return false;
    }
    std::string hex;
    if (!ReadAttachment(hex))
        return false;
    // A link has no contents in the database, so there is nothing to write out.
    if (hex.size() < 2) {
        ShowMessage("contact_caption", GetUiText("report_nosavelink"));
        return false;
    }
    const win::RegistryKey settings(services_.GetRegistryRoot(), services_.GetSettingsKey());
    const std::string file = historycore::StoredFileName(name);
    const std::string extension = historycore::PathExtension(file);
    HFileDialog dialog;
    dialog.SetOwner(this);
    // The dialog itself asks before an existing file is replaced, so no question follows here.
    dialog.SetFlags(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    // For "offer.pdf" the first filter reads ".pdf-Documents" with the pattern "*.pdf".
    dialog.SetFilters({{extension + "-Documents", "*" + extension}, {GetUiText("report_allfiles"), "*.*"}});
    dialog.SetInitialFile(settings.text("FileAttachDefaultPath").value_or("") + file);
    if (!dialog.SaveFile())
        return false;
    const std::string chosen = dialog.GetFileName();
    // The user's choice is split into folder and name, and the name may differ from the stored
    // one. Where FileSave has already named the cause in a box, this one adds that the save as a
    // whole failed.
    if (!FileSave(historycore::PathFolder(chosen), historycore::PathFileName(chosen), RestoreFolder::Chosen)) {
        ShowMessage("contact_caption", GetUiText("report_file_savefailed"));
        return false;
    }
    WriteAttachDefaults(chosen, false);
    return false;
}

bool ReportForm::btn_report_file_delete_Click(WObject*, WEventData*)
{
    // The right is tested before the question, so nobody confirms a removal that would then be
    // refused.
    if (!CheckPriviledges(apprights::RIGHT_EDIT, true))
        return false;
    if (HMessageBox::Ask(this, MB_ICONQUESTION | MB_YESNO, GetUiText("report_caption"),
                         GetUiText("report_deletefile_confirm")) != IDYES) {
        WriteLog("ReportForm::btn_report_file_delete_Click - delete aborted by user", kLevelImportant);
        return false;
    }
    services_.UpdateDB(historycore::RemoveAttachment(services_.GetUserId(), currentReportId_));
    // Runs whatever the update returned, so the page shows what the database holds and not what
    // was asked for.
    Reload();
    return false;
}

bool ReportForm::btn_report_file_attach_Click(WObject*, WEventData*)
{
    RunAttachCommand(0);
    return false;
}

bool ReportForm::FileReport_Attach_Click(WObject*, WEventData*)
{
    // The two menu commands fix the mode, whereas the button passes 0 and takes the default from
    // the settings.
    RunAttachCommand(historycore::kModeEmbed);
    return false;
}

bool ReportForm::FileReport_Link_Click(WObject*, WEventData*)
{
    RunAttachCommand(historycore::kModeLink);
    return false;
}

bool ReportForm::FileReport_Configure_Click(WObject*, WEventData*)
{
    // The settings dialog is reached only through this hook; when it is not set, the command
    // leaves a log entry instead of calling it.
    if (!hooks_.configureAttachments) {
        LogNotAvailable("ReportForm::FileReport_Configure_Click", "the attachment settings dialog");
        return false;
    }
    hooks_.configureAttachments();
    return false;
}

bool ReportForm::btn_report_file_advanced_Click(WObject*, WEventData*)
{
    if (btn_report_file_advanced)
        btn_report_file_advanced->OpenContextMenu();
    return false;
}

// Keeps the picture in step with the name box alone: any change of its text, by loading an entry
// or otherwise, sets or hides the icon without a query.
bool ReportForm::tb_report_filename_Change(WObject*, WEventData*)
{
    if (!pb_report_file_icon || !tb_report_filename)
        return false;
    const std::string name = addresscore::TrimBlanks(tb_report_filename->GetText());
    if (name.empty()) {
        pb_report_file_icon->Hide();
        return false;
    }
    const std::string picture = historycore::FileTypePicture(name);
    const WIcon icon(ButtonPicturePath(picture));
    if (!icon.IsEmpty()) {
        pb_report_file_icon->SetIcon(icon);
    } else {
        // Without the installed picture a standard icon of the desktop style stands in.
        pb_report_file_icon->SetIcon(WIcon::Standard(picture == "report_filetype_other"
                                                         ? WStandardPicture::File
                                                         : WStandardPicture::ContentsView));
    }
    // Needed on each change to a filled name, because an entry without a file may have hidden the
    // picture before.
    pb_report_file_icon->Show();
    return false;
}
