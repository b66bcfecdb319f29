// Change tracking of the mirror's mail users and their writing into the address book.
#include "wabsync/engine/contact.h"

#include "platform/win/entry_date.h"
#include "wabsync/vcard/vcard_mapping.h"

namespace wabsync {

// Tracks which properties of an address-book entry differ from what is stored and writes the entry
// back only when needed. The setters compare first, then store the text and record its tag through
// MarkChanged. UpdateWAB turns the recorded state into one remove, create or update, and clears
// the record only after the address book has accepted the write.
Contact::Contact(Entry entry) : entry_(std::move(entry))
{
    entry_.kind = EntryKind::MailUser;
    // A damaged card of the program is written anew whole, also where no value differs.
    if (entry_.damaged)
        MarkChanged(PropTag::PR_DISPLAY_NAME);
}

Contact::Contact() : new_(true)
{
    // A new contact gets most of its texts at once: its list of changes grows once.
    changed_.reserve(kPropTagCount);
}

std::uint32_t Contact::GetPersonId() const
{
    return personIdOfKeyword(entry_.text(PropTag::PR_KEYWORD));
}

bool Contact::SetPersonId(std::uint32_t personId)
{
    return TakeText(PropTag::PR_KEYWORD, "P" + std::to_string(personId));
}

// The bit set keeps each tag to one place in changed_, which lists the tags in the order of their
// first change.
void Contact::MarkChanged(PropTag tag)
{
    const auto index = static_cast<std::size_t>(tag);
    if (changedSet_.test(index))
        return;
    changedSet_.set(index);
    changed_.push_back(tag);
}

bool Contact::SetText(PropTag tag, std::string_view text)
{
    // The comparison comes before the copy, so an equal text costs no new string.
    return entry_.text(tag) != text && TakeText(tag, std::string(text));
}

bool Contact::TakeText(PropTag tag, std::string text)
{
    if (entry_.text(tag) == text)
        return false;
    entry_.setText(tag, std::move(text));
    MarkChanged(tag);
    if (tag == PropTag::PR_COMPANY_NAME || tag == PropTag::PR_SURNAME || tag == PropTag::PR_GIVEN_NAME)
        MarkChanged(PropTag::PR_DISPLAY_NAME);
    return true;
}

bool Contact::SetBirthday(std::string_view text, const apptext::LogSink& log)
{
    // "1980-05-17T00:00:00" is cut to "1980-05-17"; any other character at index 10 leaves the
    // text whole for the check below.
    if (text.size() > 10 && (text[10] == ' ' || text[10] == 'T'))
        text = text.substr(0, 10);
    const bool valid = isValidBirthday(text) && win::entryDateFromText(text);
    if (!text.empty() && !valid) {
        apptext::writeLog(log, "Contact::SetBirthday - invalid birthdate \"" + std::string(text) + "\" of person " +
                                   std::to_string(GetPersonId()) + " left out",
                          2);
        text = {};
    }
    return SetText(PropTag::PR_BIRTHDAY, text);
}

bool Contact::SetDelete(bool flag)
{
    if (IsLinkedToPerson())
        deleted_ = flag;
    return true;
}

std::string Contact::composedDisplayName() const
{
    std::string name;
    for (const PropTag tag : {PropTag::PR_COMPANY_NAME, PropTag::PR_SURNAME, PropTag::PR_GIVEN_NAME}) {
        const std::string& part = entry_.text(tag);
        if (part.empty())
            continue;
        // The separator goes in only after a first part: without a company the result is "Miller,
        // Anna", with a given name alone "Anna".
        if (!name.empty())
            name += ", ";
        name += part;
    }
    return name;
}

bool WABContact::UpdateWAB(AddressBook& book, const apptext::LogSink& log)
{
    std::string error;
    if (!new_ && deleted_) {
        if (book.remove(entry_.entryId, &error))
            return true;
        apptext::writeLog(log, "WABContact::DeleteInWAB - failed to delete entry: " + error, 1);
        return false;
    }
    // This runs before the test for changes, so an entry whose address type alone is wrong still
    // gets written.
    if (!entry_.text(PropTag::PR_EMAIL_ADDRESS).empty())
        SetAddrType("SMTP");
    if (!new_ && changed_.empty())
        return true;
    // The name is set past the change tracking, as the entry is being written anyway. A damaged
    // entry also comes here, because its constructor recorded this tag.
    if (changedSet_.test(static_cast<std::size_t>(PropTag::PR_DISPLAY_NAME)) || new_)
        entry_.setText(PropTag::PR_DISPLAY_NAME, composedDisplayName());
    if (new_) {
        if (!book.create(entry_, &error)) {
            apptext::writeLog(log, "WABContact::UpdateWAB - CreateEntry failed: " + error, 1);
            return false;
        }
        new_ = false;
    } else if (!book.update(entry_, &error)) {
        apptext::writeLog(log, "WABContact::UpdateWAB - SaveChanges failed: " + error, 1);
        return false;
    }
    // Reached only after a successful write; a refused one keeps new_ and the recorded changes.
    entry_.damaged = false;
    changed_.clear();
    changedSet_.reset();
    return true;
}

}  // namespace wabsync
