// The shown mail of the e-mail page: its text, its sender and recipient lists resolved to
// persons with the selection label, the jump to a person's address and the references wizard,
// and the delete of a mail with its attachment folder.
#include "email/email_form.h"

#include "base/rights/user_rights.h"
#include "base/text/failure_reason.h"
#include "base/ui/hmessagebox.h"
#include "base/ui/ui_text.h"
#include "email/page/core/email_page_statements.h"
#include "email/page/core/mail_attachments.h"
#include "email/references/references_wizard.h"
#include "email/store/email.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// Fills the page for the current mail and acts on its address rows. Refresh puts the plain
// addresses into three list boxes and starts a background lookup; its result comes back as an
// event to PersonsFound, which swaps addresses for persons. Row n of a list box belongs to element
// n of the matching entries_ vector, and selection, jump and wizard rely on that. A generation
// counter ties each lookup to the display that started it. Deleting changes the database first,
// then the list in memory, then the attachment folder, and finally redraws.
constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelTrace = 4;
// Indexed by ListIndex: 0 sender, 1 recipients, 2 copies. The order must match kFieldNames,
// entries_ and each local array of list boxes.
const char* const kCaptionTags[] = {"email_from", "email_to", "email_cc"};
const char* const kFieldNames[] = {"from", "to", "cc"};

}  // namespace

void EmailForm::Refresh()
{
    if (updating_)
        return;
    WriteLog("EmailForm::Refresh - start", kLevelTrace);
    emailpage::EmailSortable mail;
    if (!CurrentMail(mail)) {
        // The grid keeps its row: moving it unnoticed would mark a mail that is not shown.
        ClearMailDisplay(false);
        // done(1) means the list holds no mails at all, done(2) that it has mails but none is
        // current.
        WriteLog(shown_.empty() ? "EmailForm::Refresh - done(1)" : "EmailForm::Refresh - done(2)", kLevelTrace);
        FillAttachments(0);
        return;
    }
    // Has to run before StartResolve, which collects the addresses to look up from the entries_
    // filled here.
    FillAddressLists(mail);
    if (lbl_email_emailadr)
        lbl_email_emailadr->SetText("");
    if (tb_email_subject) {
        tb_email_subject->SetText(mail.subject);
        tb_email_subject->SetToolTip(mail.subject);  // the whole subject, however narrow the page
    }
    query_email_text.SetParameter(1, mail.id);
    if (query_email_text.Open() && !query_email_text.IsEOF() && tb_email_textascii)
        tb_email_textascii->SetText(query_email_text.GetString(1));
    // Closed on every path, also after a failed open or an empty result, before the next mail's id
    // is set.
    query_email_text.Close();
    FillAttachments(mail.id);
    StartResolve(mail.id);
    WriteLog("EmailForm::Refresh - done(3)", kLevelTrace);
}

// Gives 0, 1 or 2 for the three address lists and -1 for any other object. A null list gives -1
// even when one of the members is null too, so a failed dynamic_cast in the event handlers ends
// here.
int EmailForm::ListIndex(WObject* list) const
{
    const WObject* lists[] = {lb_email_from, lb_email_to, lb_email_cc};
    for (int i = 0; i < 3; ++i)
        if (lists[i] == list && list)
            return i;
    return -1;
}

void EmailForm::FillAddressLists(const emailpage::EmailSortable& mail)
{
    const std::string* texts[] = {&mail.from, &mail.to, &mail.cc};
    WListBox* lists[] = {lb_email_from, lb_email_to, lb_email_cc};
    for (std::size_t i = 0; i < 3; ++i) {
        // Emptied even without a list box, so addresses of the previous mail cannot get into the
        // next lookup.
        entries_[i].clear();
        if (!lists[i])
            continue;
        lists[i]->Clear();
        for (const std::string& address : emailpage::HeaderListAddresses(*texts[i])) {
            // Entry and row are added as a pair. Until a person is found personId is 0, which
            // makes SelectionLabel show the row's own text and JumpToAddress refuse.
            entries_[i].push_back({0, address, 0, {}, {}});
            lists[i]->AddItem(address);
        }
    }
}

