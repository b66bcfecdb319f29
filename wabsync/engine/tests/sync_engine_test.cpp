// Tests of the mirror's engine: the entries' change tracking and member lists, the owner
// condition of the read rights, and whole runs over a small office database and a folder.
#include "platform/data/wquery.h"
#include "wabsync/engine/sync_runner.h"
#include "wabsync/engine/sync_settings.h"
#include "wabsync/protocol/message_keys.h"
#include "wabsync/vcard/vcard_folder.h"

#include "wabsync/engine/tests/wab_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>

namespace {

using namespace wabsync;

// ---- entries ----------------------------------------------------------------------------

TEST(Contact, DisplayNameJoinsTheNonEmptyNames)
{
    struct Case {
        const char* company;
        const char* surname;
        const char* given;
        const char* display;
    };
    // An empty part brings no separator with it: without a company the name begins at the surname,
    // and three empty parts give an empty name rather than a row of commas.
    for (const Case& c : {Case{"ACME", "Miller", "Anna", "ACME, Miller, Anna"}, Case{"", "Miller", "Anna", "Miller, Anna"},
                          Case{"ACME", "", "", "ACME"}, Case{"", "", "", ""}}) {
        WABContact contact;
        contact.SetText(PropTag::PR_COMPANY_NAME, c.company);
        contact.SetText(PropTag::PR_SURNAME, c.surname);
        contact.SetText(PropTag::PR_GIVEN_NAME, c.given);
        EXPECT_EQ(contact.composedDisplayName(), c.display);
    }
}

TEST(Contact, SettersRecordOnlyRealChanges)
{
    // The contact is built from an entry as read from the book, so every later setter is measured
    // against these stored values and the list of changes starts empty.
    Entry read;
    read.entryId = "x";
    read.setText(PropTag::PR_KEYWORD, "P42");
    read.setText(PropTag::PR_GIVEN_NAME, "Anna");
    read.setText(PropTag::PR_LOCALITY, "Köln");
    WABContact contact(read);
    EXPECT_EQ(contact.GetPersonId(), 42u);
    EXPECT_FALSE(contact.SetText(PropTag::PR_GIVEN_NAME, "Anna"));
    EXPECT_TRUE(contact.changedProperties().empty());
    EXPECT_TRUE(contact.SetText(PropTag::PR_GIVEN_NAME, "anna"));  // a change of case counts
    // The display name is composed from the names, so changing the given name marks it as well.
    // The comparison is of the whole vector, so the order counts too: the property set first, then
    // the derived one.
    EXPECT_EQ(contact.changedProperties(), (std::vector{PropTag::PR_GIVEN_NAME, PropTag::PR_DISPLAY_NAME}));
    EXPECT_TRUE(contact.SetText(PropTag::PR_LOCALITY, ""));  // an empty value over a stored one
    EXPECT_EQ(contact.entry().text(PropTag::PR_LOCALITY), "");
}

TEST(Contact, KeywordsAndDeleteMark)
{
    // The id is the run of digits after a capital P and ends at the first other character, so
    // "P7x" gives 7. A lower-case p, another letter or no digits give 0, which stands for an entry
    // the mirror did not make.
    for (const auto& [keyword, id] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"P42", 42}, {"P", 0}, {"X42", 0}, {"p42", 0}, {"P7x", 7}, {"", 0}}) {
        Entry read;
        read.setText(PropTag::PR_KEYWORD, keyword);
        WABContact contact(read);
        EXPECT_EQ(contact.GetPersonId(), id) << keyword;
        contact.SetDelete(true);
        EXPECT_EQ(contact.IsDeleted(), id != 0) << "a foreign entry never carries the delete mark";
    }
}

