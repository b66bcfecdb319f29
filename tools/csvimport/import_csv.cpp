// The CSV import dialog: creation and closing, the choice of the file and its header, the
// assignment of columns and the settings files. The run behind the import button is in
// import_csv_run.cpp.
#include "tools/csvimport/import_csv.h"

#include "base/core/contact_services.h"
#include "base/text/file_problem_text.h"
#include "base/text/list_separator.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "tools/csvimport/core/csv_header.h"
#include "tools/csvimport/core/import_settings.h"

#include <algorithm>

namespace {

// Levels for the debug log, followed by the registry values that remember the last CSV file and
// the last settings file for the next file dialog.
constexpr int kLevelWarning = 2;
constexpr int kLevelTrace = 4;
constexpr const char* kFilePathValue = "ImportFilePath";
constexpr const char* kConfigPathValue = "ImportConfigPath";

// The combo boxes keep their entries in alphabetical order.
void FillSorted(WComboBox* box, std::vector<std::string> texts)
{
    // The comparison is by bytes: capitals come before small letters, and UTF-8 umlauts after all
    // ASCII letters. Because of the sorting, an index in the box says nothing about the position
    // in the mapping; the handlers go by the text.
    std::sort(texts.begin(), texts.end());
    box->Clear();
    for (const std::string& text : texts)
        box->AddItem(text);
}

}  // namespace

// The mapping starts with untranslated captions and is replaced in ImportCSV_Create. Only the
// dialog's own events are connected here; those of the controls follow there.
ImportCSV::ImportCSV(ContactServices& services, ImportDialogHooks hooks)
    : services_(services), hooks_(std::move(hooks)), mapping_(csvimport::TargetTable())
{
    InsertEventHandler(WEvent::Create, 1, this, &ImportCSV::ImportCSV_Create);
    AddEventHandler(WEvent::Close, this, &ImportCSV::ImportCSV_Close);
    AddEventHandler(WEvent::Destroy, this, &ImportCSV::ImportCSV_Destroy);
}

int ImportCSV::Create(WForm* parent)
{
    return WDialog::Create(parent);
}

// The dialog object ends with this call, and assignments that were not saved to a settings file
// are lost with it.
void RunImportCSV(WForm* parent, ContactServices& services, ImportDialogHooks hooks)
{
    ImportCSV dialog(services, std::move(hooks));
    dialog.Create(parent);
}

bool ImportCSV::ImportCSV_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    // A first guess from the system's settings; ParseCSV replaces it when the header shows another
    // separator.
    SetListSeparator(apptext::GetListSeparator());
    // Built again with translated captions, since the combo box shows them and TargetByCaption
    // finds the target by the same text. This drops all columns, so it has to come before any file
    // is read.
    mapping_ = csvimport::ImportMapping(csvimport::TargetTable([](const std::string& tag) { return GetUiText(tag); }));
    // The order matters: the index in this box is used directly as the detail mode in
    // btn_import_add_Click, and ModeTexts hands the texts out by the same index.
    for (const char* tag : {"import_detailmode0", "import_detailmode1", "import_detailmode2"})
        cb_import_detailmode->AddItem(GetUiText(tag));

    SetText(GetUiText("import_caption"));
    const std::pair<WWindow*, const char*> texts[] = {
        {lbl_import_csvfile, "import_csvfile"},         {btn_import_selectfile, "import_selectfile"},
        {lbl_import_avaiblecols, "import_avaiblecols"}, {lbl_import_usedcols, "import_usedcols"},
        {lbl_import_csvfields, "import_csvfields"},     {lbl_import_qorfields, "import_qorfields"},
        {lbl_import_detailmode, "import_detailmode"},   {btn_import_add, "import_add"},
        {btn_import_delete, "import_delete"},           {lbl_import_settings, "import_settings"},
        {btn_import_load, "import_load"},               {btn_import_save, "import_save"},
        {btn_import_execute, "import_execute"},         {btn_import_cancel, "import_cancel"},
    };
    for (const auto& [control, tag] : texts)
        control->SetText(GetUiText(tag));

    btn_import_selectfile->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_selectfile_Click);
    cb_import_qorfields->AddEventHandler(WEvent::SelectionChanged, this, &ImportCSV::cb_import_qorfields_Select);
    btn_import_add->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_add_Click);
    btn_import_delete->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_delete_Click);
    btn_import_save->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_save_Click);
    btn_import_load->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_load_Click);
    btn_import_execute->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_execute_Click);
    btn_import_cancel->AddEventHandler(WEvent::Click, this, &ImportCSV::btn_import_cancel_Click);
    // Enter adds an assignment, the step repeated for each column, and does not start the import.
    SetDefaultButton(btn_import_add);
    return false;
}

