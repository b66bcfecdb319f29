// The main window's services for records and rights: the main connection, ids of new records,
// the current record with its owner, the login state and the rights test on the current record.
#include "app/contact.h"

#include "base/core/contact_page.h"
#include "base/core/deleted_records.h"
#include "base/debuglog/debug_log_line.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wclosesignals.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/format_message.h"

#include <utility>

WTransaction* Contact::GetTransaction()
{
    return &transaction_1;
}

unsigned Contact::GetNextId(const std::string& table, const std::string& column)
{
    return GetNextIds(table, column, 1);
}

unsigned Contact::GetNextIds(const std::string& table, const std::string& column, unsigned count)
{
    const JournalRefusalWatch watch(*this);
    const unsigned id =
        apprights::GetNextId(transaction_1, table, column, syncClientId_,
                             [this](std::string_view text, int level) { WriteDebugLog(text, level); }, &idMarks_,
                             count, [this](const std::string& statement) { return UpdateDB(statement); });
    // The raise of the id's mark was refused for its journal: that box told the user why.
    noNewIdTold_ = id == 0 && watch.Told();
    return id;
}

bool Contact::CheckUserRight(int operation)
{
    return apprights::CheckUserRight(loginInfo_, operation, ownerUserId_, groupId_);
}

bool Contact::IsLoggedIn() const
{
    return loginInfo_.IsLoggedIn();
}

int Contact::GetUserId() const
{
    return loginInfo_.UserId;
}

int Contact::GetDefaultGroupId() const
{
    return loginInfo_.DefaultGroupId();
}

void Contact::savePendingEdits()
{
    if (savingPendingEdits_)
        return;
    savingPendingEdits_ = true;
    // The page on screen first: the text typed last, in its box with the focus, is saved before
    // another page's save shows that page anew, which would take over the older text of the same
    // column kept for it, and write it too.
    const WTabControl* tabs = GetTabControl();
    const int selected = tabs ? tabs->GetSelected() : -1;
    if (ContactPage* page = selected >= PAGE_SEARCH && selected <= PAGE_EMAIL ? CreatedContactPage(selected) : nullptr)
        page->SavePendingEdit();
    for (int index = PAGE_SEARCH; index <= PAGE_EMAIL; ++index)
        if (ContactPage* page = index != selected ? CreatedContactPage(index) : nullptr)
            page->SavePendingEdit();
    savingPendingEdits_ = false;
}

bool Contact::LeaveEdits(const std::function<std::vector<KeptEdit>()>& save, const std::function<void()>& discard,
                         WForm* asker)
{
    // The event that chose this way out left a box with an entry it could not take, and said so.
    if (entryTold_ && !CloseSignalReceived())
        return false;
    LeaveSteps steps;
    std::size_t keptCount = 0;
    steps.save = [this, &save, &keptCount] {
        holdJournalFailure_ = true;
        // A refusal of the box left by the same event is told by the question, if one comes. One
        // of a box left before a window opened over it (the follow-up window from the menu) is
        // no matter of that window's ways out: it waits to be told where it was left.
        heldJournalFailure_ = deferredLevel_.Reached() ? std::exchange(deferredJournalFailure_, {}) : std::string();
        std::vector<KeptEdit> kept = save();
        holdJournalFailure_ = false;
        // An entry that was told stays in its box: no question, the user stays.
        if (stayForEntry_)
            kept.clear();
        keptCount = kept.size();
        return kept;
    };
    steps.discard = discard;
    if (CloseSignalReceived()) {
        // Ended by a signal (a logout, a shut-down): the message boxes end unanswered, and the
        // session may end the program at any moment. The text stays in the log.
        steps.unasked = [this](const std::vector<KeptEdit>& kept) {
            for (const KeptEdit& edit : kept)
                WriteDebugLog(KeptEditLogLine("Contact::LeaveEdits", edit), debuglog::kError);
        };
    } else {
        steps.ask = [this, &keptCount, asker] { return askAboutRefusedEdit(keptCount, asker); };
    }
    const bool wasLeaving = std::exchange(leavingEdits_, true);
    const bool wasStaying = std::exchange(stayForEntry_, false);
    const bool leave = LeaveRecord(steps) && !stayForEntry_;
    stayForEntry_ = wasStaying || (wasLeaving && stayForEntry_);
    leavingEdits_ = wasLeaving;
    return leave;
}

