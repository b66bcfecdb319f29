// The references wizard's four actions on a fixture database through the real write path:
// what each writes, what it refuses, and that a refusal or failure writes nothing.
#include "email/references/core/reference_actions.h"

#include "references_fixture.h"

#include <optional>

using namespace emailref;

namespace {

using reftest::ReferencesTest;

// Runs one table of cases against person 1000 and compares both columns, the message and the
// number of journal files after each call.
TEST_F(ReferencesTest, AddingFillsEmailThenTheSecondSlotThenAppends)
{
    struct Case {
        std::optional<std::string> email, second;  // nullopt: NULL
        std::int64_t personId;
        std::string address;
        std::string message;   // empty: added
        std::string expected;  // EMAIL|FREEFIELD1 afterwards
    };
    // The first six rows walk through the slots: NULL and the empty text both count as free, and a
    // free EMAIL is filled even when FREEFIELD1 is taken. The rest are refusals: an address
    // already held in other letter case or within a longer one, one below three characters, person
    // id 0 and an id without a person.
    const std::vector<Case> cases = {
        {std::nullopt, "x@y.de", 1000, "new@a.de", "", "new@a.de|x@y.de"},
        {"", std::nullopt, 1000, "new@a.de", "", "new@a.de|<null>"},
        {"a@b.de", "", 1000, "new@a.de", "", "a@b.de|new@a.de"},
        {"a@b.de", "c@d.de", 1000, "new@a.de", "", "a@b.de,new@a.de|c@d.de"},
        {"", "", 1000, "o'neil@a.de", "", "o'neil@a.de|"},
        {"d'arcy@b.de\\", "c@d.de", 1000, "o'neil@a.de", "", "d'arcy@b.de\\,o'neil@a.de|c@d.de"},
        {"a@b.de,NEW@A.DE", "", 1000, "new@a.de", "emailref_saverr_emailaddrindb", "a@b.de,NEW@A.DE|"},
        {"a@b.de", "my.new@a.de.org", 1000, "new@a.de", "emailref_saverr_emailaddrindb", "a@b.de|my.new@a.de.org"},
        {"", "", 1000, "ab", "emailref_saverr_nodata", "|"},
        {"", "", 1000, "a", "emailref_saverr_nodata", "|"},
        {"", "", 0, "new@a.de", "emailref_saverr_nodata", "|"},
        {"", "", 999, "new@a.de", "emailref_saverr_noperson", "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " into " + c.email.value_or("NULL") + "|" + c.second.value_or("NULL"));
        // Builds the SQL literal for the setup statement: no value becomes a bare NULL, and a
        // quote is doubled, so d'arcy turns into 'd''arcy'. A backslash passes through unchanged.
        auto literal = [](const std::optional<std::string>& v) {
            if (!v)
                return std::string("NULL");
            std::string text;
            for (char ch : *v)
                text += ch == '\'' ? std::string("''") : std::string(1, ch);
            return "'" + text + "'";
        };
        // Person 1000 is reset before each call, so no case builds on the one before. The cases
        // with id 0 and 999 use the same row to show that a refused call did not write to it.
        testsupport::runSqlScript(databaseFile_, "UPDATE PERSON SET EMAIL = " + literal(c.email) +
                                                     ", FREEFIELD1 = " + literal(c.second) + " WHERE PERSONID = 1000");
        // The journal folder is not emptied between cases, so only the growth in files can be
        // compared.
        const std::size_t filesBefore = journalFiles().size();
        const ActionResult result = AddAddressToPerson(*services_, c.personId, c.address);
        EXPECT_EQ(result.ok, c.message.empty());
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(rows("select email, freefield1 from person where personid = 1000"),
                  std::vector<std::string>{c.expected});
        // One statement when added, none when refused.
        EXPECT_EQ(journalFiles().size(), filesBefore + (c.message.empty() ? 1 : 0));
        EXPECT_EQ(services_->personId, 0);  // the current record is not touched
    }
}

// Restores the same seven links before each case, calls the action once and expects the full list
// less the links named in the case.
TEST_F(ReferencesTest, RemovingDeletesOnlyThisMailsLinksOfThisHeaderField)
{
    struct Case {
        std::int64_t emailId;
        std::string headerField, address;
        std::string message;                  // empty: removed
        std::vector<std::string> linksGone;   // "mail|address|field" rows that go
    };
    const std::vector<Case> cases = {
        {10, "cc", "a_b@x.de", "", {"10|1|3"}},
        {10, "to", "p%q@x.de", "", {"10|3|2"}},
        {10, "to", "o'neil@x.de", "", {"10|5|2"}},
        {10, "cc", "nobody@x.de", "", {}},  // no longer linked: the delete runs all the same
        {10, "bcc", "a_b@x.de", "emailref_saverr_nodata", {}},
        {10, "", "a_b@x.de", "emailref_saverr_nodata", {}},
        {0, "cc", "a_b@x.de", "emailref_saverr_nodata", {}},
        {10, "cc", "ab", "emailref_saverr_nodata", {}},
        {10, "cc", "a", "emailref_saverr_nodata", {}},
    };
    const std::string links = "select emailid, emailadrid, emailheaderfieldid from emailadrrel order by 1, 2, 3";
    // Read once while the fixture rows are untouched; the insert in the loop must list the same
    // links, or the expected lists no longer fit.
    const std::vector<std::string> all = rows(links);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.emailId) + " " + c.headerField + " " + c.address);
        testsupport::runSqlScript(databaseFile_, "DELETE FROM EmailAdrRel; " + std::string(
            "INSERT INTO EmailAdrRel VALUES (10, 1, 1), (10, 1, 3), (10, 2, 3), (10, 3, 2), (10, 4, 2), (10, 5, 2), "
            "(11, 1, 3);"));
        const std::size_t filesBefore = journalFiles().size();
        const ActionResult result = RemoveAddress(*services_, c.emailId, c.headerField, c.address);
        EXPECT_EQ(result.ok, c.message.empty());
        EXPECT_EQ(result.message, c.message);
        // Filtering the full list also guards what must stay: for the first case 10|1|1, the same
        // address as sender, and 11|1|3, the same address in another mail.
        std::vector<std::string> expected;
        for (const std::string& link : all)
            if (std::find(c.linksGone.begin(), c.linksGone.end(), link) == c.linksGone.end())
                expected.push_back(link);
        EXPECT_EQ(rows(links), expected);
        EXPECT_EQ(journalFiles().size(), filesBefore + (c.message.empty() ? 1 : 0));
    }
    // The five addresses themselves stay, even those that lost a link.
    EXPECT_EQ(rows("select count(*) from emailadr"), std::vector<std::string>{"5"});
}

