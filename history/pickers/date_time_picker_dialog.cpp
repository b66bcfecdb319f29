// The date-and-time picker: layout, opening on Value, the checks of the accepting step.
#include "history/pickers/date_time_picker_dialog.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/pickers/core/picker_rules.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"

#include <cstdint>

// Lets the user choose a date in a calendar and a time in a masked box, starting from Value. The
// base class builds the controls on the Create event, and the derived class then loads Value into
// them and attaches the handlers. OK and a double-click on a day both lead to Accept, which checks
// the date, then the time, then asks about a future day. Value is replaced only when all this
// passes and the result differs; the dialog then ends with 1. Cancelling, or accepting an
// unchanged value, ends with 0, so the end value tells the caller whether Value changed.
__DateTimePickerDialog_Base::__DateTimePickerDialog_Base()
{
    SetName("DateTimePickerDialog");
    WFormResource resource;
    resource.caption = "DateTimePicker";
    resource.dialogRect = {0, 0, 150, 152};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__DateTimePickerDialog_Base::CreateChildren);
}

bool __DateTimePickerDialog_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(ctrl_datepicker), .id = 101, .rect = {5, 5, 140, 105}},
        {.slot = W_MEMBER(lbl_datetimepicker_time), .id = 102, .rect = {5, 117, 60, 8}, .text = "Time"},
        {.slot = W_MEMBER(tb_datetimepicker_time), .id = 103, .rect = {70, 115, 34, 12}, .style = WStyle::Border,
         .mask = "##:##"},
        {.slot = W_MEMBER(btn_datetimepicker_ok), .id = 104, .rect = {15, 133, 56, 14}, .text = "&OK"},
        {.slot = W_MEMBER(btn_datetimepicker_cancel), .id = 105, .rect = {79, 133, 56, 14}, .text = "&Cancel"},
    });
    if (btn_datetimepicker_ok)
        SetDefaultButton(btn_datetimepicker_ok);
    return false;
}

DateTimePickerDialog::DateTimePickerDialog(ContactServices* services)
    : Value(pickers::NowLocal()), services_(services)
{
    // DiffersToSecond does not compare the weekday, so clearing it has no effect on whether a
    // choice counts as a change.
    Value.dayOfWeek = 0;
    // Has to run after CreateChildren, which the base constructor registered for the same event,
    // because it fills the controls created there.
    InsertEventHandler(WEvent::Create, 1, this, &DateTimePickerDialog::DateTimePickerDialog_Create);
    AddEventHandler(WEvent::Destroy, this, &DateTimePickerDialog::DateTimePickerDialog_Destroy);
}

DateTimePickerDialog::~DateTimePickerDialog() = default;

int DateTimePickerDialog::Create(WForm* parent)
{
    WDialog::Create(parent);
    return GetEndValue();
}

bool DateTimePickerDialog::DateTimePickerDialog_Create(WObject*, WEventData*)
{
    if (services_)
        services_->RegisterPopup(this);
    // Only the calendar gets this replacement date. Value itself stays as the caller set it, even
    // when it is no date one may enter, and Accept compares the choice with that.
    const win::SystemTime start = pickers::CalendarStartDate(Value);
    if (ctrl_datepicker) {
        ctrl_datepicker->SetDate({start.year, start.month, start.day});
        // A double-click uses the OK handler, so it takes the time currently in the box and passes
        // through the same checks.
        ctrl_datepicker->AddEventHandler(WEvent::DoubleClick, this, &DateTimePickerDialog::btn_datetimepicker_ok_Click);
        ctrl_datepicker->AddEventHandler(WEvent::SelectionChanged, this,
                                         &DateTimePickerDialog::ctrl_datepicker_SelChange);
    }
    // The box has no place for seconds: 16:40:07 is shown as 16:40, and the seconds cannot come
    // back from it.
    if (tb_datetimepicker_time)
        tb_datetimepicker_time->SetText(pickers::TimeBoxText(Value));
    SetText(GetUiText("datetimepicker_caption"));
    if (btn_datetimepicker_cancel) {
        btn_datetimepicker_cancel->SetText(GetUiText("datetimepicker_cancel"));
        btn_datetimepicker_cancel->AddEventHandler(WEvent::Click, this,
                                                   &DateTimePickerDialog::btn_datetimepicker_cancel_Click);
    }
    if (btn_datetimepicker_ok) {
        btn_datetimepicker_ok->SetText(GetUiText("datetimepicker_ok"));
        btn_datetimepicker_ok->AddEventHandler(WEvent::Click, this, &DateTimePickerDialog::btn_datetimepicker_ok_Click);
    }
    if (lbl_datetimepicker_time)
        lbl_datetimepicker_time->SetText(GetUiText("datetimepicker_time"));
    return false;
}

