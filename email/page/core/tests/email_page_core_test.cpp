// The e-mail page's window-free rules: address parts of persons and of header lists, the sort
// codes by title clicks, the date of a row, entries resolved to persons and the two lines of
// the print data.
#include "email/page/core/address_parts.h"
#include "email/page/core/email_page_statements.h"
#include "email/page/core/email_sortable.h"
#include "email/page/core/person_lookup.h"
#include "email/page/core/print_data.h"
#include "platform/data/text_collation.h"

#include <gtest/gtest.h>

using namespace emailpage;

TEST(EmailPageCore, PersonAddressesSplitEmailAtThreeSeparatorsAndFreeFieldNotAtSemicolons)
{
    EXPECT_EQ(PersonAddresses("a@b.de, c@d.de;e@f.de g@h.de", "x@y.de;z@y.de, q"),
              (std::vector<std::string>{"a@b.de", "c@d.de", "e@f.de", "g@h.de", "x@y.de;z@y.de"}));
    EXPECT_TRUE(PersonAddresses("nodot@host, no.at.sign, @.", "").empty());
}

TEST(EmailPageCore, HeaderListKeepsQuotedPartsWholeAndDropsShortOnes)
{
    EXPECT_EQ(HeaderListAddresses("\"Fink, Martin\" m@f.de;a@b,'x\\'y@z.de'"),
              (std::vector<std::string>{"m@f.de", "x'y@z.de"}));
    EXPECT_EQ(HeaderListAddresses("a@bc"), std::vector<std::string>{"a@bc"});
}

TEST(EmailPageCore, TitleClicksAndSortMarks)
{
    struct Case {
        int code, column, next;
        int markColumn;
        bool ascending;
    } cases[] = {{3, 0, 2, 0, true},  {2, 0, 3, 0, false}, {3, 1, 4, 1, true},
                 {4, 1, 5, 1, false}, {5, 3, 8, 3, true},  {8, 7, 3, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SortCodeAfterTitleClick(c.code, c.column), c.next);
        EXPECT_EQ(SortMarkOf(c.next).column, c.markColumn) << c.next;
        EXPECT_EQ(SortMarkOf(c.next).ascending, c.ascending) << c.next;
    }
    // By the mail's number: no column shows the mark.
    EXPECT_EQ(SortMarkOf(0).column, -1);
    EXPECT_EQ(SortMarkOf(1).column, -1);
    EXPECT_EQ(CheckedSortCode(12), kDefaultSortCode);
}

TEST(EmailPageCore, ShortDateSortsFirstAscendingAndLastDescending)
{
    EmailSortable dated, undated;
    EXPECT_TRUE(dated.SetDate("2024-03-01 08:30:15.250"));
    EXPECT_FALSE(undated.SetDate("2024-03-01"));
    EXPECT_EQ(dated.GetDateText("%3!02d!.%2!02d!.%1!04d! %4!02d!:%5!02d!"), "01.03.2024 08:30");
    std::vector<EmailSortable> rows{dated, undated};
    SortMails(rows, 2);
    EXPECT_EQ(rows[0].date, MailDate{});
    SortMails(rows, 3);
    EXPECT_EQ(rows[1].date, MailDate{});
}

// A click on the sender's title sorts the list by sender in the language's order, as the
// database's lists sort: Ä with A, ß as ss, an accented letter after its base letter.
TEST(EmailPageCore, TitleClickSortsSendersAsAReaderOfTheLanguageExpects)
{
    const std::vector<std::string> stored = {"Zoë",    "Ärzte",   "Weiss", "Zahn",  "Özkan",  "Muller",
                                             "Éclair", "Mueller", "Weiß",  "Eder",  "Müller", "Ångström"};
    const std::vector<std::string> expected = {"Ångström", "Ärzte", "Éclair", "Eder", "Mueller", "Muller",
                                               "Müller",   "Özkan", "Weiss",  "Weiß", "Zahn",    "Zoë"};
    for (int language : {7, 9}) {
        data::SetTextCollationLanguage(language);
        std::vector<EmailSortable> rows;
        for (const std::string& name : stored) {
            EmailSortable row;
            row.id = static_cast<std::uint32_t>(rows.size() + 1);
            row.from = name;
            rows.push_back(row);
        }
        const int ascending = SortCodeAfterTitleClick(kDefaultSortCode, 1);
        SortMails(rows, ascending);
        std::vector<std::string> senders;
        for (const EmailSortable& row : rows)
            senders.push_back(row.from);
        EXPECT_EQ(senders, expected) << language;
        SortMails(rows, SortCodeAfterTitleClick(ascending, 1));
        EXPECT_EQ(rows.front().from, "Zoë");
        EXPECT_EQ(rows.back().from, "Ångström");
    }
}

