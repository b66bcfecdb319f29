// BirthdateRemindDays: the small modal dialog that sets how many days ahead birthdays are
// reminded at start, or switches the reminder off (stored as 1000). It reads and writes the
// settings value Birthdate_Remind_Days; OK writes, Cancel leaves it as it was.
#pragma once

#include "platform/forms/wform.h"

class ContactServices;
class WCheckBox;
class WCommandButton;
class WLabel;
class WTextBox;

class __BirthdateRemindDays_Base : public WDialog {
public:
    __BirthdateRemindDays_Base();

    WLabel* lbl_instruction = nullptr;
    WLabel* lbl_reminddays = nullptr;
    WTextBox* tb_days = nullptr;
    WCommandButton* btn_OK = nullptr;
    WCommandButton* btn_cancel = nullptr;
    WCheckBox* ch_noreminder = nullptr;

protected:
    bool CreateChildren(WObject* source, WEventData* data);
};

class BirthdateRemindDays : public __BirthdateRemindDays_Base {
public:
    explicit BirthdateRemindDays(ContactServices& services);
    int Create(WForm* owner);

private:
    bool BirthdateRemindDays_Create(WObject* source, WEventData* data);
    bool BirthdateRemindDays_Destroy(WObject* source, WEventData* data);
    bool ch_noreminder_Click(WObject* source, WEventData* data);
    bool btn_OK_Click(WObject* source, WEventData* data);
    bool btn_cancel_Click(WObject* source, WEventData* data);

    ContactServices& services_;
};