// Counterpart of the RegisterPopup in ImportCSV_Create; without it the services would keep a
// pointer to a dialog that is gone.
bool ImportCSV::ImportCSV_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Shows the restart message at most once per dialog, and only if lookupChanged_ is set.
void ImportCSV::RestartHint()
{
    if (!lookupChanged_ || hintShown_)
        return;
    // Nothing needs saying when a restart is already requested or the program is closing. Both
    // hooks are optional, so each is tested before it is called.
    if ((hooks_.isRestartRequested && hooks_.isRestartRequested()) || (hooks_.isClosing && hooks_.isClosing()))
        return;
    // Set before the box opens, so that another close event, while the box is up or after the
    // cancel button, does not bring a second one.
    hintShown_ = true;
    HMessageBox::Message(this, GetText(), GetUiText("import_restart"));
}

bool ImportCSV::ImportCSV_Close(WObject*, WEventData*)
{
    RestartHint();
    return false;  // the close goes on
}

bool ImportCSV::btn_import_cancel_Click(WObject*, WEventData*)
{
    // Closing by the button says the same as the close box: new list values need a restart.
    RestartHint();
    EndDialog(0);
    return false;
}

void ImportCSV::Tell(const std::string& text, unsigned icon)
{
    HMessageBox::Message(this, GetUiText("contact_caption"), text, icon);
}

// The log gets the technical wording and the user the translated one. No size limit is passed to
// the text because none applies to the CSV file.
void ImportCSV::TellOpenError(const std::string& path, const win::FileRead& problem)
{
    services_.WriteDebugLog("ImportCSV - the CSV file " + win::readProblemText(problem) + ": " + path, kLevelWarning);
    Tell(GetUiText("import_csvopenerror") + "\r\n" + path + "\r\n\r\n" +
             apptext::FileProblemText(problem.problem, problem.error, win::kNoSizeLimit, GetUiText),
         MB_ICONERROR);
}

void ImportCSV::SetListSeparator(const std::string& separator)
{
    separator_ = separator;
    services_.WriteDebugLog("ImportCSV::SetListSeparator: " + separator_, kLevelTrace);
}

// A missing value and an empty one look the same to the caller; a file dialog then starts without
// a suggestion.
std::string ImportCSV::RegistryText(const std::string& name) const
{
    return win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()).text(name).value_or("");
}

void ImportCSV::SetRegistryText(const std::string& name, const std::string& value) const
{
    // With a read-only registry the path is simply not remembered, and the caller is not told.
    if (services_.IsRegistryWritable())
        win::RegistryKey(services_.GetRegistryRoot(), services_.GetSettingsKey()).setText(name, value);
}

// Position i holds the text of detail mode i, as AssignmentLine expects it.
std::vector<std::string> ImportCSV::ModeTexts() const
{
    std::vector<std::string> texts;
    for (int i = 0; i < cb_import_detailmode->GetCount(); ++i)
        texts.push_back(cb_import_detailmode->GetItemText(i));
    return texts;
}

// Reads the header and makes its names the new columns. Every failure returns before the mapping
// and the lists are touched, so the file loaded before stays usable.
bool ImportCSV::ParseCSV(const std::string& path)
{
    services_.WriteDebugLog("ImportCSV::ParseCSV - parsing " + path, kLevelTrace);
    if (path.empty())
        return false;
    const csvimport::HeaderRead header = csvimport::ReadHeader(path, separator_);
    // Handled apart from the other failures because only here does the header carry a file problem
    // that names the cause.
    if (header.status == csvimport::HeaderRead::Status::OpenError) {
        TellOpenError(path, header.fileProblem);
        return false;
    }
    if (header.status != csvimport::HeaderRead::Status::Ok) {
        Tell(GetUiText("import_csvemptyerror"), MB_ICONERROR);
        return false;
    }
    // The separator found is kept, so the next file is tried with it first.
    if (header.separatorChanged)
        SetListSeparator(header.separator);
    if (header.wasWindows1252)
        services_.WriteDebugLog("ImportCSV::ParseCSV - the file is not UTF-8, read as Windows-1252: " + path,
                                kLevelWarning);
    // New columns make the old line numbers meaningless, so the lists and assignedColumns_ are
    // emptied along with them. The callers fill them again through RefreshLists.
    mapping_.SetColumns(header.fields);
    lb_import_csvfields->Clear();
    lb_import_assigned->Clear();
    assignedColumns_.clear();
    for (const std::string& field : header.fields)
        lb_import_csvfields->AddItem(field);
    // Columns without a name are a warning only; the file is still accepted.
    if (header.emptyNames > 0)
        Tell(win::formatMessage(GetUiText(UiCountTag("import_noname", static_cast<long long>(header.emptyNames))),
                                {static_cast<std::int64_t>(header.emptyNames)}),
             MB_ICONWARNING);
    return true;
}

