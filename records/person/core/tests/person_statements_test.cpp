// The person page's window-free rules: the birthdate check, the list statements, the rank order,
// the free field's link buttons, the text save that escapes a text whole, the delete and move
// statements with the hand-over rule, and the rights test on the receiving address.
#include "records/person/core/person_commands.h"
#include "records/person/core/person_statements.h"

#include <gtest/gtest.h>

using namespace personcore;

// Checks the rules of the person page by comparing returned values and exact statement texts,
// without a window or a database. The expected strings include blanks and line breaks, so a change
// in a statement's wording or in the order of a list shows up here. Several tests run a table of
// cases and print the input of a failing one.
TEST(PersonBirthdate, OnlyRealCalendarDaysAreDates)
{
    // An empty second text stands for a refused input. 1900 is no leap year although 2000 is,
    // "24-12-75" has eight characters but not eight digits, year 0000 lies below the first allowed
    // year, and a day far ahead such as 31.12.2099 is accepted.
    const std::pair<const char*, const char*> cases[] = {
        {"24121975", "1975-12-24"}, {"29022024", "2024-02-29"}, {"29022000", "2000-02-29"}, {"29021900", ""},
        {"31022023", ""},           {"00001975", ""},           {"24131975", ""},           {"2412197", ""},
        {"241219755", ""},          {"24-12-75", ""},           {"01010000", ""},           {"31122099", "2099-12-31"},
    };
    for (const auto& [digits, date] : cases)
        EXPECT_EQ(BirthdateFromDigits(digits).value_or(""), date) << digits;
    // The way back from the stored form to the digits of the box; an empty date, as for NULL,
    // gives an empty box.
    EXPECT_EQ(DigitsFromDate("1975-12-24"), "24121975");
    EXPECT_EQ(DigitsFromDate(""), "");
}

TEST(PersonBirthdate, LeavingTheBoxDecidesWhatIsWritten)
{
    // Blanks around the same digits are no edit, so nothing is written.
    EXPECT_EQ(DecideBirthdate("24121975", " 24121975 ").edit, BirthdateEdit::Unchanged);
    EXPECT_EQ(DecideBirthdate("24121975", "").edit, BirthdateEdit::Clear);
    EXPECT_EQ(DecideBirthdate("", "31022023").edit, BirthdateEdit::Invalid);
    // Day 01 and month 06 are both possible as either, so this date shows that the day is read
    // first: it must become 1990-06-01, not 1990-01-06.
    const BirthdateDecision store = DecideBirthdate("", "01061990");
    EXPECT_EQ(store.edit, BirthdateEdit::Store);
    EXPECT_EQ(BirthdateStatements(store.date, 7, 3),
              (std::vector<std::string>{"update person set birthdate = '1990-06-01' where personid = 7",
                                        "update address set datechanged = now() where addressid = 3"}));
    // An empty date gives NULL without quotes.
    EXPECT_EQ(BirthdateStatements("", 7, 3).front(), "update person set birthdate = NULL where personid = 7");
}

TEST(PersonStatements, ListRankAndLinkRules)
{
    // The blank that ends the configured statement is the only separator before "and".
    EXPECT_EQ(PersonListStatement("SELECT a FROM person WHERE 1 = 1 ", " ORDER BY a"),
              "SELECT a FROM person WHERE 1 = 1 and person.addressid = ? ORDER BY a");
    // The probe adds its own blank, which explains the two blanks in the expected text.
    EXPECT_EQ(PersonProbeStatement("SELECT a FROM person WHERE 1 = 1 "),
              "SELECT a FROM person WHERE 1 = 1  and person.addressid = 0");
    // The old clause is in lower case and ends in a line break: it is found all the same and cut
    // to the end, while the line break before it stays and separates the new clause.
    EXPECT_EQ(RankListStatement("SELECT r FROM RANG RANG\norder by RANG.RANGVALUE\n", true),
              "SELECT r FROM RANG RANG\nORDER BY RANG.RANGTEXT COLLATE LOCALE");
    EXPECT_EQ(RankListStatement("SELECT r FROM RANG RANG\n", false), "SELECT r FROM RANG RANG\nORDER BY RANG.RANGVALUE");
    struct Case {
        const char* text;
        bool mail, web;
    };
    const Case cases[] = {{"info@fink.at", true, false}, {"WWW.fink.at", false, true}, {"HTTP://fink.at", false, true},
                          {"https://fink.at", false, false}, {"Notiz", false, false}};
    for (const Case& c : cases) {
        const FreeFieldButtons buttons = FreeFieldLinkButtons(c.text);
        EXPECT_EQ(buttons.mail, c.mail) << c.text;
        EXPECT_EQ(buttons.web, c.web) << c.text;
    }
}