TEST(Contact, BirthdatesValidInvalidAndEmpty)
{
    std::vector<std::string> warnings;
    // Keeps the level 2 lines alone, so that the check on warnings below is not disturbed by lines
    // of another level.
    const apptext::LogSink log = [&](std::string_view text, int level) {
        if (level == 2)
            warnings.emplace_back(text);
    };
    struct Case {
        const char* stored;
        const char* given;
        bool changes;
        const char* after;
        bool warns;
    };
    // The stored value, the value given, whether the setter reports a change, the value afterwards
    // and whether it warns. A time after the date is cut off. An invalid date counts as no date:
    // over an empty field it only warns, while over "1970-03-15" it also clears the field and so
    // reports a change. Year 0001 is accepted, year 0000 is not.
    const Case cases[] = {
        {"", "1970-03-15", true, "1970-03-15", false},
        {"", "1970-03-15 00:00:00.000", true, "1970-03-15", false},
        {"1970-03-15", "1970-03-15", false, "1970-03-15", false},
        {"1970-03-15", "", true, "", false},
        {"", "", false, "", false},
        {"", "1970-02-30", false, "", true},
        {"", "0001-01-01", true, "0001-01-01", false},  // a birthday whose year is not known
        {"", "0000-01-01", false, "", true},
        {"1970-03-15", "2023-13-01", true, "", true},
        {"", "kein Datum", false, "", true},
    };
    for (const Case& c : cases) {
        // The sink appends to one vector shared by all the cases, so an earlier warning would
        // otherwise count for the next case.
        warnings.clear();
        Entry read;
        read.setText(PropTag::PR_KEYWORD, "P1");
        read.setText(PropTag::PR_BIRTHDAY, c.stored);
        WABContact contact(read);
        EXPECT_EQ(contact.SetBirthday(c.given, log), c.changes) << c.given;
        EXPECT_EQ(contact.entry().text(PropTag::PR_BIRTHDAY), c.after) << c.given;
        EXPECT_EQ(!warnings.empty(), c.warns) << c.given;
    }
}

