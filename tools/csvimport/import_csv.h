// ImportCSV: the CSV import dialog. The user chooses a file, assigns its columns to address and
// person fields (by hand or from a settings file), saves the assignment and runs the import.
// Reading, mapping, settings and the run itself are the window-free csvimport core; the dialog
// holds the chosen file, the mapping and the separator, and shows the messages.
#pragma once

#include "platform/forms/wform.h"
#include "platform/forms/wmessagebox.h"
#include "platform/win/file_read.h"
#include "tools/csvimport/core/import_fields.h"
#include "tools/csvimport/import_dialog_hooks.h"

#include <string>
#include <vector>

class ContactServices;
class WComboBox;
class WCommandButton;
class WLabel;
class WListBox;
class WTextBox;

// The generated layer: the dialog resource "ID_ImportCSV" and its controls.
class __ImportCSV_Base : public WDialog {
public:
    __ImportCSV_Base();

    WLabel* lbl_import_avaiblecols = nullptr;
    WLabel* lbl_import_usedcols = nullptr;
    WListBox* lb_import_csvfields = nullptr;
    WListBox* lb_import_assigned = nullptr;
    WComboBox* cb_import_csvfields = nullptr;
    WLabel* lbl_import_csvfields = nullptr;
    WComboBox* cb_import_qorfields = nullptr;
    WLabel* lbl_import_qorfields = nullptr;
    WComboBox* cb_import_detailmode = nullptr;
    WLabel* lbl_import_detailmode = nullptr;
    WCommandButton* btn_import_add = nullptr;
    WCommandButton* btn_import_delete = nullptr;
    WCommandButton* btn_import_execute = nullptr;
    WCommandButton* btn_import_save = nullptr;
    WCommandButton* btn_import_cancel = nullptr;
    WCommandButton* btn_import_load = nullptr;
    WLabel* lbl_import_csvfile = nullptr;
    WCommandButton* btn_import_selectfile = nullptr;
    WTextBox* tb_import_csvfilename = nullptr;
    WLabel* lbl_import_settings = nullptr;
    WTextBox* tb_import_settings = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class ImportCSV : public __ImportCSV_Base {
public:
    ImportCSV(ContactServices& services, ImportDialogHooks hooks = {});

    // Runs the dialog modally over the parent; returns when it closes.
    int Create(WForm* parent);

    // Reads the header line of the file into the columns; true on success.
    bool ParseCSV(const std::string& path);
    // Applies the settings file the dialog holds to the columns; true on success.
    bool ApplySettings();
    bool AssignField(const std::string& columnName, const std::string& fieldName, const std::string& tableName,
                     int mode);
    void RefreshLists();

    const csvimport::ImportMapping& Mapping() const { return mapping_; }
    const std::string& ListSeparator() const { return separator_; }
    const std::string& SettingsPath() const { return settingsPath_; }
    bool LookupChanged() const { return lookupChanged_; }

private:
    bool ImportCSV_Create(WObject* source, WEventData* data);
    bool ImportCSV_Close(WObject* source, WEventData* data);
    bool ImportCSV_Destroy(WObject* source, WEventData* data);
    bool btn_import_selectfile_Click(WObject* source, WEventData* data);
    bool cb_import_qorfields_Select(WObject* source, WEventData* data);
    bool btn_import_add_Click(WObject* source, WEventData* data);
    bool btn_import_delete_Click(WObject* source, WEventData* data);
    bool btn_import_save_Click(WObject* source, WEventData* data);
    bool btn_import_load_Click(WObject* source, WEventData* data);
    bool btn_import_execute_Click(WObject* source, WEventData* data);
    bool btn_import_cancel_Click(WObject* source, WEventData* data);

    // A message box over the dialog with the program's caption.
    // A message over the dialog; the icon tells its kind (information, warning or error).
    void Tell(const std::string& text, unsigned icon = MB_ICONINFORMATION);
    // The box of a CSV file that cannot be opened, naming it and why.
    void TellOpenError(const std::string& path, const win::FileRead& problem);
    void SetListSeparator(const std::string& separator);
    // The restart hint when the run added lookup values, unless the program restarts or closes.
    void RestartHint();
    std::string RegistryText(const std::string& name) const;
    void SetRegistryText(const std::string& name, const std::string& value) const;
    std::vector<std::string> ModeTexts() const;

    ContactServices& services_;
    ImportDialogHooks hooks_;
    csvimport::ImportMapping mapping_;
    std::string separator_;
    std::string settingsPath_;
    // The file the last run of this dialog imported (cancelled runs included).
    std::string importedPath_;
    bool lookupChanged_ = false;
    bool hintShown_ = false;
    // The column of each line of lb_import_assigned.
    std::vector<std::size_t> assignedColumns_;
};

// Opens the dialog over the parent (the main window's import command).
void RunImportCSV(WForm* parent, ContactServices& services, ImportDialogHooks hooks);
