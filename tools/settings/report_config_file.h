// ReportConfigFile: the modal dialog of the attachment settings (default way of attaching, the
// largest file that may be embedded, embedding for administrators only), opened from the main
// window's menu and from the history page. Saving needs the administrator right; the values
// are core/attachment_settings.h.
#pragma once

#include "platform/forms/wform.h"

class ContactServices;
class WCheckBox;
class WComboBox;
class WCommandButton;
class WLabel;

// The generated layer: the dialog resource "ID_ReportConfigFile" and its controls.
class __ReportConfigFile_Base : public WDialog {
public:
    __ReportConfigFile_Base();

    WLabel* lbl_reportconf_info = nullptr;
    WLabel* lbl_reportconf_maxsize = nullptr;
    WLabel* lbl_reportconf_defaultmode = nullptr;
    WCheckBox* ch_reportconf_adminmode = nullptr;
    WComboBox* cb_reportconf_maxsize = nullptr;
    WComboBox* cb_reportconf_defaultmode = nullptr;
    WLabel* lbl_reportconf_larger = nullptr;
    WCommandButton* cb_reportconf_ok = nullptr;
    WCommandButton* cb_reportconf_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class ReportConfigFile : public __ReportConfigFile_Base {
public:
    explicit ReportConfigFile(ContactServices& services);

    // Runs the dialog modally; the result is always 0.
    int Create(WForm* parent);

    bool ch_reportconf_adminmode_Click(WObject* source, WEventData* data);
    bool cb_reportconf_ok_Click(WObject* source, WEventData* data);
    bool cb_reportconf_cancel_Click(WObject* source, WEventData* data);

private:
    bool ReportConfigFile_Create(WObject* source, WEventData* data);
    bool ReportConfigFile_Destroy(WObject* source, WEventData* data);
    void applyAdminRule();

    ContactServices& services_;
};

// The attachment settings command of the main window and the history page.
void RunReportConfigFile(WForm* owner, ContactServices& services);