TEST(OwnerCondition, RightsMakeTheCondition)
{
    struct Case {
        ReadRights rights;
        std::vector<std::uint32_t> groups;
        std::optional<std::string> condition;
    };
    // The rights stand in the order all, groups, own. An empty string and nullopt are opposites:
    // the first means no restriction, the second that nothing can be read. A group right without
    // groups gives nullopt instead of an empty pair of brackets. User 5 with groups 2 and 7 and
    // both rights gets three terms joined by "or", bracketed so that the leading "and" applies to
    // them all.
    const Case cases[] = {
        {{true, true, true}, {2}, ""},
        {{false, true, true}, {2, 7}, " and (userid = 5 or groupid = 2 or groupid = 7) "},
        {{false, true, false}, {2, 7}, " and (groupid = 2 or groupid = 7) "},
        {{false, false, true}, {2, 7}, " and (userid = 5) "},
        {{false, true, false}, {}, std::nullopt},
        {{false, false, false}, {2}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ownerCondition(c.rights, 5, c.groups), c.condition);
    // Even without a condition the statement ends in a where clause, which is why the conditions
    // above can begin with "and".
    EXPECT_TRUE(addressStatement("").ends_with("where (address.addressid = person.addressid)"));
}

// ---- groups -----------------------------------------------------------------------------

// An address book in memory that counts its writes.
class MemoryBook final : public AddressBook {
public:
    bool load(std::string*) override { return true; }
    // Hands out pointers into the map. They survive inserts, as std::map does not move its nodes,
    // but not the removal of the entry they point to.
    std::vector<const Entry*> entries() const override
    {
        std::vector<const Entry*> out;
        for (const auto& [id, e] : stored)
            out.push_back(&e);
        return out;
    }
    const std::vector<std::string>& problems() const override { return none_; }
    const Entry* findByEntryId(std::string_view id) const override
    {
        const auto it = stored.find(std::string(id));
        return it == stored.end() ? nullptr : &it->second;
    }
    const Entry* findByPersonId(std::uint32_t) const override { return nullptr; }
    // The new id is put into the caller's entry before the copy is stored, so the caller can refer
    // to the entry afterwards, for example as a group member.
    bool create(Entry& entry, std::string*) override
    {
        entry.entryId = "new" + std::to_string(++next_);
        stored[entry.entryId] = entry;
        ++writes;
        return true;
    }
    // Stores an entry under its id even when the book does not hold that id yet, so a test may
    // leave the book empty and still see the write in the counter.
    bool update(const Entry& entry, std::string*) override
    {
        stored[entry.entryId] = entry;
        ++writes;
        return true;
    }
    // Counts the attempt, found or not; the result alone tells whether an entry was there.
    bool remove(std::string_view id, std::string*) override
    {
        ++writes;
        return stored.erase(std::string(id)) == 1;
    }
    std::vector<std::string> members(std::string_view id) const override
    {
        const Entry* e = findByEntryId(id);
        return e ? e->members : std::vector<std::string>{};
    }
    // Refuses and counts nothing: the group tests expect a changed group to reach the book as one
    // whole entry with its member list, not through this call.
    bool setMembers(std::string_view, std::vector<std::string>, std::string*) override { return false; }

    std::map<std::string, Entry> stored;
    int writes = 0;

private:
    std::vector<std::string> none_;
    int next_ = 0;
};

// Gives the contact both identities it needs here: the entry id, by which a group lists its
// members, and the P keyword, which makes it an entry of the mirror.
WABContact contactWithId(const std::string& id, std::uint32_t person)
{
    Entry e;
    e.entryId = id;
    e.setText(PropTag::PR_KEYWORD, "P" + std::to_string(person));
    return WABContact(e);
}

TEST(DistributionList, MembersStayLeaveJoinAndForeignOnesAreKept)
{
    MemoryBook book;
    Entry read;
    read.entryId = "g";
    read.kind = EntryKind::Group;
    read.setText(PropTag::PR_COMMENT, "StatusNew x");
    read.setText(PropTag::PR_DISPLAY_NAME, "Neu");
    // The foreign member stands between the two others, so the checks below also show that it
    // keeps its place in the list.
    read.members = {"a", "foreign", "b"};
    book.stored["g"] = read;
    WABContact a = contactWithId("a", 1), b = contactWithId("b", 2), c = contactWithId("c", 3);
    DistributionList group(read);
    EXPECT_TRUE(group.IsStatusGroup());
    // The status name is the comment's first word in its stored spelling. The mixed case does not
    // keep the group from being recognised as a status group.
    EXPECT_EQ(group.GetStatusName(), "StatusNew");
    // A member loaded with true is scheduled for removal until AddMember confirms it; a foreign
    // one is carried along without that mark. The calls follow the order of the stored list, which
    // the updated list keeps.
    group.AddLoadedMember(&a, true);
    group.KeepForeignMember("foreign");
    group.AddLoadedMember(&b, true);
    EXPECT_TRUE(group.AddMember(&a));   // keeps its flag
    EXPECT_TRUE(group.AddMember(&c));   // gains it
    EXPECT_FALSE(group.AddMember(&c));  // once only
    // b lost its flag and stays scheduled for removal.
    EXPECT_EQ(group.memberIdsAfterUpdate(), (std::vector<std::string>{"a", "foreign", "c"}));
    EXPECT_TRUE(group.UpdateWAB(book, [] { return false; }, {}, {}));
    EXPECT_EQ(book.stored["g"].members, (std::vector<std::string>{"a", "foreign", "c"}));
    // One member leaves and one joins, yet the group is written once, as a whole.
    EXPECT_EQ(book.writes, 1);
}

TEST(DistributionList, UnchangedGroupIsNotWritten)
{
    MemoryBook book;
    Entry read;
    read.entryId = "g";
    read.kind = EntryKind::Group;
    read.setText(PropTag::PR_COMMENT, "statusactive *** do not change *** nicht aendern ***");
    read.setText(PropTag::PR_DISPLAY_NAME, "Aktueller Vorgang");
    read.members = {"a"};
    WABContact a = contactWithId("a", 1);
    DistributionList group(read);
    group.AddLoadedMember(&a, true);
    // Confirms the only loaded member, so the list after the update is {"a"} again, equal to the
    // one read, and there is nothing to write.
    group.AddMember(&a);
    EXPECT_TRUE(group.UpdateWAB(book, [] { return false; }, {}, {}));
    EXPECT_EQ(book.writes, 0);
}

TEST(DistributionList, StopWhileAddingWritesNoMoreMembersThanFilled)
{
    for (int allowed = 0; allowed <= 3; ++allowed) {
        MemoryBook book;
        Entry read;
        read.entryId = "g";
        read.kind = EntryKind::Group;
        read.setText(PropTag::PR_COMMENT, "statusnew *** do not change *** nicht aendern ***");
        read.setText(PropTag::PR_DISPLAY_NAME, "Neu");
        read.members = {"old", "gone"};
        book.stored["g"] = read;
        WABContact old = contactWithId("old", 1), gone = contactWithId("gone", 2);
        std::vector<WABContact> fresh;
        // Filled completely before the group is given any address, because a growing vector moves
        // its elements and would leave earlier pointers stale.
        for (int i = 0; i < 3; ++i)
            fresh.push_back(contactWithId("n" + std::to_string(i), 10 + i));
        DistributionList group(read);
        group.AddLoadedMember(&old, true);
        group.AddLoadedMember(&gone, true);
        group.AddMember(&old);
        for (WABContact& f : fresh)
            group.AddMember(&f);
        // The first check is before the members; then one check before each member added.
        int checks = 0;
        // Gives true from check number allowed + 2 on. With allowed = 1 the first check passes,
        // the second lets n0 in and the third stops before n1. With allowed = 3 the four checks
        // needed for three new members all pass and the update completes.
        const bool done = group.UpdateWAB(book, [&] { return checks++ > allowed; }, {}, {});
        const std::vector<std::string>& written = book.stored["g"].members;
        if (allowed == 3) {
            EXPECT_TRUE(done);
            // Only a completed update drops "gone"; the new members follow the kept one in the
            // order they were added.
            EXPECT_EQ(written, (std::vector<std::string>{"old", "n0", "n1", "n2"}));
        } else {
            EXPECT_FALSE(done);
            // Every member read stays (nothing removed yet), and only the members filled so far.
            std::vector<std::string> expected{"old", "gone"};
            for (int i = 0; i < allowed; ++i)
                expected.push_back("n" + std::to_string(i));
            EXPECT_EQ(written, expected) << allowed;
        }
    }
}

TEST(DistributionList, RenameReplacesTheDisplayName)
{
    DistributionList group;
    group.SetStatusName("statusnew");
    EXPECT_EQ(group.entry().text(PropTag::PR_COMMENT), "statusnew *** do not change *** nicht aendern ***");
    group.SetDisplayName("Neue Adresse");
    // An empty caption from the lookup means that there is no rename, so the name set before
    // stays.
    group.ApplyRename([](std::string_view) { return std::string(); });
    EXPECT_EQ(group.entry().text(PropTag::PR_DISPLAY_NAME), "Neue Adresse");
    // The lookup is asked with the status name, not with the display name, so a group can still be
    // matched after its caption has changed.
    group.ApplyRename([](std::string_view name) { return name == "statusnew" ? "Interessenten" : ""; });
    EXPECT_EQ(group.entry().text(PropTag::PR_DISPLAY_NAME), "Interessenten");
}

// ---- whole runs ---------------------------------------------------------------------------

class EngineRun : public wabtest::WabFixture {
protected:
    // The services hold pointers into the fixture, so an engine made from them must not outlive
    // the test. No rename lookup is set here; a test that needs one adds it to its copy.
    SyncWAB::Services services()
    {
        SyncWAB::Services s;
        s.book = &book_;
        s.openDatabase = [this]() -> std::unique_ptr<WTransaction> {
            auto c = std::make_unique<WTransaction>();
            c->SetDatabaseFile(databaseFile_);
            c->SetAccessMode(WTransaction::AccessMode::ReadOnly);
            if (!c->Connect())
                return nullptr;
            return c;
        };
        // Each line is kept with its level in front, so a search for "2 Contact::" checks the
        // level together with the text.
        s.log = [this](std::string_view text, int level) { lines_.push_back(std::to_string(level) + " " + std::string(text)); };
        s.setSyncTime = [this](const std::string& user) {
            syncTimes_.push_back(user);
            return true;
        };
        return s;
    }
    // One run on this thread; the engine's status and key afterwards.
    std::pair<std::int32_t, std::string> runFor(const std::string& user)
    {
        // A new engine for each call: what one run leaves for the next is in the folder and the
        // fixture's book, not in the engine's own lists.
        SyncWAB engine(services());
        const std::atomic<bool> stop{false};
        engine.Run(user, stop);
        return {engine.GetSyncStatus(), engine.GetSyncMessageKey()};
    }
    std::set<std::uint32_t> mirroredPersons()
    {
        // Reads the folder through a book of its own, so the result is what was written to disk
        // and not what book_ holds in memory.
        VCardFolder reread(folder_);
        std::string error;
        EXPECT_TRUE(reread.load(&error)) << error;
        std::set<std::uint32_t> ids;
        for (const Entry* e : reread.entries()) {
            if (e->kind == EntryKind::MailUser)
                ids.insert(personIdOfKeyword(e->text(PropTag::PR_KEYWORD)));
        }
        return ids;
    }
    bool logged(std::string_view part) const
    {
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Can be built from folder_ here because the members of a base class are initialised before
    // those of the derived class.
    VCardFolder book_{folder_};
    std::vector<std::string> lines_;
    std::vector<std::string> syncTimes_;
};

TEST_F(EngineRun, RightsDecideWhatIsMirrored)
{
    // Four readable addresses with two persons each make the 8 that anna gets; the 3 hidden
    // persons bring bernd, who reads all, to 11.
    addOffice(4, 2, 3);  // anna reads persons 1000-1007; 1008-1010 are hidden
    struct Case {
        std::string user;
        std::int32_t status;
        std::string_view key;
        std::size_t persons;
    };
    // carl's run completes with an empty mirror, while dora's ends in error: having a right that
    // matches nothing is not the same as having none. "an_a" and "%" would find a user if the name
    // were compared as a LIKE pattern. The empty name has a key of its own.
    const Case cases[] = {
        {"anna", 11, lm::kWriteWabOk, 8},
        {"ANNA", 11, lm::kWriteWabOk, 8},           // names compare without case
        {"bernd", 11, lm::kWriteWabOk, 11},         // all read
        {"carl", 11, lm::kWriteWabOk, 0},           // group read without groups: nothing, no SQL error
        {"dora", 12, lm::kNoAccess, 0},             // no read right
        {"an_a", 12, lm::kNoAccess, 0},             // "_" matches only itself
        {"%", 12, lm::kNoAccess, 0},
        {"", 12, lm::kNotInit, 0},
    };
    for (const Case& c : cases) {
        // Removed before each case, so the persons counted are those of this run and not left over
        // from the one before.
        std::filesystem::remove_all(folder_);
        const auto [status, key] = runFor(c.user);
        EXPECT_EQ(status, c.status) << c.user;
        EXPECT_EQ(key, c.key) << c.user;
        const std::set<std::uint32_t> persons = c.status == 11 ? mirroredPersons() : std::set<std::uint32_t>{};
        EXPECT_EQ(persons.size(), c.persons) << c.user;
    }
    // Only completed runs store their time, and they pass the user name on as it was typed: "ANNA"
    // stays in capitals.
    EXPECT_EQ(syncTimes_, (std::vector<std::string>{"anna", "ANNA", "bernd", "carl"}));
    EXPECT_FALSE(logged("SQL")) << "no statement failed";
}

TEST_F(EngineRun, SecondRunWritesOnlyWhatChanged)
{
    addOffice(6, 2, 0);
    ASSERT_EQ(runFor("anna").first, 11);
    const std::set<std::uint32_t> first = mirroredPersons();
    EXPECT_EQ(first.size(), 12u);

    // A counting book over the same folder.
    class Counting final : public AddressBook {
    public:
        // Passes every call on to a real folder book and counts the four that write, so the runs
        // below work on the files the first run made.
        explicit Counting(std::string folder) : inner(std::move(folder)) {}
        bool load(std::string* e) override { return inner.load(e); }
        std::vector<const Entry*> entries() const override { return inner.entries(); }
        const std::vector<std::string>& problems() const override { return inner.problems(); }
        const Entry* findByEntryId(std::string_view id) const override { return inner.findByEntryId(id); }
        const Entry* findByPersonId(std::uint32_t id) const override { return inner.findByPersonId(id); }
        bool create(Entry& e, std::string* err) override { ++writes; return inner.create(e, err); }
        bool update(const Entry& e, std::string* err) override { ++writes; return inner.update(e, err); }
        bool remove(std::string_view id, std::string* err) override { ++writes; return inner.remove(id, err); }
        std::vector<std::string> members(std::string_view id) const override { return inner.members(id); }
        bool setMembers(std::string_view id, std::vector<std::string> m, std::string* err) override
        {
            ++writes;
            return inner.setMembers(id, std::move(m), err);
        }
        // Notes the announced size before passing it on, to be compared with the number of entries
        // the book really holds.
        void expectEntries(std::size_t n) override
        {
            expected = n;
            inner.expectEntries(n);
        }
        VCardFolder inner;
        int writes = 0;
        std::size_t expected = 0;
    };
    Counting counting(folder_);
    SyncWAB::Services s = services();
    s.book = &counting;
    {
        SyncWAB engine(s);
        const std::atomic<bool> stop{false};
        engine.Run("anna", stop);
        EXPECT_EQ(engine.GetSyncStatus(), 11);
        EXPECT_EQ(counting.writes, 0) << "nothing changed, nothing written";
        EXPECT_EQ(counting.expected, counting.inner.entries().size()) << "the book is told how many entries it will hold";
    }
    run("UPDATE PERSON SET FIRSTNAME = 'Anna' WHERE PERSONID = 1003");
    {
        SyncWAB engine(s);
        const std::atomic<bool> stop{false};
        engine.Run("anna", stop);
        // The counter still stood at 0, so this 1 belongs to the changed person alone. The groups
        // list their members by entry id, which a new first name does not alter.
        EXPECT_EQ(counting.writes, 1);
    }
    // Address 1 loses its readability: its two persons leave the book; address 2 loses the
    // new flag: its persons leave that group.
    run("UPDATE ADDRESS SET USERID = 9, GROUPID = 3 WHERE ADDRESSID = 1; UPDATE ADDRESS SET STATUSNEW = 0 WHERE ADDRESSID = 2");
    // Starts from 0 again, as the counter adds up over all the runs that share this book.
    counting.writes = 0;
    {
        SyncWAB engine(s);
        const std::atomic<bool> stop{false};
        engine.Run("anna", stop);
        EXPECT_EQ(engine.GetSyncStatus(), 11);
    }
    // Address 1 carries no status flag, so removing its persons 1000 and 1001 alters no group.
    // Address 2 carried only the new flag, so one group is written, once for both of its persons.
    // That makes 2 + 1 = 3.
    EXPECT_EQ(counting.writes, 3) << "two deletes and one group";
    const std::set<std::uint32_t> after = mirroredPersons();
    EXPECT_FALSE(after.contains(1000));
    EXPECT_FALSE(after.contains(1001));
    EXPECT_EQ(after.size(), 10u);
}

TEST_F(EngineRun, StatusGroupsHoldTheFlaggedPersons)
{
    addOffice(10, 1, 0);  // address a has person 999 + a
    ASSERT_EQ(runFor("anna").first, 11);
    VCardFolder reread(folder_);
    ASSERT_TRUE(reread.load(nullptr));
    // The ids of the persons are collected in a pass of their own, because a group may come before
    // its members in the list of entries.
    std::map<std::string, std::uint32_t> personOfId;
    for (const Entry* e : reread.entries()) {
        if (e->kind == EntryKind::MailUser)
            personOfId[e->entryId] = personIdOfKeyword(e->text(PropTag::PR_KEYWORD));
    }
    std::map<std::string, std::set<std::uint32_t>> groups;
    for (const Entry* e : reread.entries()) {
        if (e->kind != EntryKind::Group)
            continue;
        const std::string comment = e->text(PropTag::PR_COMMENT);
        std::set<std::uint32_t>& members = groups[comment.substr(0, comment.find(' '))];
        // at() throws for a member that is no mirrored person, so a stray id fails the test
        // instead of being passed over.
        for (const std::string& m : e->members)
            members.insert(personOfId.at(m));
    }
    // Works out the expected persons from the numbering: every = 3 picks the addresses 3, 6 and 9,
    // which are the persons 1002, 1005 and 1008; every = 7 leaves only address 7, person 1006.
    const auto flagged = [](int every) {
        std::set<std::uint32_t> out;
        for (int a = 1; a <= 10; ++a)
            if (a % every == 0)
                out.insert(static_cast<std::uint32_t>(999 + a));
        return out;
    };
    // Checked before the lookups below, since operator[] would add a missing group as an empty
    // one.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups["statusnew"], flagged(2));
    EXPECT_EQ(groups["statusmailing"], flagged(3));
    EXPECT_EQ(groups["statusmailingonce"], flagged(5));
    EXPECT_EQ(groups["statusactive"], flagged(7));
}

TEST_F(EngineRun, InvalidBirthdateIsLeftOutWithAWarning)
{
    addOffice(1, 1, 0);
    run("UPDATE PERSON SET BIRTHDATE = '1970-02-30' WHERE PERSONID = 1000");
    // The run still completes: a bad date costs the person this one field, not the entry and not
    // the run.
    ASSERT_EQ(runFor("anna").first, 11);
    VCardFolder reread(folder_);
    ASSERT_TRUE(reread.load(nullptr));
    const Entry* person = reread.findByPersonId(1000);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->text(PropTag::PR_BIRTHDAY), "");
    EXPECT_TRUE(logged("2 Contact::SetBirthday - invalid birthdate \"1970-02-30\""));
}

TEST_F(EngineRun, DeleteAllRemovesOnlyTheMirrorsEntries)
{
    addOffice(3, 1, 0);
    ASSERT_EQ(runFor("anna").first, 11);
    // A card without the keyword that marks the mirror's entries, so the deletion has to leave it
    // alone.
    const std::string foreign = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:foreign-1\r\nFN:Fremd\r\nEND:VCARD\r\n";
    { std::ofstream(folder_ + "/foreign-1.vcf", std::ios::binary) << foreign; }
    // Written in small letters, as the special name is recognised without regard to case.
    const auto [status, key] = runFor("deleteall");
    EXPECT_EQ(status, 11);
    EXPECT_EQ(key, lm::kDeleteWabOk);  // its end reads as the deletion, not as a mirror run
    std::vector<std::string> left;
    // Lists the files themselves rather than the entries of a book, so any leftover file of a
    // person or a group would show up.
    for (const auto& f : std::filesystem::directory_iterator(folder_))
        left.push_back(f.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"foreign-1.vcf"});
}

