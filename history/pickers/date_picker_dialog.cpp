// The date picker: layout, opening on the box's date and taking the chosen date.
#include "history/pickers/date_picker_dialog.h"

#include "base/core/contact_services.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/pickers/core/picker_rules.h"
#include "platform/forms/wdatecontrols.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wtextbox.h"

// Shows a modal calendar that starts on the date in the caller's box and writes the chosen date
// back there. The base class describes the window and builds its controls when the Create event
// arrives; the derived class then fills in date, texts and handlers. Close, OK and a double-click
// all end in TakeDate, which sets DateText and the target box before ending with 1, while Cancel
// ends with 0 and changes neither. TargetTextBox must be set before Create, since the start date
// is read while the window is being created.
__DatePickerDialog_Base::__DatePickerDialog_Base()
{
    SetName("DatePickerDialog");
    WFormResource resource;
    resource.caption = "Date Picker";
    resource.dialogRect = {0, 0, 150, 136};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    AddEventHandler(WEvent::Create, this, &__DatePickerDialog_Base::CreateChildren);
}

bool __DatePickerDialog_Base::CreateChildren(WObject*, WEventData*)
{
    // Close and the OK/Cancel pair share one place; only one group is visible at a time.
    CreateControls(this, {
        {.slot = W_MEMBER(btn_datepicker_close), .id = 101, .rect = {45, 116, 60, 14}, .text = "Close"},
        {.slot = W_MEMBER(ctrl_datepicker), .id = 102, .rect = {5, 5, 140, 105}},
        {.slot = W_MEMBER(btn_datepicker_ok), .id = 103, .rect = {15, 116, 56, 14}, .style = WStyle::Hidden,
         .text = "&OK"},
        {.slot = W_MEMBER(btn_datepicker_cancel), .id = 104, .rect = {79, 116, 56, 14}, .style = WStyle::Hidden,
         .text = "&Cancel"},
    });
    return false;
}

DatePickerDialog::DatePickerDialog(ContactServices* services) : services_(services)
{
    // The base constructor has already registered CreateChildren for the same event. This handler
    // has to run after it, because it fills the controls made there.
    InsertEventHandler(WEvent::Create, 1, this, &DatePickerDialog::DatePickerDialog_Create);
    AddEventHandler(WEvent::Destroy, this, &DatePickerDialog::DatePickerDialog_Destroy);
}

DatePickerDialog::~DatePickerDialog() = default;

// May be called before the dialog is open: the choice is then only stored, and the Create handler
// applies it once the buttons exist.
void DatePickerDialog::ShowOkCancel(bool show)
{
    showOkCancel_ = show;
    applyButtons();
}

void DatePickerDialog::applyButtons()
{
    // The buttons are null until CreateChildren has run.
    if (!btn_datepicker_close || !btn_datepicker_ok || !btn_datepicker_cancel)
        return;
    btn_datepicker_ok->Show(showOkCancel_);
    btn_datepicker_cancel->Show(showOkCancel_);
    btn_datepicker_close->Show(!showOkCancel_);
    // The default button must be one of the visible group, so it changes together with the
    // visibility.
    SetDefaultButton(showOkCancel_ ? btn_datepicker_ok : btn_datepicker_close);
}

// The end value is read after the modal run is over: 1 comes from TakeDate, 0 from Cancel.
int DatePickerDialog::Create(WForm* parent)
{
    WDialog::Create(parent);
    return GetEndValue();
}

