// The reminder-days dialog: opening on the stored value, the off switch and the save.
#include "history/birthday/birthdate_remind_days.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/followup/core/birthday_periods.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"

namespace {

// Lets the user edit one registry value through a modal form. The base class fixes the form's size
// and builds the controls in its Create handler; the derived class then fills them from the stored
// value and the language texts, and attaches the click handlers. The value is read once, at
// opening, and written by OK alone, so ticking the check box or typing changes nothing until then.
// The tick and the number box together stand for a single stored number.
constexpr const char* kValue = "Birthdate_Remind_Days";

}  // namespace

__BirthdateRemindDays_Base::__BirthdateRemindDays_Base()
{
    SetName("BirthdateRemindDays");
    WFormResource resource;
    resource.caption = "Configure Birthdate Reminding";
    resource.dialogRect = {0, 0, 220, 96};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__BirthdateRemindDays_Base::CreateChildren);
}

bool __BirthdateRemindDays_Base::CreateChildren(WObject*, WEventData*)
{
    // The German and English captions given here do not last: BirthdateRemindDays_Create replaces
    // each of them with a GetUiText text. A control added here with a caption needs its text set
    // there too.
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_instruction), .id = 101, .rect = {6, 6, 208, 24}, .style = WStyle::MultiLineCaption},
        {.slot = W_MEMBER(lbl_reminddays), .id = 102, .rect = {6, 38, 80, 8}, .text = "Anzahl Tage:"},
        {.slot = W_MEMBER(tb_days), .id = 103, .rect = {90, 35, 40, 14}, .style = WStyle::Border,
         .font = "10.MS Sans Serif"},
        {.slot = W_MEMBER(ch_noreminder), .id = 106, .rect = {6, 56, 208, 10}, .text = "nicht automatisch erinnern"},
        {.slot = W_MEMBER(btn_OK), .id = 104, .rect = {98, 76, 56, 14}, .style = WStyle::DefaultButton, .text = "OK"},
        {.slot = W_MEMBER(btn_cancel), .id = 105, .rect = {158, 76, 56, 14}, .text = "Cancel"},
    });
    return false;
}

BirthdateRemindDays::BirthdateRemindDays(ContactServices& services) : services_(services)
{
    // This handler dereferences tb_days and the other control pointers, which are null until
    // CreateChildren has run, so it has to come after that handler, which the base constructor has
    // already registered.
    InsertEventHandler(WEvent::Create, 1, this, &BirthdateRemindDays::BirthdateRemindDays_Create);
    AddEventHandler(WEvent::Destroy, this, &BirthdateRemindDays::BirthdateRemindDays_Destroy);
}

int BirthdateRemindDays::Create(WForm* owner)
{
    WDialog::Create(owner);
    return 0;
}

bool BirthdateRemindDays::BirthdateRemindDays_Create(WObject*, WEventData*)
{
    services_.RegisterPopup(this);
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetSettingsKey());
    const int days = followup::DialogReminderDays(key.text(kValue));
    // A stored "7" gives on = true, an enabled box showing 7 and no tick. A value of kNoReminder
    // or more ticks the check box and leaves the number box empty and disabled.
    const bool on = days < followup::kNoReminder;
    tb_days->Enable(on);
    tb_days->SetText(on ? std::to_string(days) : std::string());
    ch_noreminder->SetChecked(!on);
    lbl_reminddays->SetText(GetUiText("birthdate_rd_ndays"));
    lbl_instruction->SetText(GetUiText("birthdate_rd_instruction"));
    btn_OK->SetText(GetUiText("birthdate_rd_ok"));
    btn_cancel->SetText(GetUiText("birthdate_rd_cancel"));
    ch_noreminder->SetText(GetUiText("birthdate_rd_noreminder"));
    ch_noreminder->SetToolTip(GetUiText("birthdate_rd_noreminder_tip"));
    SetText(GetUiText("birthdate_rd_caption"));
    ch_noreminder->AddEventHandler(WEvent::Click, this, &BirthdateRemindDays::ch_noreminder_Click);
    btn_OK->AddEventHandler(WEvent::Click, this, &BirthdateRemindDays::btn_OK_Click);
    btn_cancel->AddEventHandler(WEvent::Click, this, &BirthdateRemindDays::btn_cancel_Click);
    return false;
}

bool BirthdateRemindDays::BirthdateRemindDays_Destroy(WObject*, WEventData*)
{
    // Pairs with RegisterPopup in the Create handler.
    services_.UnregisterPopup(this);
    return false;
}

bool BirthdateRemindDays::ch_noreminder_Click(WObject*, WEventData*)
{
    // Only the enabled state changes; a number already typed stays in the box and counts again
    // once the tick is removed.
    tb_days->Enable(!ch_noreminder->GetChecked());
    return false;
}

bool BirthdateRemindDays::btn_OK_Click(WObject*, WEventData*)
{
    // The tick wins over the box: with 7 still standing there, a ticked box stores kNoReminder.
    const int days = ch_noreminder->GetChecked() ? followup::kNoReminder : followup::ReadAtoi(tb_days->GetText());
    // A user with settings of his own has no settings key until his first setting is stored.
    const win::RegistryKey key(services_.GetRegistryRoot(), services_.GetSettingsKey());
    // The order matters, as evaluation stops at the first failure: the key is created only where
    // writing is allowed, and the value is set only in a key that exists. Whichever step fails,
    // the user gets the same message.
    if (!services_.IsRegistryWritable() || key.create() != win::RegStatus::Ok ||
        key.setText(kValue, std::to_string(days)) != win::RegStatus::Ok) {
        services_.WriteDebugLog("BirthdateRemindDays::btn_OK_Click - cannot write " + std::string(kValue) + " in " +
                                    services_.GetSettingsKey(),
                                1);
        HMessageBox::Message(this, GetText(), win::formatMessage(GetUiText("contact_settings_novalue"), {kValue}));
    }
    // Reached after a failed write as well; Create returns 0 in every case, so its result does not
    // tell OK from Cancel.
    EndDialog(0);
    return false;
}

bool BirthdateRemindDays::btn_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}
