// AboutBox: the About dialog of the Help menu, with the product texts in the current language
// and the version of the open address database, read when the dialog opens.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"

class WCommandButton;
class WLabel;
class WPictureBox;

// The generated layer: the dialog's controls and its query, bound to the main connection.
class __AboutBox_Base : public WDialog {
public:
    __AboutBox_Base();

protected:
    bool CreateChildren(WObject* source, WEventData* data);
    bool CloseQuery(WObject* source, WEventData* data);

    WPictureBox* pictb_AboutLogo = nullptr;
    WLabel* lbl_about_productname = nullptr;
    WLabel* lbl_about_version = nullptr;
    WLabel* lbl_about_dbversion = nullptr;
    WLabel* lbl_about_copyright = nullptr;
    WLabel* lbl_about_comments = nullptr;
    WCommandButton* cb_OK = nullptr;
    WQuery query_about_dbversion;
};

class AboutBox : public __AboutBox_Base {
public:
    AboutBox();
    ~AboutBox() override;

    // Runs the dialog modally over the owner; 1 when closed with OK.
    int Create(WForm* owner);

private:
    bool AboutBox_Create(WObject* source, WEventData* data);
    bool AboutBox_Destroy(WObject* source, WEventData* data);
    bool cb_OK_Click(WObject* source, WEventData* data);
};
