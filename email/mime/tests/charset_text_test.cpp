// Charset labels read in one place: every name of ISO-8859-1 as code page 1252 (0x80 is the euro
// sign), every name of US-ASCII and UTF-8 as raw 8-bit text, others through the converter;
// encoded words in Q and B encoding, joined when adjacent, left alone when broken; RFC 2231
// parameters.
#include "email/mime/charset_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    std::string input;
    std::string label;
    std::string utf8;
};

TEST(CharsetText, LabelsReadTheirBytes)
{
    const Case cases[] = {
        {"\x80 5", "iso-8859-1", "\xE2\x82\xAC 5"},
        {"\x80", " ISO-8859-1 ", "\xE2\x82\xAC"},
        {"\x80", "latin1", "\xE2\x82\xAC"},
        {"\x80", "l1", "\xE2\x82\xAC"},
        {"\x80", "windows-1252", "\xE2\x82\xAC"},
        {"\x84\x93", "iso_8859-1", "\xE2\x80\x9E\xE2\x80\x9C"},
        {"K\xF6ln", "iso-8859-1", "K\xC3\xB6ln"},
        {"\x80", "us-ascii", "\xE2\x82\xAC"},
        {"K\xC3\xB6ln", "us-ascii", "K\xC3\xB6ln"},  // UTF-8 under an ASCII label keeps its letters
        {"K\xC3\xB6ln", "", "K\xC3\xB6ln"},
        {"K\xF6ln", "utf-8", "K\xC3\xB6ln"},
        {"K\xF6ln", "x-unbekannt", "K\xC3\xB6ln"},
        {"\xA4", "iso-8859-15", "\xE2\x82\xAC"},
        {"\xE4\xC1", "koi8-r", "\xD0\x94\xD0\xB0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emailmime::CharsetToUtf8(c.input, c.label), c.utf8) << c.label << ": " << c.input;
}

// Every name the alias table knows for ISO-8859-1 or code page 1252 reads 0x80 as the euro sign
// and 0x84 as the low quotation mark; every name of US-ASCII or UTF-8 reads raw 8-bit text; an
// iconv request after "//" is no part of the name; other names keep their own character set.
TEST(CharsetText, EveryNameOfACharacterSetReadsItsBytesAlike)
{
    const std::string euroAndQuote = "\xE2\x82\xAC\xE2\x80\x9E";
    const Case cases[] = {
        {"\x80\x84", "ISO8859_1", euroAndQuote},
        {"\x80\x84", "8859_1", euroAndQuote},
        {"\x80\x84", "iso_8859_1", euroAndQuote},
        {"\x80\x84", "ISO88591", euroAndQuote},
        {"\x80\x84", "latin1//IGNORE", euroAndQuote},
        {"\x80\x84", "Latin-1", euroAndQuote},
        {"\x80\x84", "ISO_8859-1:1987", euroAndQuote},
        {"\x80\x84", "819", euroAndQuote},
        {"\x80\x84", "IBM819", euroAndQuote},
        {"\x80\x84", "csISOLatin1", euroAndQuote},
        {"\x80\x84", "iso-ir-100", euroAndQuote},
        {"\x80\x84", "CP1252", euroAndQuote},
        {"\x80\x84", "x-cp1252", euroAndQuote},
        {"\x80\x84", "Windows-1252//TRANSLIT", euroAndQuote},
        {"K\xC3\xB6ln \x80", "UTF8", "K\xC3\xB6ln \xE2\x82\xAC"},
        {"K\xC3\xB6ln \x80", "utf-8//IGNORE", "K\xC3\xB6ln \xE2\x82\xAC"},
        {"K\xC3\xB6ln \x80", "ANSI_X3.4-1968", "K\xC3\xB6ln \xE2\x82\xAC"},
        {"K\xC3\xB6ln \x80", "cp367", "K\xC3\xB6ln \xE2\x82\xAC"},
        {"\xA4", "ISO8859_15", "\xE2\x82\xAC"},
        {"\xB1", "latin2//IGNORE", "\xC4\x85"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(emailmime::CharsetToUtf8(c.input, c.label), c.utf8) << c.label;
}

TEST(CharsetText, EncodedWordsAreReadByTheirLabel)
{
    const std::pair<std::string, std::string> cases[] = {
        {"=?iso-8859-1?Q?Preis_=80_100?=", "Preis \xE2\x82\xAC 100"},
        {"=?ISO-8859-1?B?gA==?=", "\xE2\x82\xAC"},
        {"=?us-ascii?Q?=80?=", "\xE2\x82\xAC"},
        {"=?iso-8859-1*de?Q?=80?=", "\xE2\x82\xAC"},
        {"Re: =?iso-8859-1?Q?=80?= netto", "Re: \xE2\x82\xAC netto"},
        {"=?utf-8?B?4oKs?=", "\xE2\x82\xAC"},
        {"=?utf-8?Q?=E2=82?= \t=?utf-8?Q?=AC?=", "\xE2\x82\xAC"},  // one character in two words
        {"=?iso-8859-1?Q?a?= =?utf-8?Q?b?=", "ab"},
        {"=?koi8-r?B?8NLJ18XU?=", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"=?iso-8859-1?Q?kaputt ohne Ende", "=?iso-8859-1?Q?kaputt ohne Ende"},
        {"=?iso-8859-1?X?abc?=", "=?iso-8859-1?X?abc?="},
        {"M\xFCller =?iso-8859-1?Q?=80?=", "M\xC3\xBCller \xE2\x82\xAC"},
        {"ohne Wort", "ohne Wort"},
    };
    for (const auto& [text, utf8] : cases)
        EXPECT_EQ(emailmime::DecodeEncodedWords(text), utf8) << text;
}

TEST(CharsetText, ExtendedParametersAreReadByTheirLabel)
{
    const std::pair<std::string, std::string> cases[] = {
        {"attachment; filename*=iso-8859-1''%80%20Liste.txt", "\xE2\x82\xAC Liste.txt"},
        {"attachment; filename*=ISO-8859-1'de'%80.txt", "\xE2\x82\xAC.txt"},
        {"attachment; filename*0*=utf-8''%E2%82; filename*1*=%AC; filename*2=\".txt\"", "\xE2\x82\xAC.txt"},
        {"attachment; filename*0=\"Teil\"; filename*1=\"2.txt\"", "Teil2.txt"},
        {"attachment; filename=\"plain.txt\"", ""},
    };
    for (const auto& [value, utf8] : cases)
        EXPECT_EQ(emailmime::ExtendedParameter(value, "filename"), utf8) << value;
}

}  // namespace
