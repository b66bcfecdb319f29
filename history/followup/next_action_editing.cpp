// The follow-up window's saves: the action text and due date when their box loses the focus,
// importance and repetition when an entry is chosen, the hand-over to a user or a group with
// its questions, completing with repetition, reopening, postponing and the calendar. Each save
// tests the edit right itself, writes for the action the window showed when it was typed and is
// judged against the value stored for that action, never against what the control held when it
// got the focus.
#include "history/followup/next_action.h"

#include "base/core/contact_services.h"
#include "base/rights/login_info.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "history/followup/core/action_statements.h"
#include "history/pickers/core/picker_rules.h"
#include "history/pickers/date_picker_dialog.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/date_display.h"
#include "platform/win/entry_date.h"
#include "platform/win/format_message.h"
#include "records/address/core/field_save.h"

#include <algorithm>
#include <utility>

namespace {

followup::Date Today()
{
    const win::SystemTime today = pickers::TodayLocal();
    return {today.year, today.month, today.day};
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<std::string> NextAction::Changed(const FocusEntry& entry) const
{
    const std::string text = entry.control->GetText();
    return addresscore::ChangedFromStored(entry.storedText, text, Trimmed(text));
}

int NextAction::ComboValue(WComboBox* combo) const
{
    return combo->GetSelected() < 0 ? 0 : static_cast<int>(combo->GetItemData(combo->GetSelected()));
}

bool NextAction::Control_GotFocus(WObject* source, WEventData*)
{
    if (auto* combo = dynamic_cast<WComboBox*>(source))
        ComboBoxGotFocus(combo);
    else if (auto* box = dynamic_cast<WTextBox*>(source))
        TextBoxGotFocus(box);
    return false;
}

bool NextAction::Control_LostFocus(WObject*, WEventData*)
{
    TextBoxLostFocus();
    return false;
}

bool NextAction::Combo_Chosen(WObject* source, WEventData*)
{
    if (auto* combo = dynamic_cast<WComboBox*>(source); combo && !inRefresh_)
        ComboBoxChosen(combo);
    return false;
}

void NextAction::TextBoxGotFocus(WTextBox* box)
{
    auto entry = std::find_if(entries_.begin(), entries_.end(), [box](const FocusEntry& e) { return e.control == box; });
    if (entry == entries_.end()) {
        Log("NextAction::TextBoxGotFocus - TextBox is not in list of TextBoxes", 1);
        return;
    }
    focused_ = box;
    Log(std::string("NextAction::TextBoxGotFocus, control: ") + entry->column, 4);
    // Its base stays the value stored for the action shown: a text typed before the focus went to
    // a window or a menu and came back is still an edit, and a kept one is saved again.
    if (entry->forAction == ActionId)
        return;
    entry->storedText = box->GetText();
    entry->forAction = ActionId;
}

void NextAction::ComboBoxGotFocus(WComboBox* combo)
{
    auto entry = std::find_if(entries_.begin(), entries_.end(), [combo](const FocusEntry& e) { return e.control == combo; });
    if (entry == entries_.end()) {
        Log("NextAction::ComboBoxGotFocus - ComboBox is not in list of ComboBoxes", 1);
        return;
    }
    Log(std::string("NextAction::ComboBoxGotFocus - control: ") + entry->column, 4);
    if (entry->forAction == ActionId)
        return;  // its base stays the entry stored for the action shown
    entry->storedValue = ComboValue(combo);
    entry->forAction = ActionId;
}

void NextAction::TextBoxLostFocus()
{
    if (!focused_)
        return;
    WControl* box = focused_;
    focused_ = nullptr;
    // While a way out of the action runs (its question took the focus), that way out saves it.
    if (services_.LeavingRecord())
        return;
    auto entry = std::find_if(entries_.begin(), entries_.end(), [box](const FocusEntry& e) { return e.control == box; });
    if (entry != entries_.end())
        services_.SaveLeftBox([this, &entry] { SaveTextEntry(*entry); });
}

void NextAction::SaveTextEntry(FocusEntry& entry)
{
    if (entry.control == tb_nextaction_dateaction) {
        SaveDueDate(entry);
        return;
    }
    const std::optional<std::string> changed = Changed(entry);
    if (!changed || !CheckPriviledges(2, true)) {
        entry.kept.reset();
        return;
    }
    const std::string& text = *changed;
    if (entry.forAction == 0) {
        NoActionReply();
        return;
    }
    if (!services_.UpdateDB(followup::TextStatement(entry.forAction, text))) {
        entry.kept = entry.control->GetText();  // nothing was stored: the text stays, to be saved again
        return;
    }
    entry.kept.reset();
    // The stored text is the base of the box from now on: the box losing the focus afterwards
    // (the window closing after its way out saved it) writes nothing again.
    entry.storedText = text;
    PostReload();
}

void NextAction::SavePendingEdit()
{
    WControl* box = focused_;
    const bool leaving = services_.LeavingRecord();
    // The box with the focus; while a way out of the action runs, also every box that keeps a
    // text that could not be stored, for the action shown. A kept text not changed since is
    // tried again only by a way out, which asks, or by the user leaving its box.
    for (FocusEntry& entry : entries_) {
        const bool untouched = entry.kept && entry.control->GetText() == *entry.kept;
        if (entry.control == box ? (leaving || !untouched)
                                 : (leaving && entry.kept && entry.forAction == ActionId))
            SaveTextEntry(entry);
    }
    focused_ = box;  // it still has the focus
}

bool NextAction::MayLeaveAction()
{
    dueDateRefused_ = false;
    const bool mayLeave = services_.LeaveEdits(
        [this] {
            SavePendingEdit();
            std::vector<KeptEdit> kept;
            for (const FocusEntry& entry : entries_)
                if (entry.kept)
                    kept.push_back({entry.control->GetName(), entry.forAction, *entry.kept});
            return kept;
        },
        [this] {
            // The boxes show the stored values again; the list stays on the action chosen.
            for (FocusEntry& entry : entries_)
                if (entry.kept) {
                    entry.kept.reset();
                    entry.control->SetText(entry.storedText);
                }
        },
        this);  // the question stands over this window
    // Staying, the user goes on in the box of the text that could not be stored, not at the
    // button, list or key that asked.
    if (!mayLeave)
        FocusKeptEntry();
    return mayLeave && !std::exchange(dueDateRefused_, false);
}

void NextAction::FocusKeptEntry()
{
    for (const FocusEntry& entry : entries_)
        if (entry.kept && entry.forAction == ActionId) {
            entry.control->SetFocus();
            return;
        }
}

void NextAction::SaveDueDate(FocusEntry& entry)
{
    const std::optional<std::string> changed = Changed(entry);
    if (!changed) {
        entry.kept.reset();
        return;
    }
    const std::string& text = *changed;
    if (!CheckPriviledges(2, true) || ActionId == 0) {
        if (ActionId == 0)
            NoActionReply();
        Reload();
        return;
    }
    if (entry.forAction == 0) {
        NoActionReply();
        return;
    }
    std::optional<followup::Date> due;
    if (!text.empty()) {
        due = followup::DateFromBoxDigits(text);
        if (!due) {
            // Not a date: nothing is written, the box shows the stored date again and keeps the
            // focus for a new try.
            PostMessageBox("nextaction_dateaction_dateformat");
            dueDateRefused_ = true;
            tb_nextaction_dateaction->SetText(entry.storedText);
            tb_nextaction_dateaction->SetFocus();
            return;
        }
        const followup::Date today = Today();
        const bool later = std::tie(due->year, due->month, due->day) > std::tie(today.year, today.month, today.day);
        if (later && ch_nextaction_showtoday->GetChecked())
            PostMessageBox("nextaction_infofuture");
    }
    if (!services_.UpdateDB(followup::DueDateStatement(entry.forAction, due))) {
        entry.kept = tb_nextaction_dateaction->GetText();  // nothing was stored: the date stays, to be saved again
        return;
    }
    entry.kept.reset();
    entry.storedText = text;  // as for the text: one statement per change
    Log("NextAction::tb_nextaction_dateaction_LostFocus - done", 4);
    PostReload();
}

void NextAction::ComboBoxChosen(WComboBox* combo)
{
    auto entry = std::find_if(entries_.begin(), entries_.end(), [combo](const FocusEntry& e) { return e.control == combo; });
    if (entry == entries_.end()) {
        Log("NextAction::ComboBoxSelect - control is not in list of controls", 1);
        return;
    }
    const int value = ComboValue(combo);
    if (value == entry->storedValue || !CheckPriviledges(2, true))
        return;
    if (entry->forAction == 0) {
        NoActionReply();
        return;
    }
    if (combo == cb_nextaction_kontaktuser || combo == cb_nextaction_kontaktgroup) {
        SaveHandOver(combo, *entry, value);
        return;
    }
    const char* column = combo == cb_nextaction_importance ? "importance" : "rythm";
    services_.UpdateDB(followup::ListValueStatement(entry->forAction, column, value));
    entry->storedValue = value;
    Reload();
}

void NextAction::SaveHandOver(WComboBox* combo, const FocusEntry& entry, int value)
{
    const bool toGroup = combo == cb_nextaction_kontaktgroup;
    const apprights::LoginInfo* login = services_.GetCurrentLogin();
    const int ownId = !login ? 0 : toGroup ? login->DefaultGroupId() : login->UserId;
    if (followup::HandsAway(value, ownId, ch_nextaction_showall->GetChecked())) {
        const bool admin = IsAdministrator();
        int answer = IDYES;
        if (!toGroup && admin) {
            PostMessageBox("nextaction_infouser");
        } else {
            if (toGroup && admin)
                HMessageBox::Message(this, GetText(), GetUiText("nextaction_infogroup"));
            const std::string question = win::formatMessage(
                GetUiText(toGroup ? "nextaction_questiongroup" : "nextaction_questionuser"), {combo->GetText()});
            answer = HMessageBox::Ask(this, MB_ICONWARNING | MB_YESNO, GetText(), question);
        }
        if (answer != IDYES) {
            Reload();
            return;
        }
    }
    // An action has a user or a group: choosing one clears the other in the same unit.
    WComboBox* other = toGroup ? cb_nextaction_kontaktuser : cb_nextaction_kontaktgroup;
    const bool clearOther = value != 0 && ComboValue(other) != 0;
    if (clearOther)
        HMessageBox::Message(this, GetUiText("nextaction_caption"),
                             GetUiText(toGroup ? "nextaction_setuser0" : "nextaction_setgroup0"));
    const auto statements = followup::HandOverStatements(entry.forAction, toGroup, value, clearOther);
    if (statements.size() == 1)
        services_.UpdateDB(statements.front());
    else
        services_.UpdateDBBatch(statements);
    Reload();
}

void NextAction::CompleteSelected()
{
    if (ActionId == 0) {
        NoActionReply();
        return;
    }
    if (!CheckPriviledges(2, true))
        return;
    if (!DisplayedText("DateDateDone").empty()) {
        if (HMessageBox::Ask(this, MB_YESNO, GetUiText("nextaction_caption"), GetUiText("nextaction_alreadydone")) ==
            IDYES) {
            services_.UpdateDB(followup::ReopenStatement(ActionId));
            Reload();
        }
        return;
    }
    const std::optional<followup::Date> due = followup::DateFromBoxDigits(tb_nextaction_dateaction->GetText());
    const followup::Completion done = followup::CompleteAction(ComboValue(cb_nextaction_rythm), due, Today());
    if (done.repeats && !done.nextDue) {
        BeyondLastDateReply();
        return;
    }
    if (done.repeats) {
        services_.UpdateDB(followup::DueDateStatement(ActionId, *done.nextDue));
    } else {
        const apprights::LoginInfo* login = services_.GetCurrentLogin();
        services_.UpdateDB(followup::CompleteStatement(ActionId, login ? login->UserId : 0));
    }
    Reload();
}

void NextAction::PostponeSelected(followup::Postpone step)
{
    if (ActionId == 0) {
        NoActionReply();
        return;
    }
    if (!CheckPriviledges(2, true))
        return;
    const std::optional<followup::Date> postponed = followup::PostponedDate(step, Today());
    if (!postponed) {
        BeyondLastDateReply();
        return;
    }
    services_.UpdateDB(followup::DueDateStatement(ActionId, *postponed));
    Reload();
}

void NextAction::BeyondLastDateReply()
{
    const std::string last = win::displayDate(win::firstInstantText(win::kLastEntryDate), language_);
    HMessageBox::Ask(this, MB_OK | MB_ICONWARNING, GetUiText("nextaction_caption"),
                     win::formatMessage(GetUiText("nextaction_beyondlastdate"), {last}));
    Log("NextAction - the next due date would lie after " + last + "; nothing is stored", 3);
}

void NextAction::ShowDatePicker()
{
    DatePickerDialog picker(&services_);
    picker.TargetTextBox = tb_nextaction_dateaction;
    picker.Create(this);
    // The box counts as focused since before the calendar, so a taken date, or one typed before
    // it and not saved yet, is saved at once against the date stored.
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [this](const FocusEntry& e) { return e.control == tb_nextaction_dateaction; });
    if (entry == entries_.end()) {
        Log("NextAction::ShowDatePickerDialog - TextBox is not in list of TextBoxes", 1);
        return;
    }
    focused_ = tb_nextaction_dateaction;
    TextBoxLostFocus();
}
