// DateTimePickerDialog: a modal month calendar with a time box for choosing a date and a time
// of day, for example the date of a history entry. The caller sets Value, runs the dialog and
// reads Value back when the result is 1 (the user accepted a changed value). The time box is
// read by its places and refuses a half-filled time, an hour above 23 and a minute above 59; a
// date after today is accepted only after a question.
#pragma once

#include "platform/forms/wform.h"
#include "platform/win/oledate.h"

class ContactServices;
class WCommandButton;
class WLabel;
class WMaskedTextBox;
class WMonthCalendar;

// The generated layer: dialog resource "ID_DateTimePickerDialog" and its controls.
class __DateTimePickerDialog_Base : public WDialog {
public:
    __DateTimePickerDialog_Base();

    WMonthCalendar* ctrl_datepicker = nullptr;
    WLabel* lbl_datetimepicker_time = nullptr;
    WMaskedTextBox* tb_datetimepicker_time = nullptr;
    WCommandButton* btn_datetimepicker_ok = nullptr;
    WCommandButton* btn_datetimepicker_cancel = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class DateTimePickerDialog : public __DateTimePickerDialog_Base {
public:
    // services: the main window, with which the dialog registers as a popup while it is open;
    // may be null. Value starts as the local time now (whole seconds).
    explicit DateTimePickerDialog(ContactServices* services = nullptr);
    ~DateTimePickerDialog() override;

    // The date and time; set before Create, read after a result of 1.
    win::SystemTime Value;

    // Runs the dialog modally over the parent; 1 when a changed value was accepted, else 0.
    int Create(WForm* parent);

    // The accepting step of OK and of a double-click on a day. Ends the dialog unless the time
    // box is refused or the user answers No to the future-date question.
    void Accept();

private:
    bool DateTimePickerDialog_Create(WObject* source, WEventData* data);
    bool DateTimePickerDialog_Destroy(WObject* source, WEventData* data);
    bool btn_datetimepicker_ok_Click(WObject* source, WEventData* data);
    bool btn_datetimepicker_cancel_Click(WObject* source, WEventData* data);
    bool ctrl_datepicker_SelChange(WObject* source, WEventData* data);
    void refuseTime();

    ContactServices* services_;
};
