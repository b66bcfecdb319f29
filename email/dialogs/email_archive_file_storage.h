// EmailArchiveFileStorage: the dialog in which the user chooses the folder the mail archive
// keeps attachments in, or switches storing them off by leaving the folder empty; Browse opens
// the folder picker.
#pragma once

#include "platform/forms/wform.h"

class ContactServices;
class WCommandButton;
class WLabel;
class WTextBox;

// The generated layer: the dialog resource "ID_EmailArchiveFileStorage" and its controls.
class __EmailArchiveFileStorage_Base : public WDialog {
public:
    __EmailArchiveFileStorage_Base();

    WLabel* lbl_explanation = nullptr;
    WLabel* lbl_directory = nullptr;
    WTextBox* tb_directory = nullptr;
    WCommandButton* btn_browse = nullptr;
    WCommandButton* btn_ok = nullptr;
    WCommandButton* btn_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class EmailArchiveFileStorage : public __EmailArchiveFileStorage_Base {
public:
    explicit EmailArchiveFileStorage(ContactServices& services);
    ~EmailArchiveFileStorage() override = default;

    // Runs the dialog modally; 1 for OK, 0 otherwise.
    int Create(WForm* owner);

private:
    bool EmailArchiveFileStorage_Create(WObject* source, WEventData* data);
    bool EmailArchiveFileStorage_Destroy(WObject* source, WEventData* data);
    bool btn_browse_Click(WObject* source, WEventData* data);
    bool btn_ok_Click(WObject* source, WEventData* data);
    bool btn_cancel_Click(WObject* source, WEventData* data);

    ContactServices& services_;
};