TEST_F(EngineRun, FailuresEndWithTheErrorStatusAndKey)
{
    addOffice(1, 1, 0);
    {
        // The folder is a file: the book cannot be read.
        std::ofstream(folder_) << "x";
        EXPECT_EQ(runFor("anna"), (std::pair<std::int32_t, std::string>{12, std::string(lm::kWabFailAccess)}));
        // Clears the way for the cases below, which need the path free for a folder.
        std::filesystem::remove(folder_);
    }
    {
        SyncWAB::Services s = services();
        // A connection that cannot be opened ends with the same key as a user without rights,
        // while the exception thrown in the next case gives the key for a database error.
        s.openDatabase = [] { return std::unique_ptr<WTransaction>(); };
        SyncWAB engine(s);
        const std::atomic<bool> stop{false};
        engine.Run("anna", stop);
        EXPECT_EQ(engine.GetSyncStatus(), 12);
        EXPECT_EQ(engine.GetSyncMessageKey(), lm::kNoAccess);
    }
    {
        SyncWAB::Services s = services();
        s.openDatabase = []() -> std::unique_ptr<WTransaction> { throw std::runtime_error("connection lost"); };
        SyncWAB engine(s);
        const std::atomic<bool> stop{false};
        engine.Run("anna", stop);
        EXPECT_EQ(engine.GetSyncStatus(), 12);
        EXPECT_EQ(engine.GetSyncMessageKey(), lm::kDatabaseError);
        // Run catches the exception itself and logs its text at level 1; nothing reaches the
        // caller.
        EXPECT_TRUE(logged("1 SyncThread - exception: connection lost"));
    }
}

