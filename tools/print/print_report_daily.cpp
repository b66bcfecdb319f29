// The daily history print dialog: texts, periods, the date check and the print button.
#include "tools/print/print_report_daily.h"

#include "base/core/contact_services.h"
#include "base/ui/program_pictures.h"
#include "history/pickers/date_picker_dialog.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlayout.h"
#include "platform/forms/wtextbox.h"
#include "tools/print/core/daily_period.h"

#include <utility>

using printcore::DailyPeriod;

namespace {
// Day, month and year as typed digits.
constexpr const char* kDateMask = "##/##/####";
}  // namespace

// Only the frame is described here. The control pointers stay null until the Create event runs
// CreateChildren, so nothing may touch a control between construction and Create.
__PrintReportDaily_Base::__PrintReportDaily_Base()
{
    SetName("PrintReportDaily");
    WFormResource resource;
    resource.caption = "PrintReportDaily";
    // The control rectangles below are laid out for this size: the widest rows end at 6 + 224 =
    // 230 and leave 6 at the right as at the left, and the bottom buttons end at 128 + 14 = 142 of
    // 150.
    resource.dialogRect = {0, 0, 236, 150};
    resource.font = "8.MS Sans Serif";
    resource.sizable = false;
    SetFormResource(resource);
    // The derived class adds its own Create handler later, and that one relies on the controls
    // made by this one.
    AddEventHandler(WEvent::Create, this, &__PrintReportDaily_Base::CreateChildren);
}

bool __PrintReportDaily_Base::CreateChildren(WObject*, WEventData*)
{
    CreateControls(this, {
        {.slot = W_MEMBER(lbl_reportdaily_info), .id = 101, .rect = {6, 6, 224, 20}, .style = WStyle::MultiLineCaption,
         .text = "Info about daily reports"},
        {.slot = W_MEMBER(lbl_reportdaily_createtimeframe), .id = 102, .rect = {6, 30, 224, 8}, .text = "Print reports..."},
        {.slot = W_MEMBER(lbl_reportdaily_createafter), .id = 103, .rect = {6, 45, 50, 8}, .text = "after"},
        {.slot = W_MEMBER(tb_reportdaily_createafter), .id = 104, .rect = {60, 42, 60, 13}, .style = WStyle::Border,
         .mask = kDateMask},
        {.slot = W_MEMBER(lbl_reportdaily_createtimeafter), .id = 105, .rect = {144, 45, 86, 8}, .text = "00:00 Uhr"},
        {.slot = W_MEMBER(lbl_reportdaily_createbefore), .id = 106, .rect = {6, 63, 50, 8}, .text = "before"},
        {.slot = W_MEMBER(tb_reportdaily_createbefore), .id = 107, .rect = {60, 60, 60, 13}, .style = WStyle::Border,
         .mask = kDateMask},
        {.slot = W_MEMBER(lbl_reportdaily_createtimebefore), .id = 108, .rect = {144, 63, 86, 8}, .text = "23:59 Uhr"},
        {.slot = W_MEMBER(btn_reportdaily_createafter), .id = 109, .rect = {122, 41, 16, 15},
         .picture = ButtonPicturePath("reportdaily_calendar")},
        {.slot = W_MEMBER(btn_reportdaily_createbefore), .id = 110, .rect = {122, 59, 16, 15},
         .picture = ButtonPicturePath("reportdaily_calendar")},
        {.slot = W_MEMBER(btn_reportdaily_today), .id = 111, .rect = {6, 82, 72, 14}, .text = "Today"},
        {.slot = W_MEMBER(btn_reportdaily_yesterday), .id = 112, .rect = {82, 82, 72, 14}, .text = "Yesterday"},
        {.slot = W_MEMBER(btn_reportdaily_thisweek), .id = 113, .rect = {158, 82, 72, 14}, .text = "This week"},
        {.slot = W_MEMBER(btn_reportdaily_lastweek), .id = 114, .rect = {6, 100, 72, 14}, .text = "Last week"},
        {.slot = W_MEMBER(btn_reportdaily_thismonth), .id = 115, .rect = {82, 100, 72, 14}, .text = "This month"},
        {.slot = W_MEMBER(btn_reportdaily_lastmonth), .id = 116, .rect = {158, 100, 72, 14}, .text = "Letzter Monat"},
        {.slot = W_MEMBER(btn_reportdaily_close), .id = 117, .rect = {118, 128, 56, 14}, .text = "Close"},
        {.slot = W_MEMBER(btn_reportdaily_print), .id = 118, .rect = {174, 128, 56, 14}, .style = WStyle::DefaultButton,
         .text = "Print"},
    });
    return false;
}