bool Contact::RefusalWaits() const
{
    return !deferredJournalFailure_.empty();
}

void Contact::StayForEntry()
{
    // Ended by a signal, nobody is there to correct it: the way out goes on.
    if (CloseSignalReceived())
        return;
    if (leavingEdits_) {
        stayForEntry_ = true;
        return;
    }
    // Told by the leave of its box: a way out that the same event goes on to stays.
    if (!std::exchange(entryTold_, true))
        PostUserEvent(this, UE_ENTRYTOLD);
}

void Contact::focusKeptText()
{
    const WTabControl* tabs = GetTabControl();
    const int selected = tabs ? tabs->GetSelected() : -1;
    if (ContactPage* page = selected >= PAGE_SEARCH && selected <= PAGE_EMAIL ? CreatedContactPage(selected) : nullptr)
        page->FocusKeptText();
}

bool Contact::LeavingRecord() const
{
    return leavingEdits_;
}

void Contact::SaveLeftBox(const std::function<void()>& save)
{
    const bool wasDeferring = std::exchange(deferJournalFailure_, true);
    save();
    deferJournalFailure_ = wasDeferring;
}

void Contact::tellDeferredJournalFailure()
{
    const std::string text = std::exchange(deferredJournalFailure_, {});
    if (!text.empty())
        HMessageBox::Error(this, GetUiText("contact_caption"), text);
}

bool Contact::MayLeaveRecord(WForm* asker)
{
    return mayLeave(PAGE_SEARCH, asker);
}

bool Contact::MayLeavePerson()
{
    return mayLeave(PAGE_PERSON);
}

bool Contact::mayLeave(int firstPage, WForm* asker)
{
    if (leavingRecord_)
        return true;  // a way out inside another one: the outer one asks
    leavingRecord_ = true;
    const bool leave = LeaveEdits(
        [this, firstPage] {
            savePendingEdits();
            std::vector<KeptEdit> kept;
            for (int index = firstPage; index <= PAGE_EMAIL; ++index)
                if (const ContactPage* page = CreatedContactPage(index)) {
                    const std::vector<KeptEdit> ofPage = page->KeptEdits();
                    kept.insert(kept.end(), ofPage.begin(), ofPage.end());
                }
            return kept;
        },
        [this, firstPage] {
            // All pages drop their texts: none takes over a text another one is about to drop.
            if (firstPage == PAGE_SEARCH)
                KeptColumns().Forget();
            for (int index = firstPage; index <= PAGE_EMAIL; ++index)
                if (ContactPage* page = CreatedContactPage(index))
                    page->DiscardKeptEdits();
        },
        asker);
    leavingRecord_ = false;
    // Staying, the user goes on in the box of the text, not at the key or button that asked.
    if (!leave)
        focusKeptText();
    return leave;
}

void Contact::DropTextsOfDeletedRecords()
{
    const RecordExists exists = [this](std::string_view table, int id) {
        return RecordRowExists(transaction_1, table, id);
    };
    // A person that is gone is shown no more: the address's default person takes its place, and
    // no way out is asked about the person that no longer exists.
    if (personId_ != 0 && !exists("person", personId_))
        personId_ = 0;
    // A page that drops its texts shows its record anew and may take over a text of the same
    // column that another page kept for a deleted record: the pages are asked again until none
    // drops one.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (int index = PAGE_SEARCH; index <= PAGE_EMAIL; ++index)
            if (ContactPage* page = CreatedContactPage(index); page && page->DiscardKeptEditsOfDeleted(exists))
                dropped = true;
    }
}