// The entries show their addresses until the persons are found: one statement for all
// addresses of the mail, run by the lookup thread, so the window goes on while it scans.
void EmailForm::StartResolve(std::uint32_t mailId)
{
    // Counted up on every call, also when there is nothing to look up, so a result still under way
    // goes stale. If mail A starts as 5 and mail B as 6, A's event arrives with 5 and PersonsFound
    // drops it. Showing A again gives 7, so the mail id alone would not tell the two runs apart.
    const unsigned generation = ++lookupGeneration_;
    std::vector<std::string> addresses = emailpage::DistinctAddresses(entries_);
    resolving_ = false;
    if (addresses.empty()) {
        persons_.Stop();
        return;
    }
    // The callback only wraps the result and posts it to the form; the lists are changed in
    // PersonsFound. The generation is captured by value, so the event carries the number of its
    // own start and not the latest one.
    resolving_ = persons_.Start(mailId, std::move(addresses),
                                [this, generation](std::shared_ptr<emailpage::PersonLookupResult> result) {
                                    auto data = std::make_unique<PersonsEvent>(PersonsEvent{generation, std::move(result)});
                                    PostUserEvent(this, emailpage::UE_EMAIL_PERSONS, data);
                                });
    if (!resolving_)
        WriteLog("EmailForm::ResolveEntries - failed to start thread", kLevelError);
}

// Each entry becomes one entry per person whose EMAIL or FREEFIELD1 holds its address. A
// result for a mail that is no longer shown, or for a display cleared since, is dropped.
void EmailForm::PersonsFound(const PersonsEvent& event)
{
    if (event.generation != lookupGeneration_ || !event.result || event.result->mailId != CurrentMailId()) {
        WriteLog("EmailForm::ResolveEntries - result for a mail no longer shown dropped", kLevelTrace);
        return;
    }
    // Reset only after the checks above: a dropped result says nothing about a newer lookup that
    // may still be running.
    resolving_ = false;
    if (!event.result->ok)
        return;  // the entries keep their addresses
    WListBox* lists[] = {lb_email_from, lb_email_to, lb_email_cc};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!lists[i])
            continue;
        // One address can yield several persons, so the number of rows may change. Entries and
        // texts come from the same result and are replaced together, which keeps row and entry
        // numbers equal.
        emailpage::ResolvedList resolved = emailpage::ResolveEntries(entries_[i], event.result->persons);
        entries_[i] = std::move(resolved.entries);
        lists[i]->Clear();
        for (const std::string& text : resolved.texts)
            lists[i]->AddItem(text);
    }
}

bool EmailForm::lb_email_Select(WObject* source, WEventData*)
{
    SelectionLabel(dynamic_cast<WListBox*>(source));
    return false;
}

// Writes the caption of the list and the selected entry into the label. Returns true when the
// selected row has text, false for an unknown list or no valid selection.
bool EmailForm::SelectionLabel(WListBox* list)
{
    const int index = ListIndex(list);
    if (index < 0)
        return false;
    const int selected = list->GetSelected();
    const auto& entries = entries_[static_cast<std::size_t>(index)];
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size())
        return false;
    // Only one of the three lists keeps a selection, so the label and the highlighted row agree.
    for (WListBox* other : {lb_email_from, lb_email_to, lb_email_cc})
        if (other && other != list)
            other->SetSelected(-1);
    const std::string entryText = list->GetItemText(selected);
    // The row's text stays in use when the entry has no person or the query finds no row for it.
    std::string shown = entryText;
    const emailpage::AddressEntry& entry = entries[static_cast<std::size_t>(selected)];
    if (entry.personId != 0) {
        // JumpToAddress shares this query and reads column 6, the address id; the label needs
        // columns 1 to 5.
        query_email_completeaddr.SetParameter(1, entry.personId);
        if (query_email_completeaddr.Open() && !query_email_completeaddr.IsEOF())
            shown = emailpage::PersonLabelText(
                query_email_completeaddr.GetString(1),
                {query_email_completeaddr.GetString(2), query_email_completeaddr.GetString(3),
                 query_email_completeaddr.GetString(4), query_email_completeaddr.GetString(5)});
        query_email_completeaddr.Close();
    }
    if (lbl_email_emailadr)
        lbl_email_emailadr->SetText(GetUiText(kCaptionTags[index]) + " " + shown);
    return !entryText.empty();
}