TEST(PersonStatements, TextIsEscapedWholeAndOnlyIntoAPlainColumn)
{
    // A text of nothing but quotes is the case in which escaping lengthens the text and a length
    // limit would show first.
    const std::string value = std::string(33000, '\'');
    const std::vector<std::string> statements = PersonTextStatements("INFO", value, 5, 9);
    ASSERT_EQ(statements.size(), 2u);
    // Each quote takes four characters once escaped, so the statement is its frame plus 132000
    // characters; a smaller size would mean the text was cut.
    EXPECT_EQ(statements[0].size(), std::string("update person set INFO = '' where personid = 5").size() + 33000 * 4);
    // A column text that carries more than a name yields no statement at all.
    EXPECT_TRUE(PersonTextStatements("INFO = 1; --", "x", 5, 9).empty());
    // The given salutation statement must stand unchanged between the two updates.
    EXPECT_EQ(PersonTextStatements("SURNAME", "Fink", 5, 9, std::string("salutation")),
              (std::vector<std::string>{"update person set SURNAME = 'Fink' where personid = 5", "salutation",
                                        "update address set datechanged = now() where addressid = 9"}));
}

TEST(PersonCommands, HandOverNeedsExactlyOneDefaultPerson)
{
    struct Case {
        std::int64_t reports, defaults;
        bool possible;
    };
    // Without reports the number of default persons does not matter, so 0 and 2 both pass. With
    // three reports exactly one is needed: none leaves nobody to take them, two leave it open who
    // does.
    const Case cases[] = {{0, 0, true}, {0, 2, true}, {3, 1, true}, {3, 0, false}, {3, 2, false}};
    for (const Case& c : cases) {
        PersonFacts facts;
        facts.reports = c.reports;
        facts.defaultPersons = c.defaults;
        EXPECT_EQ(CanHandOverReports(facts), c.possible) << c.reports << " " << c.defaults;
    }
    // The reports are deleted before the person they refer to.
    EXPECT_EQ(DeletePersonStatements(4, true),
              (std::vector<std::string>{"delete from report where personid = 4", "delete from person where personid = 4"}));
    // With FollowPerson the reports get the same new address 2 as the person; the other address,
    // 1, appears in neither statement.
    EXPECT_EQ(MovePersonStatements(4, 1, 2, MovedReports::FollowPerson),
              (std::vector<std::string>{"update person set addressid = 2 where personid = 4",
                                        "update report set addressid = 2 where personid = 4"}));
}

TEST(PersonCommands, ReceivingAddressNeedsEditOrCreateRight)
{
    // The login is user 5 in group 3; the owners in the cases are chosen to match one, both or
    // neither of these.
    apprights::LoginInfo login;
    login.UserId = 5;
    login.GroupIds[0] = 3;
    struct Case {
        apprights::Right right;
        AddressOwner owner;
        bool allowed;
    };
    using R = apprights::Right;
    // An own right needs the same user: owner 6 in group 3 is refused although the group matches.
    // A group right needs the group, an all right accepts a stranger. The last case matches in
    // user and group and still fails, because a delete right is neither edit nor create.
    const Case cases[] = {
        {R::OwnEdit, {5, 9}, true},     {R::OwnEdit, {6, 3}, false},   {R::GroupCreate, {6, 3}, true},
        {R::GroupEdit, {6, 4}, false},  {R::AllCreate, {6, 4}, true},  {R::OwnDelete, {5, 3}, false},
    };
    for (const Case& c : cases) {
        // The rights are emptied for each case, otherwise a right granted earlier would let a
        // later case pass.
        login.Rights.fill(0);
        login.Set(c.right, true);
        EXPECT_EQ(MayReceivePerson(login, c.owner), c.allowed)
            << static_cast<int>(c.right) << " " << c.owner.userId << "/" << c.owner.groupId;
    }
}