TEST(EmailPageCore, AddressPatternsMatchTheirWildcardsLiterally)
{
    EXPECT_NE(EmailAdrIdSql("m_f@x.de").find("like 'm[_]f@x.de'"), std::string::npos);
    EXPECT_NE(ContactNamesSql("a%b@x.de").find("like '%a[%]b@x.de%'"), std::string::npos);
    EXPECT_EQ(MailListSql(1, 2, 3, {0, 0}), "");
    const std::string all = ContactNamesSql(std::vector<std::string>{"a%b@x.de", "m_f@y.de"});
    EXPECT_NE(all.find("like '%a[%]b@x.de%'"), std::string::npos);
    EXPECT_NE(all.find("like '%m[_]f@y.de%'"), std::string::npos);
    EXPECT_EQ(ContactNamesSql(std::vector<std::string>{}), "");
}

// The rows of the one statement for all of a mail's addresses are given to an address by the
// same rule the statement's "like" applies: a substring, ASCII letters without regard to case.
TEST(EmailPageCore, PersonRowsAreGivenToTheAddressesTheyHold)
{
    struct Case {
        const char* text;
        const char* address;
        bool holds;
    } const cases[] = {
        {"Anna@X.de, b@y.de", "anna@x.de", true}, {"b@y.de", "anna@x.de", false},
        {"xa_b@x.de", "a_b@x.de", true},          {"axb@x.de", "a_b@x.de", false},
        {"", "a@b.de", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldsAddress(c.text, c.address), c.holds) << c.text << " / " << c.address;
}

// An entry held by two persons becomes two entries; one no person holds stays bare; the
// addresses of all lists are looked up once each.
TEST(EmailPageCore, EntriesResolveToEveryPersonHoldingTheirAddress)
{
    const std::vector<PersonRow> persons = {{200, "Holzbau Fink", "Fink", "Martin", "martin@fink.de, m_f@fink.de", ""},
                                            {201, "Holzbau Fink", "Berger", "Anna", "anna@fink.de", "M_F@fink.de"}};
    const std::vector<AddressEntry> entries = {{0, "m_f@fink.de", 11, {}, {}}, {0, "fremd@x.de", 15, {}, {}}};
    const ResolvedList list = ResolveEntries(entries, persons);
    EXPECT_EQ(list.texts, (std::vector<std::string>{"Holzbau Fink, Fink, Martin", "Holzbau Fink, Berger, Anna",
                                                    "fremd@x.de"}));
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].personId, 200u);
    EXPECT_EQ(list.entries[1].personId, 201u);
    EXPECT_EQ(list.entries[1].address, "m_f@fink.de");  // the entry keeps the mail's own address
    EXPECT_EQ(list.entries[2].personId, 0u);
    EXPECT_EQ(ResolveEntries(entries, {}).texts, (std::vector<std::string>{"m_f@fink.de", "fremd@x.de"}));

    const std::vector<std::vector<AddressEntry>> lists = {entries, {{0, "fremd@x.de", 0, {}, {}}}, {}};
    EXPECT_EQ(DistinctAddresses(lists), (std::vector<std::string>{"m_f@fink.de", "fremd@x.de"}));
}

// The sender of the print: each address after the names of the persons that hold it (in EMAIL or
// FREEFIELD1, in any letter case), a person without a name by the company; alone when no one
// holds it.
TEST(EmailPageCore, TheSenderIsNamedByThePersonsHoldingItsAddress)
{
    const std::vector<PersonRow> persons = {
        {1, "Alpha Ltd", "Ameise", "Anna", "Anna@Alpha.de", ""},
        {2, "Alpha Ltd", " ", "", "", "info@alpha.de, anna@alpha.de"},
        {3, "Beta", "Biber", "", "bob@beta.de", ""},
    };
    const struct {
        std::vector<std::string> addresses;
        std::string sender;
    } cases[] = {
        {{"anna@alpha.de"}, "Anna Ameise, Alpha Ltd <anna@alpha.de>"},
        {{"bob@beta.de", "x@y.de"}, "Biber <bob@beta.de>, x@y.de"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SenderText(c.addresses, persons), c.sender);
}

TEST(EmailPageCore, PrintDataHasTwoLinesAndQuotesBecomeApostrophes)
{
    const PrintedMail mail{"01.03.2024 \"x\"", "a@b.de", "", "c@d.de", "Say \"hi\"", "line\r\nnext",
                           "Ann \"A\" <a@b.de>", "a.pdf\r\nb.txt"};
    EXPECT_EQ(PrintDataText(mail, ";"),
              "Date;FROM;CC;TO;Subject;Text;Sender;Attachments\r\n\"01.03.2024 \"x\"\";\"a@b.de\";\"\";\"c@d.de\";"
              "\"Say 'hi'\";\"line\r\nnext\";\"Ann 'A' <a@b.de>\";\"a.pdf\r\nb.txt\"");
}
