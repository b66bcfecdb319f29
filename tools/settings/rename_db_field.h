// RenameDbField: the modal dialog in which an administrator gives database fields captions of
// his own. It shows the fields of the built-in table of the current language and the renames
// made so far, and saves them to RenameFields.INI (core/field_rename.h); they take effect when
// the UI texts are next loaded. Users without the administrator right may look, not change.
#pragma once

#include "platform/forms/wform.h"
#include "tools/settings/core/field_rename.h"

#include <memory>
#include <string>

class ContactServices;
class WComboBox;
class WCommandButton;
class WLabel;
class WListBox;
class WTextBox;

// The generated layer: the dialog resource "ID_RenameDbField" and its controls.
class __RenameDbField_Base : public WDialog {
public:
    __RenameDbField_Base();

    WLabel* lbl_rename_qorfields = nullptr;
    WComboBox* cb_rename_qorfields = nullptr;
    WLabel* lbl_rename_newname = nullptr;
    WLabel* lbl_rename_renameto = nullptr;
    WTextBox* tb_rename_newname = nullptr;
    WCommandButton* btn_rename_rename = nullptr;
    WCommandButton* btn_rename_remove = nullptr;
    WListBox* lb_rename_renames = nullptr;
    WCommandButton* btn_rename_ok = nullptr;
    WCommandButton* btn_rename_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class RenameDbField : public __RenameDbField_Base {
public:
    explicit RenameDbField(ContactServices& services);

    // Set by the caller before Create.
    std::string FilePath;  // RenameFields.INI
    int LanguageId = 9;    // primary language: 7 German
    int FieldNumber = 0;   // the field to preselect; 0 none

    // Runs the dialog modally: 1 when renames were saved, 0 otherwise.
    int Create(WForm* parent);

    bool cb_rename_qorfields_Select(WObject* source, WEventData* data);
    bool btn_rename_rename_Click(WObject* source, WEventData* data);
    bool btn_rename_remove_Click(WObject* source, WEventData* data);
    bool btn_rename_ok_Click(WObject* source, WEventData* data);
    bool btn_rename_cancel_Click(WObject* source, WEventData* data);

    const toolsettings::FieldRenames& Renames() const { return *renames_; }

private:
    bool RenameDbField_Create(WObject* source, WEventData* data);
    bool RenameDbField_Destroy(WObject* source, WEventData* data);
    void InitializeRURFields();
    void RebuildRenameList();
    void message(const std::string& text);
    bool SaveRenames();

    ContactServices& services_;
    std::unique_ptr<toolsettings::FieldRenames> renames_;
    bool changed_ = false;
};

// The main window's rename command: the dialog over RenameFields.INI in the program's
// "Database" folder, in the interface language, with the field to preselect (0 from the menu).
// 1 when renames were saved.
int RunRenameDbField(WForm* owner, ContactServices& services, int fieldNumber);