bool DateTimePickerDialog::DateTimePickerDialog_Destroy(WObject*, WEventData*)
{
    if (services_)
        services_->UnregisterPopup(this);
    return false;
}

// Leaves the dialog open and puts the focus in the time box, so the entry can be corrected at
// once.
void DateTimePickerDialog::refuseTime()
{
    HMessageBox::Message(this, GetText(), GetUiText("datetimepicker_invalid"));
    if (tb_datetimepicker_time)
        tb_datetimepicker_time->SetFocus();
}

void DateTimePickerDialog::Accept()
{
    // The value chosen is made apart from Value, which keeps what the dialog opened with until a
    // choice is accepted: a refused attempt leaves nothing behind that a later one would be
    // compared with, so whatever the dialog shows when it closes accepted is what it hands back.
    const WDate date = ctrl_datepicker ? ctrl_datepicker->GetDate() : WDate{};
    if (!date.IsValid()) {
        HMessageBox::Message(this, GetText(), GetUiText("datepicker_nodate"));
        return;
    }
    // GetPlaces keeps unfilled places as blanks, which ReadTimeBox needs to tell 1_:_5 from 15. An
    // empty box is valid and means 00:00, as does a missing time control.
    const pickers::TimeBoxReading time =
        pickers::ReadTimeBox(tb_datetimepicker_time ? tb_datetimepicker_time->GetPlaces() : std::string());
    // A wrong hour, a wrong minute and a half-filled box all get the same message.
    if (time.outcome != pickers::TimeBoxReading::Valid) {
        refuseTime();
        return;
    }
    // Seconds are not set from any control, so a chosen time falls on the full minute.
    win::SystemTime chosen{};
    chosen.year = date.year;
    chosen.month = date.month;
    chosen.day = date.day;
    chosen.hour = time.hour;
    chosen.minute = time.minute;

    // Only the day counts: a later time today is accepted without a question, while tomorrow at
    // 00:00 asks.
    if (pickers::IsAfterToday(chosen, pickers::TodayLocal())) {
        switch (HMessageBox::Ask(this, MB_YESNOCANCEL, GetText(), GetUiText("datetimepicker_future"))) {
        // No returns to the calendar with the dialog still open, Cancel gives up the whole dialog
        // with Value unchanged, and Yes goes on to the comparison below.
        case IDNO:
            if (ctrl_datepicker)
                ctrl_datepicker->SetFocus();
            return;
        case IDCANCEL:
            EndDialog(0);
            return;
        default:
            break;
        }
    }
    // The comparison includes seconds. If Value was 16:40:07 and nothing was touched, the choice
    // is 16:40:00, which counts as a change and ends with 1; from 16:40:00 the same click ends
    // with 0.
    if (pickers::DiffersToSecond(Value, chosen)) {
        Value = chosen;
        EndDialog(1);
    } else {
        EndDialog(0);
    }
}

bool DateTimePickerDialog::btn_datetimepicker_ok_Click(WObject*, WEventData*)
{
    Accept();
    return false;
}

// Skips every check, so the dialog can be left even while the time box holds an invalid entry.
bool DateTimePickerDialog::btn_datetimepicker_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

bool DateTimePickerDialog::ctrl_datepicker_SelChange(WObject*, WEventData* data)
{
    // A day clicked or a month shown by the mouse leads on to the time; a key keeps the focus
    // in the calendar for the next key.
    if (tb_datetimepicker_time && !ByKey(data))
        tb_datetimepicker_time->SetFocus();
    return false;
}
