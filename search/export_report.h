// ExportReport: asked after a serial-letter export whether a contact history entry is recorded
// for each exported person, with which text and which type. The first entry of the type list
// stands for "no type", so every type of the list can be chosen and the choice can be undone.
// OK needs a text or a type. The dialog only asks; the caller writes the entries.
#pragma once

#include "platform/data/wquery.h"
#include "platform/forms/wform.h"

#include <cstdint>
#include <string>

class ContactServices;
class WComboBox;
class WCommandButton;
class WLabel;
class WTextBox;

// The generated layer: the dialog resource "ID_ExportReport", its controls and its query.
class __ExportReport_Base : public WDialog {
public:
    __ExportReport_Base();

    WLabel* lbl_exportreport_info = nullptr;
    WTextBox* tb_exportreport_info = nullptr;
    WCommandButton* btn_exportreport_ok = nullptr;
    WCommandButton* btn_exportreport_cancel = nullptr;
    WComboBox* cb_exportreport_type = nullptr;
    WLabel* lbl_exportreport_type = nullptr;
    WQuery query_exportreport_type;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class ExportReport : public __ExportReport_Base {
public:
    explicit ExportReport(ContactServices& services);

    // Set before Create: the number of exported persons, shown in the question.
    std::uint64_t recordCount = 0;
    // Set by OK: the chosen history type, 0 for none.
    std::int64_t type = 0;

    // Runs the dialog modally; 1 after OK, 0 after Cancel.
    int Create(WForm* parent);
    // The entered history text, without blanks at its ends (the window's own GetText is its caption).
    const std::string& GetHistoryText() const { return text_; }

private:
    bool ExportReport_Create(WObject* source, WEventData* data);
    bool ExportReport_Destroy(WObject* source, WEventData* data);
    bool btn_exportreport_ok_Click(WObject* source, WEventData* data);
    bool btn_exportreport_cancel_Click(WObject* source, WEventData* data);

    ContactServices& services_;
    std::string text_;
};

// Asks over the parent; true with text and type filled in when the entries are to be recorded.
bool AskExportHistory(WForm* parent, ContactServices& services, std::int64_t persons, std::string& text,
                      std::int64_t& typeId);