// Applies the file in settingsPath_ to the current columns. The lists are not redrawn here, so the
// caller has to call RefreshLists afterwards.
bool ImportCSV::ApplySettings()
{
    if (settingsPath_.empty())
        return false;
    win::FileRead problem;
    // The namespace is needed: without it the name would find this method and not the function
    // that reads the file.
    const csvimport::ApplyResult result = csvimport::ApplySettings(settingsPath_, mapping_, &problem);
    using Result = csvimport::ApplyResult;
    if (result == Result::Applied)
        return true;
    // The box names the file and why it is not taken.
    std::string cause;
    if (result == Result::NotAFile) {
        cause = apptext::FileProblemText(problem.problem, problem.error, csvimport::kMaxSettingsBytes, GetUiText);
        services_.WriteDebugLog("ImportCSV::ApplySettings - the settings file " + win::readProblemText(problem) +
                                    ": " + settingsPath_,
                                kLevelWarning);
    } else if (result == Result::Empty) {
        cause = GetUiText("import_settingsempty");
        services_.WriteDebugLog("ImportCSV::ApplySettings - the settings file is empty: " + settingsPath_,
                                kLevelWarning);
    } else {
        // "(1)" in the log stands for a file without a valid marker, "(2)" for one that has the
        // marker but no fields. The cause stays empty for both, which selects the
        // "import_notaconfig" text below.
        services_.WriteDebugLog(std::string("ImportCSV::ApplySettings - not a rur.rorov import settings file") +
                                    (result == Result::NoFields ? "(2): " : "(1): ") + settingsPath_,
                                kLevelWarning);
    }
    Tell(GetUiText(cause.empty() ? "import_notaconfig" : "import_settingsreaderror") + "\r\n" + settingsPath_ +
             (cause.empty() ? std::string() : "\r\n\r\n" + cause),
         MB_ICONERROR);
    // Forgetting the refused file keeps btn_import_selectfile_Click from trying it again with the
    // next CSV file, and lets the save dialog fall back to the path in the registry.
    settingsPath_.clear();
    tb_import_settings->SetText({});
    return false;
}

bool ImportCSV::AssignField(const std::string& columnName, const std::string& fieldName, const std::string& tableName,
                            int mode)
{
    return mapping_.AssignField(columnName, fieldName, tableName, mode);
}

// Redraws the combo boxes and the assignment list from mapping_, and has to run after each change
// to it.
void ImportCSV::RefreshLists()
{
    FillSorted(cb_import_csvfields, mapping_.UnassignedColumnNames());
    FillSorted(cb_import_qorfields, mapping_.FreeTargetCaptions());
    lb_import_assigned->Clear();
    assignedColumns_.clear();
    const std::vector<std::string> modes = ModeTexts();
    const std::vector<csvimport::ImportField>& columns = mapping_.Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].IsAssigned())
            continue;
        // Each new line is selected as it is added, so the last one ends up as the selection.
        lb_import_assigned->SetSelected(lb_import_assigned->AddItem(csvimport::ImportMapping::AssignmentLine(columns[i], modes)));
        assignedColumns_.push_back(i);
    }
    // A target field chosen before is no longer offered; its mode choice goes with it.
    cb_import_qorfields_Select(nullptr, nullptr);
}

bool ImportCSV::btn_import_selectfile_Click(WObject*, WEventData*)
{
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText("import_fdlg_title"));
    dialog.SetFilters({{GetUiText("import_filter_csv"), "*.csv"},
                       {GetUiText("import_filter_txt"), "*.txt"},
                       {GetUiText("import_filter_all"), "*.*"}});
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_NODEREFERENCELINKS);
    dialog.SetInitialFile(RegistryText(kFilePathValue));
    if (!dialog.OpenFile())
        return false;
    const std::string path = dialog.GetFileName();
    // Remembered before parsing, so even a file that is refused is suggested the next time.
    SetRegistryText(kFilePathValue, path);
    if (!ParseCSV(path))
        return false;
    tb_import_csvfilename->SetText(path);
    // Settings chosen earlier are applied to the new columns too. The result does not matter here,
    // as the lists are redrawn either way.
    if (!settingsPath_.empty())
        ApplySettings();
    RefreshLists();
    return false;
}