TEST_F(EngineRun, RunnerStartsOneRunAndStopsIt)
{
    addOffice(2, 1, 0);
    // A book whose load waits until the test lets it go.
    class Gate final : public AddressBook {
    public:
        explicit Gate(std::string folder) : inner(std::move(folder)) {}
        bool load(std::string* e) override
        {
            // The promises can each be used only once, so the second run of this test has to pass
            // straight through to the folder.
            if (!gated) {  // only the first load waits
                gated = true;
                entered.set_value();
                release.get_future().wait();
            }
            return inner.load(e);
        }
        std::vector<const Entry*> entries() const override { return inner.entries(); }
        const std::vector<std::string>& problems() const override { return inner.problems(); }
        const Entry* findByEntryId(std::string_view id) const override { return inner.findByEntryId(id); }
        const Entry* findByPersonId(std::uint32_t id) const override { return inner.findByPersonId(id); }
        bool create(Entry& e, std::string* err) override { return inner.create(e, err); }
        bool update(const Entry& e, std::string* err) override { return inner.update(e, err); }
        bool remove(std::string_view id, std::string* err) override { return inner.remove(id, err); }
        std::vector<std::string> members(std::string_view id) const override { return inner.members(id); }
        bool setMembers(std::string_view id, std::vector<std::string> m, std::string* err) override
        {
            return inner.setMembers(id, std::move(m), err);
        }
        VCardFolder inner;
        // The worker sets entered when it arrives in load; the test sets release to let it go on.
        std::promise<void> entered;
        std::promise<void> release;
        bool gated = false;
    };
    Gate gate(folder_);
    SyncWAB::Services s = services();
    s.book = &gate;
    SyncWAB engine(s);
    // Declared after the engine and the gate, so it is destroyed first and its destructor ends the
    // run while both still exist.
    SyncRunner runner(engine, {});
    runner.StartSync("anna");
    // Returns only once the worker is inside load. From here to the release the run cannot end,
    // which makes the check on isRunning certain.
    gate.entered.get_future().wait();
    EXPECT_TRUE(runner.isRunning());
    runner.StartSync("bernd");  // a run is held: nothing happens
    // Done from another thread because StopSync blocks this one until the run has ended, and the
    // run cannot end while the gate is closed.
    std::thread releaser([&] { gate.release.set_value(); });
    runner.StopSync();
    releaser.join();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(engine.GetSyncStatus(), 12);
    EXPECT_EQ(engine.GetSyncMessageKey(), lm::kSyncAborted);
    EXPECT_TRUE(mirroredPersons().empty()) << "a stop before writing leaves the book unchanged";

    // Uses the same runner and engine again: StartSync joins the ended thread if need be and
    // clears the stop flag, so the earlier abort does not carry over.
    runner.StartSync("anna");
    // Bounded, so a run that hangs fails the test instead of blocking it.
    ASSERT_TRUE(runner.waitForEnd(std::chrono::minutes(2)));
    EXPECT_EQ(engine.GetSyncStatus(), 11);
    EXPECT_EQ(mirroredPersons().size(), 2u);
}