bool EmailForm::lb_email_DoubleClick(WObject* source, WEventData*)
{
    JumpToAddress(dynamic_cast<WListBox*>(source));
    return false;
}

// Goes from the selected entry to its person, from there to the address, and makes both current.
// The person is set only once the address was accepted; false means that the jump did not take
// place.
bool EmailForm::JumpToAddress(WListBox* list)
{
    const int index = ListIndex(list);
    if (index < 0)
        return false;
    const int selected = list->GetSelected();
    const auto& entries = entries_[static_cast<std::size_t>(index)];
    for (WListBox* other : {lb_email_from, lb_email_to, lb_email_cc})
        if (other && other != list)
            other->SetSelected(-1);
    // The range tests come first, so a selection of -1 never reaches the vector.
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size() ||
        entries[static_cast<std::size_t>(selected)].personId == 0) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("email_noperson"));
        return false;
    }
    // Copied out, because entries refers to entries_, which Refresh and PersonsFound replace.
    const std::uint32_t personId = entries[static_cast<std::size_t>(selected)].personId;
    int addressId = 0;
    query_email_completeaddr.SetParameter(1, personId);
    if (query_email_completeaddr.Open() && !query_email_completeaddr.IsEOF())
        addressId = static_cast<int>(query_email_completeaddr.GetLong(6));
    query_email_completeaddr.Close();
    // A failed query, a missing row and a stored 0 all end here.
    if (addressId == 0) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("email_noperson"));
        WriteLog("Email::JumpToAddress - PersonId invalid", kLevelError);
        return false;
    }
    // The user may stay on the record shown: it stays on the page.
    if (!services_.SetAddressId(addressId) || !services_.SetPersonId(static_cast<int>(personId)))
        return false;
    // The owner goes with the address: together they are the main window's current record.
    WQuery owner(services_.GetTransaction());
    owner.SetSQL(emailpage::kAddressOwnerSql);
    owner.SetParameter(1, addressId);
    if (owner.Open() && !owner.IsEOF())
        services_.SetOwner(static_cast<int>(owner.GetLong(1)), static_cast<int>(owner.GetLong(2)));
    owner.Close();
    // Comes last, when address, person and owner have been handed over.
    GotSelected();
    return true;
}

bool EmailForm::lb_email_RightButton(WObject* source, WEventData*)
{
    OpenReferencesWizard(dynamic_cast<WListBox*>(source));
    // Runs whether or not the wizard changed links; if a mail is current, its rows are filled
    // again and a new lookup starts.
    Refresh();
    return true;
}

