// Change tracking, member lists and writing of the mirror's status groups.
#include "wabsync/engine/distribution_list.h"

namespace wabsync {

// Holds one group and works out which member ids it has after the run. Members read from the
// address book can be scheduled for removal at once; AddMember then takes back those that still
// belong and collects the new ones. UpdateWAB settles the display name, removes the group or
// builds its member list, and hands that list to write, which replaces the entry in memory only on
// success.
DistributionList::DistributionList(Entry entry) : entry_(std::move(entry))
{
    entry_.kind = EntryKind::Group;
}

DistributionList::DistributionList() : new_(true)
{
    entry_.kind = EntryKind::Group;
}

// One flag covers all texts: a single difference makes UpdateWAB write the whole group.
bool DistributionList::setText(PropTag tag, std::string_view text)
{
    if (entry_.text(tag) == text)
        return false;
    entry_.setText(tag, std::string(text));
    changed_ = true;
    return true;
}

bool DistributionList::SetStatusName(std::string_view name)
{
    if (name.empty())
        return false;
    // "statusnew" becomes "statusnew *** do not change *** nicht aendern ***". The marker starts
    // with a blank, and GetStatusName cuts there.
    return SetComment(std::string(name) + std::string(kStatusCommentMarker));
}

std::string DistributionList::GetStatusName() const
{
    const std::string& comment = entry_.text(PropTag::PR_COMMENT);
    // Without a blank, find gives npos and the whole comment is the name.
    return comment.substr(0, comment.find(' '));
}

void DistributionList::ApplyRename(const RenameLookup& renames)
{
    if (!renames)
        return;
    const std::string caption = renames(GetStatusName());
    if (!caption.empty())
        SetDisplayName(caption);
}

bool DistributionList::AddLoadedMember(WABContact* contact, bool scheduleRemoval)
{
    if (!contact)
        return false;
    // A contact listed twice in the stored group is kept once, at its first position.
    if (places_.contains(contact))
        return true;
    loaded_.emplace_back(contact, std::string());
    places_.emplace(contact, Place::Current);
    // RemoveMember acts only on a Current member, so the place must be entered before this call.
    if (scheduleRemoval)
        RemoveMember(contact);
    return true;
}

void DistributionList::KeepForeignMember(std::string entryId)
{
    // The null contact marks a foreign id. It gets no entry in places_, so neither AddMember nor
    // RemoveMember can touch it.
    loaded_.emplace_back(nullptr, std::move(entryId));
}

bool DistributionList::RemoveMember(WABContact* contact)
{
    const auto it = places_.find(contact);
    if (it == places_.end() || it->second != Place::Current)
        return false;
    it->second = Place::ToRemove;
    return true;
}

bool DistributionList::AddMember(WABContact* contact)
{
    if (!contact)
        return false;
    // try_emplace enters only a contact the group does not know yet; a known one keeps its place
    // and is judged below.
    const auto [it, inserted] = places_.try_emplace(contact, Place::ToAdd);
    if (inserted) {
        added_.push_back(contact);
        return true;
    }
    if (it->second != Place::ToRemove)
        return false;
    // The contact stays in loaded_ and is not put into added_, so it keeps its old position. With
    // A and B read and both scheduled for removal, adding B and then C gives B, C.
    it->second = Place::ToAdd;
    return true;
}

std::vector<std::string> DistributionList::memberIdsAfterUpdate() const
{
    std::vector<std::string> ids;
    ids.reserve(loaded_.size() + added_.size());
    for (const auto& [contact, foreignId] : loaded_) {
        if (!contact)
            ids.push_back(foreignId);
        else if (places_.at(contact) != Place::ToRemove && !contact->GetEntryID().empty())
            ids.push_back(contact->GetEntryID());
    }
    // A contact without an entry id, such as one whose creation failed, cannot be named in the
    // list and is passed over.
    for (const WABContact* contact : added_) {
        if (!contact->GetEntryID().empty())
            ids.push_back(contact->GetEntryID());
    }
    return ids;
}

bool DistributionList::write(AddressBook& book, std::vector<std::string> members, const apptext::LogSink& log)
{
    std::string error;
    // The work is done on a copy, so after a refusal entry_ and changed_ are as they were.
    Entry written = entry_;
    written.members = std::move(members);
    if (new_) {
        if (!book.create(written, &error)) {
            apptext::writeLog(log, "DistributionList::CreateInWAB - CreateEntry failed: " + error, 1);
            return false;
        }
        new_ = false;
    } else if (!book.update(written, &error)) {
        apptext::writeLog(log, "DistributionList::UpdateWAB - SaveChanges failed: " + error, 1);
        return false;
    }
    entry_ = std::move(written);
    changed_ = false;
    return true;
}

bool DistributionList::UpdateWAB(AddressBook& book, const std::function<bool()>& stopRequested,
                                 const RenameLookup& renames, const apptext::LogSink& log)
{
    // The status name is only the fallback for a missing display name; the user's caption, applied
    // next, replaces either.
    if (entry_.text(PropTag::PR_DISPLAY_NAME).empty())
        SetDisplayName(GetStatusName());
    ApplyRename(renames);
    if (!new_ && deleted_) {
        std::string error;
        if (book.remove(entry_.entryId, &error))
            return true;
        apptext::writeLog(log, "DistributionList::DeleteInWAB - failed to delete entry: " + error, 1);
        return false;
    }
    // The function is called without a test for an empty one, so the caller must pass a callable.
    if (stopRequested())
        return false;

    // The members read, then the new ones, one at a time, so that a stop knows how far it got.
    std::vector<std::string> filled;
    // This list serves only a stop and still holds the members to be removed. With A and B read, A
    // to be removed, and C and D to be added, a stop before D writes A, B, C; a complete update
    // writes B, C, D.
    filled.reserve(loaded_.size() + added_.size());
    for (const auto& [contact, foreignId] : loaded_)
        filled.push_back(contact ? contact->GetEntryID() : foreignId);
    for (const WABContact* contact : added_) {
        if (stopRequested()) {
            apptext::writeLog(log, "DistributionList::UpdateWAB - stopped while adding members, " +
                                       std::to_string(filled.size()) + " members written",
                              4);
            write(book, std::move(filled), log);
            return false;
        }
        if (contact->GetEntryID().empty())
            apptext::writeLog(log, "DistributionList::UpdateWAB - failed to add contact to list", 1);
        else
            filled.push_back(contact->GetEntryID());
    }
    std::vector<std::string> members = memberIdsAfterUpdate();
    // The comparison includes the order. Members taken back keep their position, so a group whose
    // members are the same as before is not written.
    if (!new_ && !changed_ && members == entry_.members)
        return true;
    return write(book, std::move(members), log);
}

}  // namespace wabsync