// The services are kept by reference and are still used in the Destroy handler, so they must
// outlive the dialog.
PrintReportDaily::PrintReportDaily(ContactServices& services) : services_(services)
{
    // This handler has to come after CreateChildren, since it uses the control pointers without
    // testing them.
    InsertEventHandler(WEvent::Create, 1, this, &PrintReportDaily::PrintReportDaily_Create);
    AddEventHandler(WEvent::Destroy, this, &PrintReportDaily::PrintReportDaily_Destroy);
}

int PrintReportDaily::Create(WForm* owner)
{
    // The result is the number the click handlers give to EndDialog.
    return WDialog::Create(owner);
}

std::string PrintReportDaily::GetSQL() const
{
    // Built from the stored dates, not from the boxes, so it means something only after a
    // successful print click. For 1 April to 3 May 2024 it asks for datecreated from '2024-04-01'
    // up to '2024-05-03 23:59:59.999', which takes in the whole last day.
    return printcore::DailyCondition(from_, to_);
}

bool PrintReportDaily::PrintReportDaily_Create(WObject*, WEventData*)
{
    // Paired with UnregisterPopup in the Destroy handler.
    services_.RegisterPopup(this);
    SetText(GetUiText("reportdaily_caption"));
    // The tags are UI text names and, for these controls, equal the member name without its
    // prefix. The list is walked without null tests, so a control named here must be made in
    // CreateChildren.
    const std::pair<WControl*, const char*> texts[] = {
        {btn_reportdaily_today, "reportdaily_today"},         {btn_reportdaily_yesterday, "reportdaily_yesterday"},
        {btn_reportdaily_thisweek, "reportdaily_thisweek"},   {btn_reportdaily_lastweek, "reportdaily_lastweek"},
        {btn_reportdaily_thismonth, "reportdaily_thismonth"}, {btn_reportdaily_lastmonth, "reportdaily_lastmonth"},
        {lbl_reportdaily_createafter, "reportdaily_createafter"},
        {lbl_reportdaily_createbefore, "reportdaily_createbefore"},
        {lbl_reportdaily_createtimeframe, "reportdaily_createtimeframe"}, {lbl_reportdaily_info, "reportdaily_info"},
        {btn_reportdaily_close, "reportdaily_close"},         {btn_reportdaily_print, "reportdaily_print"}};
    for (const auto& [control, tag] : texts)
        control->SetText(GetUiText(tag));
    // The two times are plain labels that show how the days are counted, from the start of the
    // first to the end of the last; nothing reads them back.
    lbl_reportdaily_createtimeafter->SetText("00:00 " + GetUiText("reportdaily_time"));
    lbl_reportdaily_createtimebefore->SetText("23:59 " + GetUiText("reportdaily_time"));
    // Both buttons share one handler, which finds the box belonging to the button from the event's
    // source.
    for (WPictureButton* button : {btn_reportdaily_createafter, btn_reportdaily_createbefore}) {
        button->SetMissingPicture(WStandardPicture::InfoView, "x-office-calendar");
        button->AddEventHandler(WEvent::Click, this, &PrintReportDaily::Calendar_Click);
    }
    // Both boxes start with today, so a print without further entry covers exactly one day. It is
    // the local date: at 22:30 UTC on 5 May 2024 a user in Berlin sees 6 May.
    for (WMaskedTextBox* box : {tb_reportdaily_createafter, tb_reportdaily_createbefore}) {
        box->SetText(printcore::BoxDate(printcore::LocalToday()));
        box->AddEventHandler(WEvent::LostFocus, this, &PrintReportDaily::MaskedTextBoxLostFocusEvent);
    }
    for (WCommandButton* button : {btn_reportdaily_today, btn_reportdaily_yesterday, btn_reportdaily_thisweek,
                                   btn_reportdaily_lastweek, btn_reportdaily_thismonth, btn_reportdaily_lastmonth})
        button->AddEventHandler(WEvent::Click, this, &PrintReportDaily::Period_Click);
    btn_reportdaily_print->AddEventHandler(WEvent::Click, this, &PrintReportDaily::btn_reportdaily_print_Click);
    btn_reportdaily_close->AddEventHandler(WEvent::Click, this, &PrintReportDaily::btn_reportdaily_close_Click);
    AddEventHandler(WEvent::QueryClose, this, &PrintReportDaily::PrintReportDaily_QueryClose);
    return false;
}

