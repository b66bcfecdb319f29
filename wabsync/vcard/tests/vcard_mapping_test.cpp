// The mapping of entries onto vCards: every writable tag reads back unchanged through the
// written text, the program's marks, and a rewrite of a card that keeps what the mapping
// does not cover.
#include "wabsync/vcard/vcard_mapping.h"

#include "wabsync/vcard/vcard_text.h"

#include <gtest/gtest.h>

namespace {

using wabsync::Entry;
using wabsync::EntryKind;
using wabsync::PropTag;

// PR_BIRTHDAY is left out on purpose: it takes only a date, so the free texts the tests put into
// these tags would be refused. Tests that need it set it by itself.
const std::vector<PropTag> kWritableTags = {
    PropTag::PR_ACCOUNT, PropTag::PR_ADDRTYPE, PropTag::PR_BUSINESS_FAX_NUMBER, PropTag::PR_BUSINESS_HOME_PAGE,
    PropTag::PR_BUSINESS_TELEPHONE_NUMBER, PropTag::PR_COMMENT, PropTag::PR_COMPANY_NAME, PropTag::PR_COUNTRY,
    PropTag::PR_CUSTOMER_ID, PropTag::PR_DEPARTMENT_NAME, PropTag::PR_DISPLAY_NAME, PropTag::PR_EMAIL_ADDRESS,
    PropTag::PR_GIVEN_NAME, PropTag::PR_HOME_TELEPHONE_NUMBER, PropTag::PR_KEYWORD, PropTag::PR_LANGUAGE,
    PropTag::PR_LOCALITY, PropTag::PR_LOCATION, PropTag::PR_MOBILE_TELEPHONE_NUMBER, PropTag::PR_OFFICE_LOCATION,
    PropTag::PR_ORGANIZATIONAL_ID_NUMBER, PropTag::PR_PERSONAL_HOME_PAGE, PropTag::PR_POST_OFFICE_BOX,
    PropTag::PR_POSTAL_ADDRESS, PropTag::PR_POSTAL_CODE, PropTag::PR_STATE_OR_PROVINCE, PropTag::PR_STREET_ADDRESS,
    PropTag::PR_SURNAME, PropTag::PR_TITLE,
};

// The card is taken by value, so a caller's card stays as it was, and the default starts from one
// with no properties. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value. After a failed parse the function therefore still runs on, and the empty Entry
// keeps front() off an empty vector.
Entry throughText(const Entry& entry, vcard::Card card = {})
{
    std::string error;
    EXPECT_TRUE(wabsync::writeEntryToCard(entry, card, &error)) << error;
    std::vector<vcard::Card> cards;
    vcard::ParseError parseError;
    EXPECT_TRUE(vcard::parseCards(vcard::writeCard(card), cards, &parseError)) << parseError.message;
    return cards.empty() ? Entry{} : wabsync::entryFromCard(cards.front(), "");
}

TEST(VCardMapping, EveryWritableTagReadsBackUnchangedWithAwkwardTexts)
{
    // The first text holds the separators and the backslash that need escaping beside multi-octet
    // characters, the second a line break, and the third is 122 octets long, so its line has to be
    // folded.
    const std::vector<std::string> texts = {"Jürgen; Grüße, \\ 😀", "line one\nline two", std::string(120, 'e') + "é"};
    for (const std::string& awkward : texts) {
        // Only tag k carries the awkward text in a round, while its neighbours hold just their
        // index. With k = 3 and the second text, PR_BUSINESS_HOME_PAGE is set to "3line one\nline
        // two" and must come back as "3line one%0Aline two", with "2" and "4" on either side.
        for (std::size_t k = 0; k < kWritableTags.size(); ++k) {
            Entry entry;
            entry.entryId = "0b6e4f0a-1c1e-4c55-9a55-6f7f0d6c8e21";
            // Each tag gets its own text, so a tag read from a neighbour's place shows.
            for (std::size_t i = 0; i < kWritableTags.size(); ++i)
                entry.setText(kWritableTags[i], std::to_string(i) + (i == k ? awkward : ""));
            entry.setText(PropTag::PR_BIRTHDAY, "1969-07-21");
            const Entry back = throughText(entry);
            EXPECT_EQ(back.entryId, entry.entryId);
            EXPECT_EQ(back.text(PropTag::PR_BIRTHDAY), "1969-07-21");
            for (const PropTag tag : kWritableTags) {
                // Web pages are URIs: a line break cannot stand in one and is percent-encoded.
                const bool uri = tag == PropTag::PR_BUSINESS_HOME_PAGE || tag == PropTag::PR_PERSONAL_HOME_PAGE;
                // The expected web page comes from the same uriValue that vcard_test.cpp checks by
                // itself, so this line tests where the value is stored rather than how it is
                // encoded.
                EXPECT_EQ(back.text(tag), uri ? vcard::uriValue(entry.text(tag)) : entry.text(tag)) << "tag " << static_cast<int>(tag) << " with " << awkward;
            }
        }
    }
}

TEST(VCardMapping, GroupsKeepTheirMembersAndTheMarksTellOwnEntries)
{
    Entry group;
    group.entryId = "group-1";
    group.kind = EntryKind::Group;
    group.setText(PropTag::PR_DISPLAY_NAME, "Neue Adresse");
    // The comment is what makes this group an own entry, so isOwnEntry on the group read back also
    // proves that the mark survives the written text.
    group.setText(PropTag::PR_COMMENT, "statusnew *** do not change *** nicht aendern ***");
    group.members = {"a-1", "b-2"};
    const Entry back = throughText(group);
    EXPECT_EQ(back.kind, EntryKind::Group);
    EXPECT_EQ(back.members, group.members);
    EXPECT_TRUE(wabsync::isOwnEntry(back));

    struct Mark {
        EntryKind kind;
        PropTag tag;
        std::string text;
        bool own;
    };
    // A mail user is own through a keyword of capital P and a number: no digits, a letter first,
    // zero, a small p and a number too large for 32 bits all fail. A group is own through its
    // comment, where "status" counts in capitals too but not when it stands alone. The last row
    // shows that a group's keyword does not count.
    for (const Mark& m : std::vector<Mark>{{EntryKind::MailUser, PropTag::PR_KEYWORD, "P42", true},
                                           {EntryKind::MailUser, PropTag::PR_KEYWORD, "P", false},
                                           {EntryKind::MailUser, PropTag::PR_KEYWORD, "Px1", false},
                                           {EntryKind::MailUser, PropTag::PR_KEYWORD, "P0", false},
                                           {EntryKind::MailUser, PropTag::PR_KEYWORD, "p42", false},
                                           {EntryKind::MailUser, PropTag::PR_KEYWORD, "P99999999999", false},
                                           {EntryKind::Group, PropTag::PR_COMMENT, "STATUSMAILINGONCE x", true},
                                           {EntryKind::Group, PropTag::PR_COMMENT, "status", false},
                                           {EntryKind::Group, PropTag::PR_KEYWORD, "P42", false}}) {
        Entry entry;
        entry.kind = m.kind;
        entry.setText(m.tag, m.text);
        EXPECT_EQ(wabsync::isOwnEntry(entry), m.own) << m.text;
    }
    // The digits after the P are read up to the first other character, so "P123x" gives 123.
    EXPECT_EQ(wabsync::personIdOfKeyword("P123x"), 123u);
}

TEST(VCardMapping, ARewriteKeepsWhatTheMappingDoesNotCoverAndDropsEmptiedValues)
{
    std::vector<vcard::Card> cards;
    // ASSERT is needed because cards[0] is used below, and a refused text leaves the vector empty.
    ASSERT_TRUE(vcard::parseCards("BEGIN:VCARD\r\nVERSION:4.0\r\nUID:x-1\r\nFN:Old\r\n"
                                  "N:Old;Name;Middle;Dr.;\r\nEMAIL;PREF=1:first@x.de\r\nEMAIL:second@x.de\r\n"
                                  "TEL;TYPE=work:111\r\nTEL;TYPE=pager:999\r\nPHOTO:data:image/png;base64,AAAA\r\n"
                                  "X-OTHER;X-P=v:keep\\,me\r\nBDAY:--0721\r\nEND:VCARD\r\n",
                                  cards));
    // The second argument would show up as the id if it won over the card's own UID, which the
    // next check rules out.
    const Entry read = wabsync::entryFromCard(cards[0], "file-name");
    EXPECT_EQ(read.entryId, "x-1");
    EXPECT_EQ(read.text(PropTag::PR_CONTACT_EMAIL_ADDRESSES), "first@x.de;second@x.de");
    EXPECT_EQ(read.text(PropTag::PR_BIRTHDAY), "") << "a birthday without a year is no date";

    Entry changed = read;
    // The surname is only the first of the five components of N. The other four, among them
    // "Middle" and "Dr.", must stay in place, giving "N:New;Name;Middle;Dr.;".
    changed.setText(PropTag::PR_SURNAME, "New");
    changed.setText(PropTag::PR_EMAIL_ADDRESS, "changed@x.de");
    changed.setText(PropTag::PR_BUSINESS_TELEPHONE_NUMBER, "");
    changed.setText(PropTag::PR_BIRTHDAY, "");
    // The write starts from a copy of the card that was read, because the pager number, the photo
    // and X-OTHER are kept by the card and not by the entry.
    vcard::Card card = cards[0];
    ASSERT_TRUE(wabsync::writeEntryToCard(changed, card));
    const std::string written = vcard::writeCard(card);
    // Each piece ends in CRLF, so a value with something appended to it would not match. All of
    // them are far shorter than 75 octets, so no fold can split them.
    for (const char* kept : {"N:New;Name;Middle;Dr.;\r\n", "EMAIL;PREF=1:changed@x.de\r\n", "EMAIL:second@x.de\r\n",
                             "TEL;TYPE=pager:999\r\n", "PHOTO:data:image/png;base64,AAAA\r\n", "X-OTHER;X-P=v:keep\\,me\r\n"})
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " missing in\n" << written;
    for (const char* gone : {"TEL;TYPE=work", "BDAY"})
        EXPECT_EQ(written.find(gone), std::string::npos) << gone << " left in\n" << written;

    Entry badBirthday = read;
    // The text has the shape of a date but names month 13, so a check of digits and hyphens alone
    // would let it through.
    badBirthday.setText(PropTag::PR_BIRTHDAY, "1969-13-01");
    std::string error;
    EXPECT_FALSE(wabsync::writeEntryToCard(badBirthday, card, &error));
    EXPECT_NE(error.find("1969-13-01"), std::string::npos);
}

}  // namespace