TEST_F(ReferencesTest, NewPersonCarriesTheAddressAtTheChosenAddress)
{
    // "ab" is below the minimum length of adding and removing, yet a new person takes it. The
    // quote in the other address must arrive as a single one.
    for (const std::string address : {"o'neil@x.de", "ab"}) {
        SCOPED_TRACE(address);
        const ActionResult result = NewPerson(*services_, 100, address);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.show, ShowPage::Person);
        // DEFAULTPERSON is 0 because address 100 already has person 1000 as its default, and the
        // missing surname is stored as NULL, not as an empty text.
        EXPECT_EQ(rows("select addressid, defaultperson, email, surname from person where personid = " +
                       std::to_string(result.personId)),
                  std::vector<std::string>{"100|0|" + address + "|<null>"});
        EXPECT_EQ(services_->addressId, 100);
        EXPECT_EQ(services_->personId, result.personId);
    }
    // One file for each of the two persons made.
    EXPECT_EQ(journalFiles().size(), 2u);
}

// The new person's address becomes the current record with its owner: user 2, who may change
// only his own addresses, adds a person to user 1's address 100 while his own address 200 was
// shown, and may then not change it.
TEST_F(ReferencesTest, NewPersonMakesItsAddressOwnerTheCurrentOne)
{
    using Right = apprights::Right;
    // User 2 reaches address 100 only through group 5, which owns it: GroupCreate allows the new
    // person, while no edit right for the group is given.
    LogIn(2, 5, false);
    for (Right right : {Right::OwnRead, Right::OwnEdit, Right::GroupRead, Right::GroupCreate})
        services_->login.Set(right, true);
    services_->SetAddressId(200);
    // Starts with user 2 as the owner, for whom OwnEdit would pass the edit test.
    services_->SetOwner(2, 0);
    const ActionResult result = NewPerson(*services_, 100, "new@a.de");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(services_->addressId, 100);
    EXPECT_EQ(services_->ownerUser, 1);
    EXPECT_EQ(services_->ownerGroup, 5);
    // Fails only if the owner has moved to user 1 along with the address; with the old owner 2
    // left in place, OwnEdit would still allow the edit.
    EXPECT_FALSE(services_->CheckUserRight(apprights::RIGHT_EDIT));
}