bool ImportCSV::cb_import_qorfields_Select(WObject*, WEventData*)
{
    // A negative selection means nothing is chosen. The mode controls are then hidden, as they are
    // for a target without a detail table.
    const std::string chosen = cb_import_qorfields->GetSelected() < 0 ? std::string() : cb_import_qorfields->GetText();
    const csvimport::ImportField* target = chosen.empty() ? nullptr : mapping_.TargetByCaption(chosen);
    const bool detail = target && target->HasDetail();
    lbl_import_detailmode->Show(detail);
    cb_import_detailmode->Show(detail);
    return false;
}

bool ImportCSV::btn_import_add_Click(WObject*, WEventData*)
{
    const std::string column = cb_import_csvfields->GetSelected() < 0 ? std::string() : cb_import_csvfields->GetText();
    if (column.empty()) {
        Tell(GetUiText("import_selcsv"));
        cb_import_csvfields->SetFocus();
        return false;
    }
    const std::string caption = cb_import_qorfields->GetSelected() < 0 ? std::string() : cb_import_qorfields->GetText();
    if (caption.empty()) {
        Tell(GetUiText("import_selqor"));
        cb_import_qorfields->SetFocus();
        return false;
    }
    // The mode is read even if its box is hidden, so it may be left over from an earlier field. It
    // is checked only for targets with a detail table, where a missing selection, being negative,
    // fails the range test.
    const int mode = cb_import_detailmode->GetSelected();
    const csvimport::ImportField* target = mapping_.TargetByCaption(caption);
    if (target && target->HasDetail() && (mode < csvimport::kDetailInsert || mode > csvimport::kDetailSkip)) {
        Tell(GetUiText("import_selmode"));
        cb_import_detailmode->SetFocus();
        return false;
    }
    // A plain field takes no mode.
    if (target)
        AssignField(column, target->RURFieldName, target->RURTableName, target->HasDetail() ? mode : csvimport::kDetailNone);
    RefreshLists();
    return false;
}

bool ImportCSV::btn_import_delete_Click(WObject*, WEventData*)
{
    const int line = lb_import_assigned->GetSelected();
    // Covers both no selection and a line beyond the known assignments.
    if (line < 0 || static_cast<std::size_t>(line) >= assignedColumns_.size())
        return false;
    mapping_.RemoveAssignment(assignedColumns_[static_cast<std::size_t>(line)]);
    RefreshLists();
    return false;
}

bool ImportCSV::btn_import_save_Click(WObject*, WEventData*)
{
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText("import_fdlg_title"));
    dialog.SetFilters({{GetUiText("import_filter_ini"), "*.ini"}, {GetUiText("import_filter_all"), "*.*"}});
    dialog.SetFlags(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER);
    // A name typed without extension is saved as a settings file.
    dialog.DefaultExtension = "ini";
    // Suggests the settings file in use, otherwise the last one remembered.
    dialog.SetInitialFile(settingsPath_.empty() ? RegistryText(kConfigPathValue) : settingsPath_);
    if (!dialog.SaveFile())
        return false;
    settingsPath_ = dialog.GetFileName();
    if (!csvimport::SaveSettings(settingsPath_, mapping_)) {
        Tell(GetUiText("import_writeconfigfail"), MB_ICONERROR);
        services_.WriteDebugLog("ImportCSV::btn_import_save_Click - writing INI-file failed: " + settingsPath_,
                                kLevelWarning);
        settingsPath_.clear();
        return false;
    }
    // Reached only after a successful save, so a path that could not be written is not suggested
    // later.
    SetRegistryText(kConfigPathValue, settingsPath_);
    tb_import_settings->SetText(settingsPath_);
    return false;
}

bool ImportCSV::btn_import_load_Click(WObject*, WEventData*)
{
    HFileDialog dialog;
    dialog.SetOwner(this);
    dialog.SetTitle(GetUiText("import_fdlg_title"));
    dialog.SetFilters({{GetUiText("import_filter_ini"), "*.ini"}, {GetUiText("import_filter_all"), "*.*"}});
    dialog.SetFlags(OFN_FILEMUSTEXIST | OFN_NODEREFERENCELINKS);
    dialog.SetInitialFile(RegistryText(kConfigPathValue));
    if (!dialog.OpenFile())
        return false;
    settingsPath_ = dialog.GetFileName();
    SetRegistryText(kConfigPathValue, settingsPath_);
    // The name goes in before ApplySettings because that clears both the box and settingsPath_
    // when it refuses the file; set afterwards, the box would be emptied of a good name or show a
    // cleared one.
    tb_import_settings->SetText(settingsPath_);
    ApplySettings();
    RefreshLists();
    return false;
}