namespace {

// A new card written straight from its entry is the card writeEntryToCard makes from nothing,
// byte for byte: every tag alone, all of them, awkward texts, a label without an address, a
// group with members, no id; a birthday that is no date is refused by both.
TEST(VCardMapping, ANewCardWrittenFromItsTextsIsTheCardMadeFromNothing)
{
    std::vector<Entry> entries;
    const std::vector<std::string> texts = {"x", "Jürgen; Grüße, \\ 😀\r\n\tzwei \"Zeilen\": ^", std::string(200, 'e') + "é",
                                            std::string("\x01\x7f")};
    // Each text adds 30 entries, one per tag alone and then one with all tags and a birthday.
    // Entry 47 in a failure message is thus text 1 with tag 17, PR_LOCATION. Entries 120 and 121
    // are the group and the empty entry.
    for (const std::string& text : texts) {
        Entry all;
        all.entryId = "0b6e4f0a-1c1e-4c55-9a55-6f7f0d6c8e21";
        for (const PropTag tag : kWritableTags) {
            Entry alone;
            alone.entryId = all.entryId;
            alone.setText(tag, text);
            entries.push_back(alone);
            all.setText(tag, text);
        }
        all.setText(PropTag::PR_BIRTHDAY, "2000-02-29");
        entries.push_back(all);
    }
    Entry group;
    group.kind = EntryKind::Group;
    group.entryId = "g:1";
    group.setText(PropTag::PR_COMMENT, "statusnew");
    // The ids include one that already has a urn:uuid: prefix and one with a line break, so both
    // writers must treat such members alike.
    group.members = {"a", "urn:uuid:b", "c\n"};
    entries.push_back(group);
    entries.push_back(Entry{});  // no id, no text
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The card must be a new one in each round, since writeEntryToCard keeps properties it
        // finds and would carry them over from the entry before.
        vcard::Card card;
        std::string error;
        ASSERT_TRUE(wabsync::writeEntryToCard(entries[i], card, &error)) << error;
        std::string text;
        ASSERT_TRUE(wabsync::writeNewCardText(entries[i], text, &error)) << error;
        EXPECT_EQ(text, vcard::writeCard(card)) << "entry " << i;
    }
    Entry notADate;
    notADate.setText(PropTag::PR_BIRTHDAY, "2000-13-01");
    std::string text;
    std::string error;
    EXPECT_FALSE(wabsync::writeNewCardText(notADate, text, &error));
    EXPECT_NE(error.find("2000-13-01"), std::string::npos);
}

}  // namespace