TEST_F(ReferencesTest, NewAddressWritesAddressAndDefaultPerson)
{
    struct Case {
        const char* setting;  // DefaultCountryCode, null: none
        std::int32_t groupId;
        std::string address;
        std::string expected;  // address row: userid|groupid|ccodeid|statusnew
    };
    // Only "49" is a whole number and reaches CCODEID. "4.5" and the text with SQL in it must give
    // NULL, and the address is made all the same.
    const std::vector<Case> cases = {
        {"49", 1, "new@a.de", "1|1|49|1"},
        {"4.5", 1, "o'neil@a.de", "1|1|<null>|1"},
        {"1) ; drop table person", 1, "x@a.de", "1|1|<null>|1"},
        {nullptr, 0, "ab", "1|0|<null>|1"},
    };
    // Opened at the root and key the services report, the place DefaultCountry reads from.
    const win::RegistryKey settings(services_->GetRegistryRoot(), services_->GetSettingsKey());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The value outlives a case, so the case without a setting has to delete what the previous
        // one stored.
        if (c.setting)
            ASSERT_EQ(settings.setText("DefaultCountryCode", c.setting), win::RegStatus::Ok);
        else
            settings.deleteValue("DefaultCountryCode");
        LogIn(1, c.groupId, true);
        // An owner that differs from the user and group of each case, so the owner checks below
        // can pass only if NewAddress has set it.
        services_->SetOwner(7, 8);
        const ActionResult result = NewAddress(*services_, c.address, DefaultCountry(*services_));
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.show, ShowPage::Address);
        EXPECT_EQ(rows("select userid, groupid, ccodeid, statusnew from address where addressid = " +
                       std::to_string(result.addressId)),
                  std::vector<std::string>{c.expected});
        // Unlike a person added to an existing address, this one has DEFAULTPERSON 1.
        EXPECT_EQ(rows("select addressid, defaultperson, email from person where personid = " +
                       std::to_string(result.personId)),
                  std::vector<std::string>{std::to_string(result.addressId) + "|1|" + c.address});
        EXPECT_EQ(services_->addressId, result.addressId);
        EXPECT_EQ(services_->personId, result.personId);
        EXPECT_EQ(services_->ownerUser, 1);
        EXPECT_EQ(services_->ownerGroup, c.groupId);
    }
}

// No id of this copy's range: nothing is made, and the box says so; an id of another range
// (the server copy's 1) is never taken instead.
TEST_F(ReferencesTest, NewRecordsWithoutAnIdAreRefusedWithABox)
{
    // The ids are compared as lists, so a row made under an unexpected id would show up too.
    const std::vector<std::string> addresses = rows("select addressid from address order by 1");
    const std::vector<std::string> persons = rows("select personid from person order by 1");
    // Makes GetNextId of the fixture return 0, its sign that no id could be drawn.
    services_->failNextIds = true;
    services_->SetOwner(7, 8);
    // Both actions run, in this order, while the list is built; the loop body only looks at their
    // results afterwards.
    for (const ActionResult& result :
         {NewAddress(*services_, "first@a.de", std::nullopt), NewPerson(*services_, 100, "second@a.de")}) {
        EXPECT_FALSE(result.ok);
        // The reason comes as finished text in messageText, not as a tag in message.
        EXPECT_EQ(result.messageText, NoNewIdText(*services_));
        EXPECT_FALSE(result.messageText.empty());
    }
    EXPECT_EQ(rows("select addressid from address order by 1"), addresses);
    EXPECT_EQ(rows("select personid from person order by 1"), persons);
    EXPECT_TRUE(journalFiles().empty());
    EXPECT_EQ(services_->ownerUser, 7);
    EXPECT_EQ(services_->addressId, 0);
}