// Whoever sees a run completed (the control, from the status the program publishes) finds the
// run's time stored: the time is written while the run is not yet told complete.
TEST_F(EngineRun, TheRunsTimeIsStoredBeforeTheRunIsToldComplete)
{
    SyncWAB::Services s = services();
    // The callback has to exist before the engine that is given it, so it reaches the engine
    // through this pointer, which is set before Run can call it.
    const SyncWAB* running = nullptr;
    std::vector<std::int32_t> statusWhenStored;
    s.setSyncTime = [&](const std::string&) {
        statusWhenStored.push_back(running->GetSyncStatus());
        return true;
    };
    SyncWAB engine(s);
    running = &engine;
    const std::atomic<bool> stop{false};
    engine.Run("anna", stop);
    EXPECT_EQ(engine.GetSyncStatus(), 11);
    ASSERT_EQ(statusWhenStored.size(), 1u);
    EXPECT_NE(statusWhenStored.front(), 11) << "the run was told complete before its time was stored";
}

TEST_F(EngineRun, LastUploadKeyFollowsTheMainWindowsRule)
{
    // Resolves the key anew at each call, so the same user can give another path after the setting
    // below has changed.
    const auto key = [](std::string_view user) { return runSettingsKey(win::Hive::LocalMachine, kProductKey, user).path(); };
    EXPECT_EQ(key("anna"), kProductKey);
    win::regSetValue(win::Hive::LocalMachine, kProductKey, "UseGlobalSettings", win::RegValue::ofText("0"));
    // With the setting at "0" a named user gets a key below the product key. Without the setting,
    // or with "1", all users share the product key, and so do the empty name and "DeleteAll" in
    // either case.
    EXPECT_EQ(key("anna"), std::string(kProductKey) + "\\Users\\anna");
    EXPECT_EQ(key(""), kProductKey);
    EXPECT_EQ(key("DeleteAll"), kProductKey) << "a delete-all run names no user";
    win::regSetValue(win::Hive::LocalMachine, kProductKey, "UseGlobalSettings", win::RegValue::ofText("1"));
    EXPECT_EQ(key("anna"), kProductKey);
}

}  // namespace