bool PrintReportDaily::PrintReportDaily_Destroy(WObject*, WEventData*)
{
    services_.UnregisterPopup(this);
    return false;
}

// Fills the boxes and nothing more; the user can still change the dates, and the print click reads
// whatever stands there then.
bool PrintReportDaily::Period_Click(WObject* source, WEventData*)
{
    const std::pair<WObject*, DailyPeriod> periods[] = {
        {btn_reportdaily_today, DailyPeriod::Today},         {btn_reportdaily_yesterday, DailyPeriod::Yesterday},
        {btn_reportdaily_thisweek, DailyPeriod::ThisWeek},   {btn_reportdaily_lastweek, DailyPeriod::LastWeek},
        {btn_reportdaily_thismonth, DailyPeriod::ThisMonth}, {btn_reportdaily_lastmonth, DailyPeriod::LastMonth}};
    for (const auto& [button, period] : periods)
        if (button == source) {
            // Today is asked at each click, so a dialog left open past midnight still counts from
            // the right day. On Monday 6 May 2024 this week gives 6 to 12 May, days to come
            // included, and last month gives 1 to 30 April.
            const printcore::DateRange range = printcore::PeriodRange(period, printcore::LocalToday());
            tb_reportdaily_createafter->SetText(printcore::BoxDate(range.from));
            tb_reportdaily_createbefore->SetText(printcore::BoxDate(range.to));
        }
    return false;
}

bool PrintReportDaily::Calendar_Click(WObject* source, WEventData*)
{
    // Whatever is not the from-button counts as the to-button, which holds as long as only these
    // two are wired to this handler.
    WMaskedTextBox* box = source == btn_reportdaily_createafter ? tb_reportdaily_createafter : tb_reportdaily_createbefore;
    DatePickerDialog picker(&services_);
    // The target has to be set before Create, which returns only when the picker has been closed.
    picker.TargetTextBox = box;
    picker.ShowOkCancel(true);
    picker.Create(this);
    // The focus goes to the box after OK and after Cancel alike, so the user can go on typing
    // there, and the check at its leave applies to the date just taken.
    box->SetFocus();
    return false;
}

namespace {
// A box left empty, or holding a date.
bool acceptedDate(const WTextBox& box)
{
    // Needed only as a place for the parser's result; what counts here is whether the text parses.
    std::chrono::year_month_day day;
    // Blanks alone count as empty, as does no text at all. An empty box is accepted here so that
    // the user can leave it or close the dialog; the print click is what refuses it.
    return box.GetText().find_first_not_of(' ') == std::string::npos || printcore::ParseBoxDate(box.GetText(), day);
}
}  // namespace

bool PrintReportDaily::PrintReportDaily_QueryClose(WObject*, WEventData* data)
{
    // At most one box can have the focus, so at most one holds the closing back. A box without it
    // was already checked when it was left, and a wrong date there does not keep the dialog open.
    for (WMaskedTextBox* box : {tb_reportdaily_createafter, tb_reportdaily_createbefore}) {
        if (!box || !box->HasFocus() || acceptedDate(*box))
            continue;
        // Left and entered again: its leave tells, and the box keeps the focus.
        WControl::SaveFocusedEdit();
        // The refusal travels in the event data, so it can be set only when the data is of the
        // close event's type.
        if (auto* query = dynamic_cast<WQueryCloseEventData*>(data))
            query->cancel = true;
        return true;
    }
    return false;
}