bool DatePickerDialog::DatePickerDialog_Create(WObject*, WEventData*)
{
    if (services_)
        services_->RegisterPopup(this);
    // Without a target box the text is empty, which DateFromBoxDigits turns into today's date. A
    // partial date such as "0305" has year 0, so the calendar opens on 30.12.1899 instead.
    const std::string digits = TargetTextBox ? TargetTextBox->GetText() : std::string();
    const win::SystemTime start = pickers::CalendarStartDate(pickers::DateFromBoxDigits(digits));
    if (ctrl_datepicker) {
        // The date is set before the SelectionChanged handler is attached, so setting it here
        // cannot reach that handler and move the focus.
        ctrl_datepicker->SetDate({start.year, start.month, start.day});
        ctrl_datepicker->AddEventHandler(WEvent::DoubleClick, this, &DatePickerDialog::ctrl_datepicker_DateDblClick);
        ctrl_datepicker->AddEventHandler(WEvent::SelectionChanged, this, &DatePickerDialog::ctrl_datepicker_SelChange);
    }
    SetText(GetUiText("datepicker_caption"));
    const std::pair<WCommandButton*, const char*> texts[] = {{btn_datepicker_cancel, "datepicker_cancel"},
                                                             {btn_datepicker_close, "datepicker_close"},
                                                             {btn_datepicker_ok, "datepicker_ok"}};
    for (const auto& [button, tag] : texts)
        if (button)
            button->SetText(GetUiText(tag));
    // Close and OK share one handler: whichever of them is visible takes the date. Close is
    // therefore not a way to cancel.
    for (WCommandButton* taker : {btn_datepicker_close, btn_datepicker_ok})
        if (taker)
            taker->AddEventHandler(WEvent::Click, this, &DatePickerDialog::btn_datepicker_close_Click);
    if (btn_datepicker_cancel)
        btn_datepicker_cancel->AddEventHandler(WEvent::Click, this, &DatePickerDialog::btn_datepicker_cancel_Click);
    // Applies a ShowOkCancel call made before the window existed; otherwise the layout's initial
    // state, with Close alone visible, would stay.
    applyButtons();
    // The window opens with the keys in the calendar, so the first arrow key moves the day.
    if (ctrl_datepicker)
        ctrl_datepicker->SetFocus();
    return false;
}

bool DatePickerDialog::DatePickerDialog_Destroy(WObject*, WEventData*)
{
    // Undoes the registration made in the Create handler, under the same condition, so that the
    // main window does not keep a pointer to a closed dialog.
    if (services_)
        services_->UnregisterPopup(this);
    return false;
}

// Without a valid date the user gets a message and the dialog stays open, with DateText and the
// target box untouched.
void DatePickerDialog::TakeDate()
{
    const WDate date = ctrl_datepicker ? ctrl_datepicker->GetDate() : WDate{};
    if (!date.IsValid()) {
        HMessageBox::Message(this, GetText(), GetUiText("datepicker_nodate"));
        return;
    }
    win::SystemTime taken;
    taken.year = date.year;
    taken.month = date.month;
    taken.day = date.day;
    // DateText is set even without a target box, so a caller can read the result from the dialog
    // alone.
    DateText = pickers::DateBoxText(taken);
    if (TargetTextBox)
        TargetTextBox->SetText(DateText);
    EndDialog(1);
}

bool DatePickerDialog::btn_datepicker_close_Click(WObject*, WEventData*)
{
    TakeDate();
    return false;
}

bool DatePickerDialog::btn_datepicker_cancel_Click(WObject*, WEventData*)
{
    EndDialog(0);
    return false;
}

bool DatePickerDialog::ctrl_datepicker_DateDblClick(WObject*, WEventData*)
{
    TakeDate();
    return false;
}

bool DatePickerDialog::ctrl_datepicker_SelChange(WObject*, WEventData* data)
{
    // A day clicked or a month shown by the mouse: the button that takes the date gets the
    // focus, so Enter takes the day just chosen. A key keeps the focus in the calendar for the
    // next key; Enter there takes the day as a double-click does.
    if (ByKey(data))
        return false;
    // Picks by the same flag as applyButtons, so the focus goes to the visible button and not the
    // hidden one.
    if (WCommandButton* taker = showOkCancel_ ? btn_datepicker_ok : btn_datepicker_close)
        taker->SetFocus();
    return false;
}
