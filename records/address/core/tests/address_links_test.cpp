// Mail and web links built from the address page's boxes, and the info text saved without the
// wrap marks of the box that showed it.
#include "records/address/core/address_links.h"
#include "records/address/core/soft_line_breaks.h"

#include <gtest/gtest.h>

#include <vector>

using namespace addresscore;

namespace {

struct LinkCase {
    const char* text;
    std::optional<std::string> url;
};

TEST(AddressLinks, MailtoUrl) {
    const std::vector<LinkCase> cases = {
        {"anna@example.com", "mailto:anna@example.com"},
        {"a@bc", "mailto:a@bc"},
        {"a@b", std::nullopt},           // fewer than four characters
        {"@example.com", std::nullopt},  // "@" first
        {"example.com", std::nullopt},
        {"", std::nullopt},
        {"a@b.de,c@d.de", "mailto:a@b.de,c@d.de"},
        // Nothing in the box can add headers, a body or an attachment to the message.
        {"a@b.de?attach=/etc/passwd&body=x", "mailto:a@b.de%3Fattach%3D%2Fetc%2Fpasswd%26body%3Dx"},
        {"a@b.de#x", "mailto:a@b.de%23x"},
        {" a@b.de", "mailto:%20a@b.de"},  // the text is taken as it stands
        {"m\xC3\xBCller@b.de", "mailto:m%C3%BCller@b.de"},
        {"50%@b.de", "mailto:50%25@b.de"},
    };
    for (const LinkCase& c : cases)
        EXPECT_EQ(MailtoUrl(c.text), c.url) << '"' << c.text << '"';
}

TEST(AddressLinks, WebUrl) {
    const std::vector<LinkCase> cases = {
        {"www.example.com", "http://www.example.com"},
        {"HTTP://Example.com/Path", "HTTP://Example.com/Path"},
        {"https://secure.example.com", "https://secure.example.com"},
        {"HtTpS://x.de", "HtTpS://x.de"},
        {"ftp://files.example.com", "http://ftp://files.example.com"},  // another scheme is no scheme
        {"file:///etc/passwd", "http://file:///etc/passwd"},
        {"abc", "http://abc"},
        {"ab", std::nullopt},
        {"  ", std::nullopt},
        {"  example.de \r\n", "http://example.de"},
        {"example.de/a b\"<x>", "http://example.de/a%20b%22%3Cx%3E"},
        {"x.de/100%", "http://x.de/100%25"},
        {"x.de/%41%4", "http://x.de/%41%254"},
        {"m\xC3\xBCnchen.de", "http://m\xC3\xBCnchen.de"},
    };
    for (const LinkCase& c : cases)
        EXPECT_EQ(WebUrl(c.text), c.url) << '"' << c.text << '"';
}

TEST(SoftLineBreaks, WrapMarksAreRemovedAndRealBreaksKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a long line that was \r\r\nwrapped twice by \r\r\nthe box", "a long line that was wrapped twice by the box"},
        {"first\r\nsecond\nthird", "first\r\nsecond\nthird"},
        {"end of line\r\r\n\r\nnext paragraph", "end of line\r\nnext paragraph"},
        {"typed\xE2\x80\xA8" "break", "typed\nbreak"},
        {"\r\r\n", ""},
        {"\r\r", "\r\r"},
        {"", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const auto& [text, saved] : cases)
        EXPECT_EQ(RemoveSoftLineBreaks(text), saved);
}

}  // namespace
