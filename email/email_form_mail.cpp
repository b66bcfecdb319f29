// The shown mail of the e-mail page: its text, its sender and recipient lists resolved to
// persons with the selection label, the jump to a person's address and the references wizard,
// and the delete of a mail with its attachment folder.
#include "email/email_form.h"

#include "base/rights/user_rights.h"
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

constexpr int kLevelError = 1;
constexpr int kLevelWarning = 2;
constexpr int kLevelTrace = 4;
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
        WriteLog(shown_.empty() ? "EmailForm::Refresh - done(1)" : "EmailForm::Refresh - done(2)", kLevelTrace);
        FillAttachments(0);
        return;
    }
    FillAddressLists(mail);
    if (lbl_email_emailadr)
        lbl_email_emailadr->SetText("");
    query_email_text.SetParameter(1, mail.id);
    if (query_email_text.Open() && !query_email_text.IsEOF() && tb_email_textascii)
        tb_email_textascii->SetText(query_email_text.GetString(1));
    query_email_text.Close();
    FillAttachments(mail.id);
    ResolveEntries();
    WriteLog("EmailForm::Refresh - done(3)", kLevelTrace);
}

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
        entries_[i].clear();
        if (!lists[i])
            continue;
        lists[i]->Clear();
        for (const std::string& address : emailpage::HeaderListAddresses(*texts[i])) {
            entries_[i].push_back({0, address, 0, {}, {}});
            lists[i]->AddItem(address);
        }
    }
}

// Each entry becomes one entry per person whose EMAIL or FREEFIELD1 holds its address. All
// addresses of the mail are looked up with one statement, so the persons are read once.
void EmailForm::ResolveEntries()
{
    struct Person {
        emailpage::AddressEntry names;
        std::string company, email, freeField1;
    };
    std::vector<std::string> addresses;
    for (const auto& entries : entries_)
        for (const emailpage::AddressEntry& entry : entries)
            if (std::find(addresses.begin(), addresses.end(), entry.address) == addresses.end())
                addresses.push_back(entry.address);
    std::vector<Person> persons;
    const std::string sql = emailpage::ContactNamesSql(addresses);
    if (!sql.empty() && query_email_contactnames.Open(sql)) {
        for (bool row = !query_email_contactnames.IsEOF(); row; row = query_email_contactnames.MoveNext()) {
            if (query_email_contactnames.IsEOF())
                break;
            Person person;
            person.company = query_email_contactnames.GetString(1);
            person.names.surname = query_email_contactnames.GetString(2);
            person.names.firstName = query_email_contactnames.GetString(3);
            person.names.personId = static_cast<std::uint32_t>(query_email_contactnames.GetLong(4));
            person.email = query_email_contactnames.GetString(5);
            person.freeField1 = query_email_contactnames.GetString(6);
            persons.push_back(std::move(person));
        }
    }
    query_email_contactnames.Close();
    WListBox* lists[] = {lb_email_from, lb_email_to, lb_email_cc};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!lists[i])
            continue;
        std::vector<emailpage::AddressEntry> resolved;
        std::vector<std::string> texts;
        for (const emailpage::AddressEntry& entry : entries_[i]) {
            bool any = false;
            for (const Person& found : persons) {
                if (!emailpage::HoldsAddress(found.email, entry.address) &&
                    !emailpage::HoldsAddress(found.freeField1, entry.address))
                    continue;
                emailpage::AddressEntry person = entry;
                person.personId = found.names.personId;
                person.surname = found.names.surname;
                person.firstName = found.names.firstName;
                texts.push_back(
                    emailpage::ResolvedEntryText(found.company, person.surname, person.firstName, entry.address));
                resolved.push_back(std::move(person));
                any = true;
            }
            if (!any) {
                texts.push_back(entry.address);
                resolved.push_back(entry);
            }
        }
        entries_[i] = std::move(resolved);
        lists[i]->Clear();
        for (const std::string& text : texts)
            lists[i]->AddItem(text);
    }
}

