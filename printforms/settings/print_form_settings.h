// PrintFormSettings: the modal dialog in which the user chooses the form-printer template that a
// record page's print-form button prints with, shown with its description and file; and the
// pages' settings command, which presets it from the page's settings value and stores the choice.
#pragma once

#include "platform/forms/wform.h"
#include "printforms/start/form_templates.h"

#include <string>

class ContactServices;
class WCommandButton;
class WComboBox;
class WLabel;
class WTextBox;

// The generated layer: the dialog resource "ID_PrintFormSettings" and its controls.
class __PrintFormSettings_Base : public WDialog {
public:
    __PrintFormSettings_Base();

    WLabel* lbl_explanation_label = nullptr;
    WLabel* lbl_default_label = nullptr;
    WComboBox* cb_template = nullptr;
    WLabel* lbl_description_label = nullptr;
    WLabel* lbl_description = nullptr;
    WCommandButton* btn_ok = nullptr;
    WCommandButton* btn_cancel = nullptr;
    WLabel* lbl_page_label = nullptr;
    WLabel* lbl_page = nullptr;
    WLabel* lbl_filename_lbl = nullptr;
    WTextBox* tb_filename = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class PrintFormSettings : public __PrintFormSettings_Base {
public:
    PrintFormSettings(ContactServices& services, const formstart::FormTemplateTable& templates);

    // Preset by the caller with the page's default form; after OK the chosen form name.
    std::string templateName;
    // The page's display name.
    std::string pageName;

    // Runs the dialog modally: 1 after OK, 0 after Cancel or closing.
    int Create(WForm* parent);

    bool btn_ok_Click(WObject* source, WEventData* data);
    bool btn_cancel_Click(WObject* source, WEventData* data);
    bool cb_template_Select(WObject* source, WEventData* data);

private:
    bool PrintFormSettings_Create(WObject* source, WEventData* data);
    bool PrintFormSettings_Destroy(WObject* source, WEventData* data);
    void showSelection();

    ContactServices& services_;
    const formstart::FormTemplateTable& templates_;
};

// A page's print-form settings command: the dialog preset from `valueName` of the settings key
// and titled with the page's name (the UI text `pageNameTag`); after OK the choice is stored
// there. True when a form was stored.
bool RunPrintFormSettings(WForm* owner, ContactServices& services, const formstart::FormTemplateTable& templates,
                          const std::string& valueName, const std::string& pageNameTag);
