// The status groups the mirror keeps in memory during one run: the group's texts with change
// tracking, the new and delete marks, and its members as the mirror's contacts that stay, that
// are to be added and that are to be removed. Each contact's place is kept in a hash map, so
// every member operation takes constant time however large the group.
#pragma once

#include "base/text/log_sink.h"
#include "wabsync/engine/contact.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wabsync {

// The status column names, in the order the engine keeps its groups.
inline constexpr std::string_view kStatusNames[] = {"statusnew", "statusmailing", "statusmailingonce", "statusactive"};
// What the comment of a group made by the mirror carries after its status name.
inline constexpr std::string_view kStatusCommentMarker = " *** do not change *** nicht aendern ***";

class DistributionList {
public:
    // The caption the user gave a status name (the main program's field renames), or empty.
    using RenameLookup = std::function<std::string(std::string_view statusName)>;

    explicit DistributionList(Entry entry);  // read from the address book
    DistributionList();                      // new

    const Entry& entry() const { return entry_; }
    const std::string& GetEntryID() const { return entry_.entryId; }
    bool isNew() const { return new_; }

    bool SetComment(std::string_view text) { return setText(PropTag::PR_COMMENT, text); }
    bool SetDisplayName(std::string_view text) { return setText(PropTag::PR_DISPLAY_NAME, text); }
    bool SetAddrType(std::string_view text) { return setText(PropTag::PR_ADDRTYPE, text); }
    bool SetKeyword(std::string_view text) { return setText(PropTag::PR_KEYWORD, text); }
    // The comment becomes the name and the marker; false for no name.
    bool SetStatusName(std::string_view name);
    // The comment up to its first blank.
    std::string GetStatusName() const;
    bool IsStatusGroup() const { return isStatusComment(entry_.text(PropTag::PR_COMMENT)); }
    // The user's caption for the status name, when there is one, becomes the display name.
    void ApplyRename(const RenameLookup& renames);

    void SetDelete(bool flag) { deleted_ = flag; }
    bool IsDeleted() const { return deleted_; }

    // A member read from the address book; with `scheduleRemoval` it is at once to be removed
    // (the engine takes it back with AddMember when its row still has the status flag).
    bool AddLoadedMember(WABContact* contact, bool scheduleRemoval);
    // A member id read from the address book that is no contact of the mirror: kept as it is.
    void KeepForeignMember(std::string entryId);
    bool AddMember(WABContact* contact);
    bool RemoveMember(WABContact* contact);

    // The member ids the group holds after a complete update, in order: the members read that
    // stay (foreign ones always), then the new ones.
    std::vector<std::string> memberIdsAfterUpdate() const;

    // Creates, deletes or updates the group: its texts and its member list, written at once.
    // A stop request while members are added writes the members read and the new ones added
    // so far (never more than were filled, none removed yet) and gives false.
    // `stopRequested` is asked before every step and every member added.
    bool UpdateWAB(AddressBook& book, const std::function<bool()>& stopRequested, const RenameLookup& renames,
                   const apptext::LogSink& log);

private:
    enum class Place { Current, ToAdd, ToRemove };
    bool setText(PropTag tag, std::string_view text);
    bool write(AddressBook& book, std::vector<std::string> members, const apptext::LogSink& log);

    Entry entry_;
    bool new_ = false;
    bool deleted_ = false;
    bool changed_ = false;
    // The members as read, in order: a contact of the mirror, or (null) a foreign id.
    std::vector<std::pair<WABContact*, std::string>> loaded_;
    std::vector<WABContact*> added_;  // members that were not read, in the order added
    std::unordered_map<WABContact*, Place> places_;
};

}  // namespace wabsync
