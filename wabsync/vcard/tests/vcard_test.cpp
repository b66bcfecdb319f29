// The vCard reader and writer: awkward texts read back unchanged through text, structured and
// parameter values, folded lines stay within 75 octets on character boundaries, properties and
// parameters the code does not know survive a rewrite, and malformed text is refused with a
// reason.
#include "wabsync/vcard/vcard.h"
#include "wabsync/vcard/vcard_text.h"

#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

namespace {

using vcard::Card;
using vcard::Property;

// The count is in pieces, not octets: repeat("ä", 100) is 200 octets long. A count of zero or less
// gives an empty string.
std::string repeat(std::string_view piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Every awkward text the address book must carry unchanged.
const std::vector<std::string>& awkwardTexts()
{
    // The list is built on the first call and shared by reference afterwards. A trailing backslash
    // is there because, left unescaped, it would swallow the ';' after it in a structured value.
    // The text that starts with a backslash and an n must not turn into a line break, and the
    // carets and quotes matter most inside parameter values.
    static const std::vector<std::string> texts = {
        "Müller-Lüdenscheidt, Jürgen",
        "Grüße; Straße\\Weg",
        "emoji 😀🎉 and 👩‍👩‍👧",
        "a,b;c\\d",
        "ends with a backslash\\",
        "\\n is not a line break",
        "first line\nsecond line\n\nfourth line",
        "^caret \"quoted\" ^n",
        std::string(200, 'x'),
        repeat("ä", 100),                // 200 octets of two-octet characters
        repeat("x😀", 40),               // four-octet characters at every offset
        repeat(",", 150),                // escapes wherever a fold could fall
        repeat("ab€", 50) + "\n" + repeat("ö;", 40),
        "",
    };
    return texts;
}

// VERSION is put in first because parseCards refuses a card without one. It counts as a property,
// so a card read back holds one more than the caller passed in.
Card cardWith(std::vector<Property> properties)
{
    Card card;
    card.properties.push_back(Property{"", "VERSION", {}, "4.0"});
    for (Property& p : properties)
        card.properties.push_back(std::move(p));
    return card;
}

// A failed parse is recorded, but the caller goes on with an empty card. Callers therefore ASSERT
// the number of properties before they look into the card.
Card readOne(const std::string& text)
{
    std::vector<Card> cards;
    vcard::ParseError error;
    EXPECT_TRUE(vcard::parseCards(text, cards, &error)) << error.line << ": " << error.message << "\n" << text;
    EXPECT_EQ(cards.size(), 1u);
    return cards.empty() ? Card{} : cards.front();
}

// Every physical line: CRLF ended, at most 75 octets, whole UTF-8 characters, no escape cut.
void expectWellFolded(const std::string& text)
{
    // The ASSERTs below leave only this function, not the test that called it, so the caller still
    // runs its own checks after a failure.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "line without CRLF";
        // The line is measured without its CRLF but with the leading space of a continuation, so
        // that space counts towards the 75 octets.
        const std::string_view line(text.data() + start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
        for (std::size_t pos = 0; pos < line.size();) {
            char32_t code = 0;
            const std::size_t step = win::decodeUtf8Step(line, pos, &code);
            // A step of 0 means that no whole character starts here, as when a fold has split one.
            // Stopping is also necessary because pos would no longer move and the loop would not
            // end.
            ASSERT_NE(step, 0u) << "character cut at a fold: " << line;
            pos += step;
        }
        // Backslashes at the end of a line pair up from left to right. An even run, such as the
        // two of an escaped backslash, is complete, while an odd one means that the last backslash
        // has lost its partner to the next line.
        std::size_t backslashes = 0;
        while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\')
            ++backslashes;
        // The test on the size keeps the index inside the text on the last line. The leading space
        // tells that the next line continues this one.
        if (end + 2 < text.size() && text[end + 2] == ' ') {
            EXPECT_EQ(backslashes % 2, 0u) << "escape cut at a fold: " << line;
        }
        start = end + 2;
    }
}

TEST(VCardText, AwkwardTextsReadBackUnchangedInEveryKindOfValue)
{
    for (const std::string& text : awkwardTexts()) {
        SCOPED_TRACE(text);
        // A property's value is stored as it stands in the file, so the caller escapes it.
        // Parameter values are handed over plain, as in the ADR below, and the writer has to quote
        // or encode them itself.
        Property note{"", "NOTE", {}, vcard::escapeText(text)};
        Property name{"", "N", {}, vcard::joinEscaped({vcard::escapeText(text), vcard::escapeText("Anna"), "", "", ""}, ';')};
        Property labelled{"work", "ADR", {{"LABEL", {text}}, {"TYPE", {"work", text}}}, ";;Street;;;;"};
        const std::string written = vcard::writeCard(cardWith({note, name, labelled}));
        expectWellFolded(written);

        const Card card = readOne(written);
        ASSERT_EQ(card.properties.size(), 4u);
        EXPECT_EQ(vcard::unescapeText(card.find("NOTE")->value), text);
        const std::vector<std::string> components = vcard::structuredTexts(card.find("N")->value);
        // Escaped separators inside the text must not add components, and the three empty ones at
        // the end must not be lost. With the empty text the value is ";Anna;;;", which still has
        // five.
        ASSERT_EQ(components.size(), 5u);
        EXPECT_EQ(components[0], text);
        EXPECT_EQ(components[1], "Anna");
        const Property& adr = *card.find("ADR");
        EXPECT_EQ(adr.group, "work");
        EXPECT_EQ(adr.parameterValues("LABEL"), std::vector<std::string>{text});
        EXPECT_EQ(adr.parameterValues("type"), (std::vector<std::string>{"work", text}));
        // Equal text here means that reading loses nothing the writer depends on, and that quoting
        // and folds come out the same each time.
        EXPECT_EQ(vcard::writeCard(card), written) << "a second write differs from the first";
    }
}

TEST(VCardText, LineBreaksOfEveryKindBecomeOneEscapeAndControlsAreLeftOut)
{
    // CRLF counts as one break, so the three breaks give three escapes rather than four.
    EXPECT_EQ(vcard::escapeText("a\r\nb\rc\nd"), "a\\nb\\nc\\nd");
    EXPECT_EQ(vcard::escapeText("tab\there\x01\x7f"), "tab\there");
    // A capital N after the backslash is a line break too, and a backslash before a character that
    // needs no escape is simply dropped.
    EXPECT_EQ(vcard::unescapeText("a\\Nb\\:c"), "a\nb:c");
    // A URI value gets percent-encoding instead of backslashes for its line break, and its space
    // is left alone.
    EXPECT_EQ(vcard::uriValue("http://x.de/a b\n"), "http://x.de/a b%0A");
}

TEST(VCardText, StructuredAndListValuesSplitOnlyAtUnescapedSeparators)
{
    // The first ';' is escaped and stays in "a;b". The two backslashes after c are one complete
    // escape, so the ';' behind them does separate. The comma does not split a structured value,
    // and the final ';' leaves an empty last component.
    EXPECT_EQ(vcard::structuredTexts("a\\;b;c\\\\;d,e;"), (std::vector<std::string>{"a;b", "c\\", "d,e", ""}));
    EXPECT_EQ(vcard::listTexts("work\\,home,x\\;y"), (std::vector<std::string>{"work,home", "x;y"}));
    // Even an empty value splits into one empty piece.
    EXPECT_EQ(vcard::splitEscaped("", ';'), std::vector<std::string>{""});
}

TEST(VCardReader, UnknownPropertiesAndParametersSurviveARewrite)
{
    const std::string text =
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "UID:1234\r\n"
        "item1.X-SOMETHING;X-PARAM=\"a,b:c;d\";TYPE=work,home:raw\\,value;kept\r\n"
        "item1.X-ABLABEL:Büro\r\n"
        "TEL;VALUE=uri;PREF=1;TYPE=\"voice,cell\":tel:+49-221-1234\r\n"
        "PHOTO:data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk\r\n"
        " +M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\n"
        "x-lower-case;x-p=v:  spaced value\t\r\n"
        "END:VCARD\r\n";
    const Card card = readOne(text);
    // BEGIN and END are not stored as properties but VERSION is, so X-SOMETHING stands at index 2
    // and the last line at index 6.
    ASSERT_EQ(card.properties.size(), 7u);
    const Property& unknown = card.properties[2];
    EXPECT_EQ(unknown.group, "item1");
    EXPECT_EQ(unknown.name, "X-SOMETHING");
    // The quotes keep the comma, colon and semicolon inside one value. Without them the colon
    // would end the parameters and start the property's value.
    EXPECT_EQ(unknown.parameterValues("x-param"), std::vector<std::string>{"a,b:c;d"});
    EXPECT_EQ(unknown.value, "raw\\,value;kept");
    EXPECT_TRUE(card.find("TEL")->hasParameterValue("TYPE", "VOICE,CELL"));
    EXPECT_EQ(card.properties[6].value, "  spaced value\t");

    // The fields are compared instead of the text because the two cannot be equal: the PHOTO line
    // comes in with 88 octets before its fold, and the writer folds at 75.
    const Card again = readOne(vcard::writeCard(card));
    ASSERT_EQ(again.properties.size(), card.properties.size());
    for (std::size_t i = 0; i < card.properties.size(); ++i) {
        const Property& a = card.properties[i];
        const Property& b = again.properties[i];
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.value, b.value);
        ASSERT_EQ(a.parameters.size(), b.parameters.size());
        for (std::size_t k = 0; k < a.parameters.size(); ++k) {
            EXPECT_EQ(a.parameters[k].name, b.parameters[k].name);
            EXPECT_EQ(a.parameters[k].values, b.parameters[k].values);
        }
    }
}

TEST(VCardReader, ReadsSeveralCardsWithBareLineFeedsAndTabContinuations)
{
    std::vector<Card> cards;
    // The tab that marks a continuation is removed with the line break and nothing takes its
    // place, hence "AnnaMaria" without a space. The second card also shows that lower case is
    // accepted and that the last line needs no line break.
    ASSERT_TRUE(vcard::parseCards("BEGIN:VCARD\nVERSION:3.0\nFN:Anna\n\tMaria\nEND:VCARD\n\n"
                                  "begin:vcard\nversion:4.0\nfn:Bob\nend:vcard", cards));
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].find("FN")->value, "AnnaMaria");
    EXPECT_EQ(cards[1].find("fn")->value, "Bob");
}