LeaveAnswer Contact::askAboutRefusedEdit(std::size_t kept, WForm* asker)
{
    const std::string why = heldJournalFailure_.empty() ? GetUiText("contact_leave_notsaved") : heldJournalFailure_;
    const std::string question =
        kept > 1 ? win::formatMessage(GetUiText("contact_leave_question_several"), {std::to_string(kept)})
                 : GetUiText("contact_leave_question");
    // A box stands over the window that asked: a dialog's own way out asks over the dialog.
    const int answer = HMessageBox::Ask(asker ? asker : this, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3,
                                        GetUiText("contact_caption"), why + "\r\n\r\n" + question, [](int id) {
                                            switch (id) {
                                            case IDYES:
                                                return GetUiText("contact_leave_tryagain");
                                            case IDNO:
                                                return GetUiText("contact_leave_discard");
                                            default:
                                                return GetUiText("contact_leave_stay");
                                            }
                                        });
    WriteDebugLog(win::formatMessage("Contact::LeaveEdits - change not saved, answer = %1!d!", {answer}),
                  debuglog::kImportant);
    if (answer == IDYES)
        return LeaveAnswer::TryAgain;
    return answer == IDNO ? LeaveAnswer::Discard : LeaveAnswer::Stay;
}

bool Contact::mayMakeCurrent(int addressId, int personId)
{
    // The same record, or a change inside a way out that asks itself (its discard, the saves it
    // runs): nothing to ask.
    if (IsCurrentRecord(addressId, personId) || leavingRecord_ || savingPendingEdits_) {
        savePendingEdits();
        return true;
    }
    // Another person of the same address: the texts of the address stay shown and kept, those
    // of the person's page and the pages after it are asked about.
    if (mayLeave(addressId == addressId_ ? PAGE_PERSON : PAGE_SEARCH))
        return true;
    WriteDebugLog(win::formatMessage("Contact::SetAddressId - the user stays on address %1!d!, person %2!d!",
                                     {addressId_, personId_}),
                  debuglog::kImportant);
    return false;
}

bool Contact::SetAddressId(int addressId)
{
    if (!mayMakeCurrent(addressId, personId_))
        return false;
    WriteDebugLog(win::formatMessage("Contact::SetAddressId - newValue = %1!d!", {addressId}),
                  debuglog::kTrace);
    addressId_ = addressId;
    return true;
}

bool Contact::SetAddressId(int addressId, int personId, int groupId, int ownerUserId)
{
    WriteDebugLog(win::formatMessage("Contact::SetAddressId - AddressId = %1!d!, PersonId = %2!d!, "
                                     "GroupId = %3!d!, UserId = %4!d!",
                                     {addressId, personId, groupId, ownerUserId}),
                  debuglog::kTrace);
    if (!mayMakeCurrent(addressId, personId))
        return false;
    addressId_ = addressId;
    personId_ = personId;
    groupId_ = groupId;
    ownerUserId_ = ownerUserId;
    ResetIdleTimer();
    return true;
}

int Contact::GetAddressId() const
{
    return addressId_;
}

bool Contact::SetPersonId(int personId)
{
    if (!mayMakeCurrent(addressId_, personId))
        return false;
    WriteDebugLog(win::formatMessage("Contact::SetPersonId - newValue = %1!d!", {personId}),
                  debuglog::kTrace);
    personId_ = personId;
    return true;
}

int Contact::GetPersonId() const
{
    return personId_;
}

// The pages hand the owner over after the address id; together they are a change of the
// current record, which keeps the idle watchdog from restarting the program.
void Contact::SetOwner(int ownerUserId, int ownerGroupId)
{
    WriteDebugLog(win::formatMessage("Contact::SetOwner - UserId = %1!d!, GroupId = %2!d!",
                                     {ownerUserId, ownerGroupId}),
                  debuglog::kTrace);
    ownerUserId_ = ownerUserId;
    groupId_ = ownerGroupId;
    ResetIdleTimer();
}

int Contact::GetOwnerUserId() const
{
    return ownerUserId_;
}

int Contact::GetOwnerGroupId() const
{
    return groupId_;
}

int Contact::GetPrimaryLanguage() const
{
    return language_.GetPrimaryLanguage();
}

int Contact::GetDatabaseVersion() const
{
    return databaseVersion_;
}
