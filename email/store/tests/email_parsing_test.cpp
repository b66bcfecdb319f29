// Address extraction, the add-list rule and the three date layouts, as tables.
#include "email/store/email_address.h"
#include "email/store/email_date.h"

#include <gtest/gtest.h>

using namespace emailstore;

namespace {

// Checks the address and date parsers with tables: each row pairs an input text with the result
// expected, and a loop compares them and prints the input when they differ. The add-list test
// works differently, as its calls build on one list and their order matters. No database or files
// are needed. To cover a new text, add a row.
struct AddressCase {
    const char* value;
    std::vector<std::string> expected;
};

TEST(EmailAddressTest, ExtractsTheAddressesOfAHeaderValue)
{
    const AddressCase cases[] = {
        {"\"Meier, Hans\" <Hans.Meier@Example.COM>", {"hans.meier@example.com"}},
        {"a@b.de (Anna Berger)", {"a@b.de"}},
        {"Anna <[mailto:anna@b.de]>", {"anna@b.de"}},
        {"[mailto:anna@b.de]", {"anna@b.de"}},
        {"=?iso-8859-1?Q?J=FCrgen_M@ller?= <jm@x.de>", {"jm@x.de"}},
        {"'o@x.de'", {"o@x.de"}},
        {"o'brien <ob@x.de>", {"ob@x.de"}},
        {"undisclosed-recipients:;", {}},
        {"a@x.de, b@x.de, a@x.de", {"a@x.de", "b@x.de", "a@x.de"}},
        {"\"a@x.de\"", {"a@x.de"}},
        {"", {}},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(ParseHeader4EmailAddr(c.value), c.expected) << c.value;
}

TEST(EmailAddressTest, AddListLeavesOutOwnAddressesRepeatsAndBlankValues)
{
    const std::vector<std::string> own{"archiv@firma.de"};
    std::vector<std::string> list;
    EXPECT_TRUE(AddAddresses(list, "Archiv <ARCHIV@firma.de>, Kunde <Kunde@X.de>", own));
    EXPECT_TRUE(AddAddresses(list, "kunde@x.de, zweiter@x.de", own));
    // A blank value gives false, while the next one gives true although it adds no address: the
    // result tells whether there was text, not whether the list grew.
    EXPECT_FALSE(AddAddresses(list, "   ", own));
    EXPECT_TRUE(AddAddresses(list, "Undisclosed recipients:;", own));
    EXPECT_EQ(list, (std::vector<std::string>{"kunde@x.de", "zweiter@x.de"}));
}

struct DateCase {
    const char* text;
    std::optional<MailDateTime> expected;
};

TEST(EmailDateTest, ReadsTheThreeLayoutsAndRefusesInvalidDates)
{
    // Without the weekday the words move up by one, so 2005 stands where the month name is
    // expected and the date is refused. The rows for 1984, 1985, 2050 and 2051 hold both ends of
    // the year range.
    const DateCase cases[] = {
        {"Tue, 15 Nov 2005 08:12:31 +0100", MailDateTime{2005, 11, 15, 8, 12, 31}},
        {"15 Nov 2005 08:12:31 +0100", std::nullopt},  // no weekday
        {"Montag, 14. M\xC3\xA4rz 2005 10:15", MailDateTime{2005, 3, 14, 10, 15, 0}},
        {"Montag, 14. m\xC3\xA4rz 2005 10:15", MailDateTime{2005, 3, 14, 10, 15, 0}},
        {"Monday, March 14, 2005 12:15 PM", MailDateTime{2005, 3, 14, 12, 15, 0}},
        {"Monday, March 14, 2005 12:15 AM", MailDateTime{2005, 3, 14, 0, 15, 0}},
        {"Monday, March 14, 2005 1:15 PM", MailDateTime{2005, 3, 14, 13, 15, 0}},
        {"Tue, 1 Jan 1985 00:00:00 +0000", MailDateTime{1985, 1, 1, 0, 0, 0}},
        {"Tue, 31 Dec 2050 23:59:59 +0000", MailDateTime{2050, 12, 31, 23, 59, 59}},
        {"Mon, 31 Dec 1984 23:59:59 +0000", std::nullopt},
        {"Sat, 1 Jan 2051 00:00:00 +0000", std::nullopt},
        {"Mon, 30 Feb 2004 10:00:00 +0000", std::nullopt},   // beyond the month
        {"Sun, 29 Feb 2004 10:00:00 +0000", MailDateTime{2004, 2, 29, 10, 0, 0}},
        {"Montag, 31. April 2005 10:15", std::nullopt},
        {"", std::nullopt},
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(ParseMailDate(c.text), c.expected) << c.text;
}

}  // namespace