void EmailForm::OpenReferencesWizard(WListBox* list)
{
    const int index = ListIndex(list);
    const std::uint32_t mailId = CurrentMailId();
    const int selected = list ? list->GetSelected() : -1;
    // Null for an unknown list, which leaves the address empty. The check below then returns, so
    // kFieldNames is indexed only with 0 to 2.
    const auto* entries = index >= 0 ? &entries_[static_cast<std::size_t>(index)] : nullptr;
    const std::string address = entries && selected >= 0 && static_cast<std::size_t>(selected) < entries->size()
                                    ? (*entries)[static_cast<std::size_t>(selected)].address
                                    : std::string();
    if (mailId == 0 || address.empty()) {
        ShowMessage(GetUiText("contact_caption"), GetUiText("email_noaddrsel"));
        return;
    }
    // The entry's own mail address goes to the wizard, never the person name it may show.
    const bool changed =
        hooks_.referencesWizard
            ? hooks_.referencesWizard(mailId, address, kFieldNames[index])
            : RunReferencesWizard(services_, services_.GetMainWindow(), mailId, address, kFieldNames[index]);
    if (changed) {
        // mailId was read before the list is cleared, so it is still at hand for the reload.
        ClearEmailList();
        StartLoad(mailId);
    }
}

// ---- deleting a mail ----

bool EmailForm::btn_email_delete_Click(WObject*, WEventData*)
{
    DeleteMail();
    return false;
}

void EmailForm::DeleteMail()
{
    // A local object filled by CurrentMail: its id and texts stay usable after the mail is erased
    // from shown_.
    emailpage::EmailSortable mail;
    if (!CurrentMail(mail)) {
        ShowMessage(GetUiText("email_caption"), GetUiText("email_nosel"));
        return;
    }
    if (!CheckPriviledges(apprights::RIGHT_EDIT, true))
        return;
    const std::string question = GetUiText("email_querydelete") + "\r\n\r\n" + GetUiText("email_from") + " " +
                                 mail.from + "\r\n" + GetUiText("email_to") + " " + mail.to + "\r\n" +
                                 GetUiText("email_subject") + " " + mail.subject;
    WForm* owner = services_.GetMainWindow() ? services_.GetMainWindow() : this;
    if (HMessageBox::Ask(owner, MB_YESNO | MB_ICONQUESTION, GetUiText("email_caption"), question) != IDYES)
        return;
    // Created before the batch so that it covers the batch; Told is asked only after a failure.
    const JournalRefusalWatch watch(services_);
    // The database goes first: if the batch fails, the method returns with the list entry and the
    // attachment folder untouched.
    if (!services_.UpdateDBBatch(emailpage::DeleteMailStatements(mail.id))) {
        WriteLog("EmailForm::btn_email_delete_Click - failed to delete the email and its relations", kLevelError);
        // A refusal of the journal has told the user why already.
        if (!watch.Told())
            ShowMessage(GetUiText("email_caption"), GetUiText("email_deletefail"));
        GotSelected();
        return;
    }
    std::erase_if(shown_, [&](const emailpage::EmailSortable& m) { return m.id == mail.id; });
    const std::string folder = emailpage::MailFolderForTrash(AttachmentFolder(), mail.id);
    std::error_code error;
    // With the error code argument exists does not throw; a folder that cannot be examined counts
    // as absent, and the delete goes on without a message.
    if (!folder.empty() && std::filesystem::exists(folder, error)) {
        int code = 0;
        // The hook reports only success or failure, so code stays 0 and EIO stands in as the
        // reason in the log and the message.
        const bool moved = hooks_.moveToTrash ? hooks_.moveToTrash(folder) : win::moveToTrash(folder, &code);
        // A failed move is only a warning: the mail is already deleted from the database, so the
        // page is still redrawn below.
        if (!moved) {
            WriteLog("EmailForm::btn_email_delete_Click - failed to delete directory: " + folder +
                         ", message from system: " + std::strerror(code ? code : EIO),
                     kLevelWarning);
            ShowMessage(GetUiText("email_caption"),
                        win::formatMessage(GetUiText("email_faildeletedir"),
                                           {folder, apptext::SystemFailureReason(code ? code : EIO, GetUiText)}));
        }
    }
    // The list is shown first, because Refresh asks for the current mail and displays that one.
    ShowEmailList();
    Refresh();
}

std::string EmailForm::AttachmentFolder() const
{
    return emailstore::Email::GetAttachmentPath(services_);
}