namespace {

TEST(MessageKeys, EveryKeyHasItsTextInBothLanguages)
{
    WTransaction messages;
    messages.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
    messages.SetAccessMode(WTransaction::AccessMode::ReadOnly);
    ASSERT_TRUE(messages.Connect());
    for (const std::string_view key : wabsync::lm::kAll) {
        WQuery text(&messages);
        text.SetSQL("SELECT deutsch, englisch FROM QK_message WHERE tagname = ?");
        text.SetParameter(1, WDataValue(std::string(key)));
        ASSERT_TRUE(text.Open());
        ASSERT_FALSE(text.IsEOF()) << key;
        // The columns count from 1 in the order of the select: 1 is the German text, 2 the English
        // one. A key without a row has already ended the test at the check before.
        EXPECT_FALSE(text.GetString(1).empty()) << key;
        EXPECT_FALSE(text.GetString(2).empty()) << key;
    }
}

}  // namespace

namespace {

// Adds nothing to EngineRun; it only gives the test below a suite name of its own.
class RenamedRun : public EngineRun {};

TEST_F(RenamedRun, StatusGroupTakesTheCaptionOfTheRenamesKey)
{
    addOffice(2, 1, 0);
    const win::RegistryKey renames(win::Hive::CurrentUser,
                                   "Software\\VB and VBA Program Settings\\rur\\rur.rorov\\Renames");
    ASSERT_EQ(renames.setText("statusnew", "Interessenten"), win::RegStatus::Ok);
    ASSERT_EQ(renames.setText("statusactive", std::string(600, 'x')), win::RegStatus::Ok);  // too long: ignored
    // Stored as "statusnew" and asked for as "StatusNew": value names in the registry compare
    // without case.
    EXPECT_EQ(renamedStatusCaption("StatusNew"), "Interessenten");
    EXPECT_EQ(renamedStatusCaption("statusactive"), "");
    EXPECT_EQ(renamedStatusCaption("statusmailing"), "");

    SyncWAB::Services s = services();
    s.renames = renamedStatusCaption;
    SyncWAB engine(s);
    const std::atomic<bool> stop{false};
    engine.Run("anna", stop);
    ASSERT_EQ(engine.GetSyncStatus(), 11);
    VCardFolder reread(folder_);
    ASSERT_TRUE(reread.load(nullptr));
    std::map<std::string, std::string> names;
    for (const Entry* e : reread.entries()) {
        if (e->kind == EntryKind::Group)
            names[e->text(PropTag::PR_COMMENT).substr(0, e->text(PropTag::PR_COMMENT).find(' '))] =
                e->text(PropTag::PR_DISPLAY_NAME);
    }
    // Only statusnew has a usable caption. The 600 characters for statusactive reach the limit of
    // 511 and count as none, so that group keeps its own name, like the two without a value.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"statusactive", "Aktueller Vorgang"},
                                                          {"statusmailing", "Serienbrief, allgemein"},
                                                          {"statusmailingonce", "Serienbrief, einmal"},
                                                          {"statusnew", "Interessenten"}}));
}

}  // namespace
