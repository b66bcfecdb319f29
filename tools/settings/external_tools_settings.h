// ExternalToolsSettings: the modal dialog of the telephone dialler's program and parameters,
// and the main window's two uses of it: the telephony settings command (which stores the result
// for an administrator) and dialling a number with the stored program. The rules live in
// core/telephony.h.
#pragma once

#include "platform/forms/wform.h"

#include <string>

class ContactServices;
class WCommandButton;
class WLabel;
class WTextBox;

// The generated layer: the dialog resource "ID_ExternalToolsSettings" and its controls.
class __ExternalToolsSettings_Base : public WDialog {
public:
    __ExternalToolsSettings_Base();

    WLabel* lbl_information = nullptr;
    WLabel* lbl_applicationname = nullptr;
    WTextBox* tb_applicationname = nullptr;
    WCommandButton* btn_browse = nullptr;
    WLabel* lbl_applicationparameters = nullptr;
    WTextBox* tb_applicationparameters = nullptr;
    WCommandButton* btn_ok = nullptr;
    WCommandButton* btn_cancel = nullptr;
    WCommandButton* btn_delete = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class ExternalToolsSettings : public __ExternalToolsSettings_Base {
public:
    ExternalToolsSettings();

    // Set by the caller before Create and read afterwards.
    std::string Information;
    std::string Application;
    std::string Parameters;
    std::string Caption;

    // Runs the dialog modally: 1 after OK or Remove Settings, 0 after Cancel or closing.
    int Create(WForm* parent);

    bool btn_browse_Click(WObject* source, WEventData* data);
    bool btn_ok_Click(WObject* source, WEventData* data);
    bool btn_cancel_Click(WObject* source, WEventData* data);
    bool btn_delete_Click(WObject* source, WEventData* data);

private:
    bool ExternalToolsSettings_Create(WObject* source, WEventData* data);
    bool ask(const char* tag);
};

// The telephony settings command: the dialog preset from the product key; after OK the values
// are stored (an empty program deletes them) when the user is an administrator, else a message
// says why not.
void RunTelephonySettings(WForm* owner, ContactServices& services);

// Dials the number with the stored program; a program that cannot be started is reported in a
// message. True when the dialler was started.
bool DialNumber(WForm* owner, ContactServices& services, const std::string& number);
