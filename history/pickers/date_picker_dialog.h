// DatePickerDialog: a small modal calendar that fills one date box of its caller. It opens on
// the date the box holds (or on today's local date) and writes the date taken as "DD.MM.YYYY"
// into the box. It never touches the database; the caller decides what a changed box means.
// Used by the follow-up window, the daily history print and the extended search.
#pragma once

#include "platform/forms/wform.h"

#include <string>

class ContactServices;
class WCommandButton;
class WMaskedTextBox;
class WMonthCalendar;

// The generated layer: dialog resource "ID_DatePickerDialog" and its controls.
class __DatePickerDialog_Base : public WDialog {
public:
    __DatePickerDialog_Base();

    WCommandButton* btn_datepicker_close = nullptr;
    WMonthCalendar* ctrl_datepicker = nullptr;
    WCommandButton* btn_datepicker_ok = nullptr;
    WCommandButton* btn_datepicker_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class DatePickerDialog : public __DatePickerDialog_Base {
public:
    // services: the main window, with which the dialog registers as a popup while it is open;
    // may be null.
    explicit DatePickerDialog(ContactServices* services = nullptr);
    ~DatePickerDialog() override;

    // The caller's date box (digits DDMMYYYY); not owned. Set before Create.
    WMaskedTextBox* TargetTextBox = nullptr;
    // The last date taken, "DD.MM.YYYY".
    std::string DateText;

    // True: OK and Cancel are shown; false: Close alone. Applied at once when the dialog is open.
    void ShowOkCancel(bool show);

    // Runs the dialog modally over the parent; 1 when a date was taken, 0 otherwise.
    int Create(WForm* parent);

    // Takes the calendar's date (as Close, OK and a double-click on a day do) and ends with 1.
    void TakeDate();

private:
    bool DatePickerDialog_Create(WObject* source, WEventData* data);
    bool DatePickerDialog_Destroy(WObject* source, WEventData* data);
    bool btn_datepicker_close_Click(WObject* source, WEventData* data);
    bool btn_datepicker_cancel_Click(WObject* source, WEventData* data);
    bool ctrl_datepicker_DateDblClick(WObject* source, WEventData* data);
    bool ctrl_datepicker_SelChange(WObject* source, WEventData* data);
    void applyButtons();

    ContactServices* services_;
    bool showOkCancel_ = false;
};
