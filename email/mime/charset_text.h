// Text of a mail in the character set its label names, as UTF-8: the one place where a charset
// label of a text part, of an encoded word in a header or of an attachment name is read.
#pragma once

#include <string>
#include <string_view>

namespace emailmime {

// How the bytes of a label are read, by what ICU's alias table makes of the label:
// - every name of ISO-8859-1 and of code page 1252 ("iso-8859-1", "ISO8859_1", "8859_1",
//   "latin1", "l1", "cp819", "windows-1252", "cp1252", ...) as code page 1252, as mail programs
//   and web browsers read them: 0x80 is the euro sign, not an invisible control character;
// - every name of US-ASCII and UTF-8 ("us-ascii", "ascii", "utf8", ...), an empty label and a
//   label no converter knows as raw 8-bit text of older mail programs is read everywhere in
//   the archive: UTF-8 where it is, code page 1252 for every other byte;
// - every other label with the system's converter; bytes it cannot convert as raw 8-bit text.
// Labels match without regard to case, blanks, "-" and "_"; what follows "//" (an iconv request
// such as "//IGNORE") is no part of the name, and an "x-" before a name ICU does not know is
// left off ("x-cp1252").
std::string CharsetToUtf8(std::string_view bytes, std::string_view label);

// An unstructured header text (a subject, an attachment name) with its encoded words
// ("=?charset?Q?...?=" and "=?charset?B?...?=") decoded through CharsetToUtf8. The blanks
// between two encoded words are dropped; adjacent words of one character set are joined before
// they are read, so a character split between them stays whole. An encoded word without its
// closing "?=", an unknown encoding and the text around the words stay as written (8-bit bytes
// there as raw 8-bit text).
std::string DecodeEncodedWords(std::string_view text);

// A parameter of a structured field's value as RFC 2231 writes a text in a character set:
// "filename*=iso-8859-1'de'%80.txt", or in numbered parts ("filename*0*=...; filename*1=..."),
// percent escapes and the first part's label read through CharsetToUtf8. Empty when the value
// has no such parameter.
std::string ExtendedParameter(std::string_view value, std::string_view name);

}  // namespace emailmime