bool PrintReportDaily::MaskedTextBoxLostFocusEvent(WObject* source, WEventData*)
{
    // The cast also turns a null source into null, which the next test lets pass.
    auto* box = dynamic_cast<WTextBox*>(source);
    if (!box || acceptedDate(*box))
        return false;
    // Left for the print button, its click tells which date is wrong; left for a box this dialog
    // shows, that box is the one.
    if (telling_ || (btn_reportdaily_print && btn_reportdaily_print->HasFocus()))
        return false;
    // Only a message: the wrong text stays in the box, and the print click checks it again.
    Tell("reportdaily_dateinvalid");
    services_.WriteDebugLog("PrintReportDaily::MaskedTextBoxLostFocusEvent - date format invalid", 2);
    return false;
}

void PrintReportDaily::Tell(const char* tag)
{
    // The message box takes the focus from a date box, whose leave would open a second message;
    // the flag keeps that handler quiet. The old value is put back, not false, so that a nested
    // call leaves the flag set for the outer one: the outer saves false, the inner saves and
    // restores true, and the outer ends with false.
    const bool wasTelling = std::exchange(telling_, true);
    HMessageBox::Message(this, GetText(), GetUiText(tag));
    telling_ = wasTelling;
}

bool PrintReportDaily::btn_reportdaily_print_Click(WObject*, WEventData*)
{
    // With a box that holds no date, without two dates, or with the from-date after the to-date,
    // the dialog stays open and one box says which: a half-open or reversed period is never
    // printed.
    printcore::DateRange period;
    // The period is used only when the entry is Ready; the other results leave the function inside
    // the switch.
    const printcore::PeriodEntry entry =
        printcore::ReadPeriod(tb_reportdaily_createafter->GetText(), tb_reportdaily_createbefore->GetText(), period);
    switch (entry) {
    case printcore::PeriodEntry::FromInvalid:
    case printcore::PeriodEntry::ToInvalid: {
        // Both cases run the same steps, and this flag picks the message and the box. The focus is
        // set after the message has closed, so the user lands in the box to be corrected.
        const bool from = entry == printcore::PeriodEntry::FromInvalid;
        Tell(from ? "reportdaily_frominvalid" : "reportdaily_toinvalid");
        services_.WriteDebugLog("PrintReportDaily::btn_reportdaily_print_Click - date format invalid", 4);
        (from ? tb_reportdaily_createafter : tb_reportdaily_createbefore)->SetFocus();
        return false;
    }
    // This result does not say which box is empty, so the focus is not moved to either.
    case printcore::PeriodEntry::NoDate:
        Tell("printdaily_nodate");
        services_.WriteDebugLog("PrintReportDaily::btn_reportdaily_print_Click - no date", 4);
        return false;
    case printcore::PeriodEntry::Reversed:
        Tell("printdaily_reversed");
        services_.WriteDebugLog("PrintReportDaily::btn_reportdaily_print_Click - the from-date lies after the to-date", 4);
        return false;
    case printcore::PeriodEntry::Ready:
        break;
    }
    // Stored only now, so a refused click leaves the members untouched. They must be set before
    // the log line, because GetSQL reads them, and before the dialog ends, because the caller asks
    // for them after Create has returned 1.
    from_ = period.from;
    to_ = period.to;
    services_.WriteDebugLog("PrintReportDaily::btn_reportdaily_print_Click - SQLTerm = " + GetSQL(), 4);
    EndDialog(1);
    return false;
}

bool PrintReportDaily::btn_reportdaily_close_Click(WObject*, WEventData*)
{
    // With 0 the chosen days were never stored, so the caller must not ask for them.
    EndDialog(0);
    return false;
}