TEST(VCardReader, MalformedTextIsRefusedWithTheLineAndTheReason)
{
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const std::string head = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    const std::vector<Case> cases = {
        {"", 0, "no vCard"},
        {"\r\n\r\n", 0, "no vCard"},
        {head + "FN:Ab\xC3(\r\nEND:VCARD\r\n", 3, "UTF-8"},
        {head + "FN:\xF0\x9F\x98\r\nEND:VCARD\r\n", 3, "UTF-8"},
        {head + std::string("FN:a\0b\r\n", 8) + "END:VCARD\r\n", 3, "NUL"},
        {head + "FN:a\rb\r\nEND:VCARD\r\n", 3, "carriage return"},
        {" FN:x\r\n" + head + "END:VCARD\r\n", 1, "continuation"},
        {head + "FN Anna\r\nEND:VCARD\r\n", 3, "no ':'"},
        {head + "F_N:Anna\r\nEND:VCARD\r\n", 3, "property name"},
        {head + "a.b.FN:Anna\r\nEND:VCARD\r\n", 3, "property name"},
        {head + ".FN:Anna\r\nEND:VCARD\r\n", 3, "group name"},
        {head + "TEL;WORK:123\r\nEND:VCARD\r\n", 3, "has no '='"},
        {head + "TEL;=x:123\r\nEND:VCARD\r\n", 3, "parameter name"},
        {head + "TEL;TYPE=\"work:123\r\nEND:VCARD\r\n", 3, "not closed"},
        {head + "TEL;TYPE=wo\"rk\":123\r\nEND:VCARD\r\n", 3, "double quote"},
        {head + "TEL;TYPE=\"work\"x:123\r\nEND:VCARD\r\n", 3, "neither"},
        {head + "TEL;TYPE=work\r\nEND:VCARD\r\n", 3, "no ':'"},
        {"FN:Anna\r\n" + head + "END:VCARD\r\n", 1, "outside any card"},
        {"END:VCARD\r\n", 1, "outside any card"},
        {head + "BEGIN:VCARD\r\nEND:VCARD\r\nEND:VCARD\r\n", 3, "inside the card begun on line 1"},
        {"BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", 1, "does not begin a vCard"},
        {head + "END:VEVENT\r\n", 3, "does not end"},
        {head + "FN:Anna\r\n", 1, "has no END"},
        {"BEGIN:VCARD\r\nFN:Anna\r\nEND:VCARD\r\n", 1, "no VERSION"},
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n", 1, "2.1 is not supported"},
        {head + "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\n", 4, "has no END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The vector starts with one card so that the check below proves a failed parse empties
        // it. In the last case this also covers the complete first card, which is not handed over
        // when a later one is refused.
        std::vector<Card> cards(1);
        vcard::ParseError error;
        EXPECT_FALSE(vcard::parseCards(c.text, cards, &error));
        EXPECT_TRUE(cards.empty());
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
    }
}

}  // namespace