TEST_F(ReferencesTest, AFailedPersonInsertLeavesNoNewAddress)
{
    // The trigger aborts only the insert of a person with this address, so the address row itself
    // could be written and must be taken back with the batch.
    FailPersonInsertsWith("broken@a.de");
    const std::vector<std::string> addresses = rows("select addressid from address order by 1");
    services_->SetOwner(7, 8);
    const ActionResult result = NewAddress(*services_, "broken@a.de", std::nullopt);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "emailref_saverr_dberror");
    EXPECT_EQ(rows("select addressid from address order by 1"), addresses);
    // The journal must not keep the address insert of the batch that was rolled back.
    EXPECT_TRUE(journalFiles().empty());
    // Owner and current address are to change only after the write succeeded, so the values set
    // before the call remain.
    EXPECT_EQ(services_->ownerUser, 7);
    EXPECT_EQ(services_->ownerGroup, 8);
    EXPECT_EQ(services_->addressId, 0);
}

// Each action refused for want of its right: the message, the log line where there is one,
// nothing written, no journal file and the current record's owner as it was.
TEST_F(ReferencesTest, EveryRightIsCheckedBeforeAWrite)
{
    using Right = apprights::Right;
    struct Case {
        const char* action;
        std::vector<Right> granted;  // what user 2 of group 5 holds
        std::string message, logged;
    };
    // The granted rights are near misses: own rights do not reach records of user 1, a create
    // right does not allow an edit, and "address" holds wide rights but lacks OwnCreate. Only the
    // two actions that make records expect a log line.
    const std::vector<Case> cases = {
        // Person 1000's address belongs to user 1 in group 5: the group edit right would do.
        {"add", {Right::OwnEdit, Right::GroupCreate, Right::AllCreate}, "person_accessdenied", ""},
        {"remove", {Right::OwnEdit, Right::GroupCreate, Right::AllCreate}, "email_accessdenied", ""},
        {"person", {Right::OwnEdit, Right::OwnCreate, Right::AllRead}, "person_accessdenied",
         "3 EmailArchiveReferencesWizard::NewPerson - access denied for operation = 3"},
        {"address", {Right::GroupCreate, Right::AllCreate, Right::AllEdit}, "address_createdenied",
         "3 EmailArchiveReferencesWizard::NewAddress - access denied for operation = 3"},
    };
    const std::string everything = "select (select group_concat(email || '/' || ifnull(freefield1, ''), ';') from "
                                   "person), (select count(*) from address), (select count(*) from emailadrrel)";
    const std::vector<std::string> before = rows(everything);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Clears the rights granted in the previous case before those of this one are set.
        LogIn(2, 5, false);
        for (Right right : c.granted)
            services_->login.Set(right, true);
        services_->log.clear();
        // RemoveAddress tests the current record, so this owner decides that case; adding and
        // making a person go by the owner of address 100 instead.
        services_->SetOwner(1, 3);  // the current record: user 1's, in a group user 2 is not in
        const std::string action = c.action;
        const ActionResult result = action == "add"      ? AddAddressToPerson(*services_, 1000, "new@a.de")
                                    : action == "remove" ? RemoveAddress(*services_, 10, "cc", "a_b@x.de")
                                    : action == "person" ? NewPerson(*services_, 100, "new@a.de")
                                                         : NewAddress(*services_, "new@a.de", 49);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(services_->log, c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
        EXPECT_EQ(services_->ownerUser, 1);
        EXPECT_EQ(services_->ownerGroup, 3);
        EXPECT_EQ(services_->addressId, 0);
    }
    // Compared once after the loop, since none of the four calls may have written.
    EXPECT_EQ(rows(everything), before);
    EXPECT_TRUE(journalFiles().empty());

    // With the group's rights the same user may add and make a person there.
    LogIn(2, 5, false);
    // The counterpart to the refusals: this single right is enough for both actions, because
    // address 100 belongs to group 5.
    services_->login.Set(Right::GroupEdit, true);
    EXPECT_TRUE(AddAddressToPerson(*services_, 1000, "new@a.de").ok);
    EXPECT_TRUE(NewPerson(*services_, 100, "new@a.de").ok);
}

}  // namespace