bool EmailForm::lb_email_Select(WObject* source, WEventData*)
{
    SelectionLabel(dynamic_cast<WListBox*>(source));
    return false;
}

bool EmailForm::SelectionLabel(WListBox* list)
{
    const int index = ListIndex(list);
    if (index < 0)
        return false;
    const int selected = list->GetSelected();
    const auto& entries = entries_[static_cast<std::size_t>(index)];
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size())
        return false;
    for (WListBox* other : {lb_email_from, lb_email_to, lb_email_cc})
        if (other && other != list)
            other->SetSelected(-1);
    const std::string entryText = list->GetItemText(selected);
    std::string shown = entryText;
    const emailpage::AddressEntry& entry = entries[static_cast<std::size_t>(selected)];
    if (entry.personId != 0) {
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
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries.size() ||
        entries[static_cast<std::size_t>(selected)].personId == 0) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("email_noperson"));
        return false;
    }
    const std::uint32_t personId = entries[static_cast<std::size_t>(selected)].personId;
    int addressId = 0;
    query_email_completeaddr.SetParameter(1, personId);
    if (query_email_completeaddr.Open() && !query_email_completeaddr.IsEOF())
        addressId = static_cast<int>(query_email_completeaddr.GetLong(6));
    query_email_completeaddr.Close();
    if (addressId == 0) {
        HMessageBox::Message(this, GetUiText("contact_caption"), GetUiText("email_noperson"));
        WriteLog("Email::JumpToAddress - PersonId invalid", kLevelError);
        return false;
    }
    services_.SetAddressId(addressId);
    services_.SetPersonId(static_cast<int>(personId));
    // The owner goes with the address: together they are the main window's current record.
    WQuery owner(services_.GetTransaction());
    owner.SetSQL(emailpage::kAddressOwnerSql);
    owner.SetParameter(1, addressId);
    if (owner.Open() && !owner.IsEOF())
        services_.SetOwner(static_cast<int>(owner.GetLong(1)), static_cast<int>(owner.GetLong(2)));
    owner.Close();
    GotSelected();
    return true;
}

bool EmailForm::lb_email_RightButton(WObject* source, WEventData*)
{
    OpenReferencesWizard(dynamic_cast<WListBox*>(source));
    Refresh();
    return true;
}

void EmailForm::OpenReferencesWizard(WListBox* list)
{
    const int index = ListIndex(list);
    const std::uint32_t mailId = CurrentMailId();
    const int selected = list ? list->GetSelected() : -1;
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
    if (!services_.UpdateDBBatch(emailpage::DeleteMailStatements(mail.id))) {
        WriteLog("EmailForm::btn_email_delete_Click - failed to delete the email and its relations", kLevelError);
        ShowMessage(GetUiText("email_caption"), GetUiText("email_deletefail"));
        GotSelected();
        return;
    }
    std::erase_if(shown_, [&](const emailpage::EmailSortable& m) { return m.id == mail.id; });
    const std::string folder = emailpage::MailFolderForTrash(AttachmentFolder(), mail.id);
    std::error_code error;
    if (!folder.empty() && std::filesystem::exists(folder, error)) {
        int code = 0;
        const bool moved = hooks_.moveToTrash ? hooks_.moveToTrash(folder) : win::moveToTrash(folder, &code);
        if (!moved) {
            const std::string system = std::strerror(code ? code : EIO);
            WriteLog("EmailForm::btn_email_delete_Click - failed to delete directory: " + folder +
                         ", message from system: " + system,
                     kLevelWarning);
            ShowMessage(GetUiText("email_caption"),
                        win::formatMessage(GetUiText("email_faildeletedir"), {folder, system}));
        }
    }
    ShowEmailList();
    Refresh();
}

std::string EmailForm::AttachmentFolder() const
{
    return emailstore::Email::GetAttachmentPath(services_);
}
