// Charset labels and encoded words.
#include "email/mime/charset_text.h"

#include "email/mime/header_lookup.h"
#include "email/store/attachment_names.h"
#include "platform/win/cp1252.h"
#include "platform/win/text_codec.h"

#include <gmime/gmime.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace emailmime {

namespace {

// The label as the alias tables know it: without surrounding blanks and quotes, in lower case,
// and without what follows "//", a request to an iconv converter ("latin1//IGNORE") that is no
// part of the name.
std::string normalLabel(std::string_view label)
{
    label = label.substr(0, label.find("//"));
    const std::size_t first = label.find_first_not_of(" \t\"");
    const std::size_t last = label.find_last_not_of(" \t\"");
    std::string out(first == std::string_view::npos ? std::string_view() : label.substr(first, last - first + 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The converter ICU's alias table names for a label (a label matches whatever its case, blanks,
// "-" and "_"), or empty for a label ICU does not know. A label ICU does not know with the "x-"
// of a private name ("x-cp1252") is looked up without it.
std::string converterName(const std::string& label)
{
    for (const std::string& tried : {label, label.starts_with("x-") ? label.substr(2) : std::string()}) {
        UErrorCode status = U_ZERO_ERROR;
        const char* converter = tried.empty() ? nullptr : ucnv_getAlias(tried.c_str(), 0, &status);
        if (U_SUCCESS(status) && converter != nullptr)
            return converter;
    }
    return {};
}

// How the bytes of a label are read (see CharsetToUtf8): by what the converter's alias table
// makes of the label, so that every name of a character set reads its bytes alike.
enum class LabelKind { CodePage, Raw, Converter };

LabelKind kindOf(const std::string& label)
{
    if (label.empty())
        return LabelKind::Raw;
    static const std::string latin1 = converterName("iso-8859-1");
    static const std::string codePage = converterName("windows-1252");
    static const std::string ascii = converterName("us-ascii");
    static const std::string utf8 = converterName("utf-8");
    const std::string converter = converterName(label);
    if (converter.empty())
        return LabelKind::Converter;
    if (converter == latin1 || converter == codePage)
        return LabelKind::CodePage;
    if (converter == ascii || converter == utf8)
        return LabelKind::Raw;
    return LabelKind::Converter;
}

// The bytes of a text whose bytes may be written as the escape character and two hexadecimal
// digits; in Q encoding "_" is a blank.
std::string unescaped(std::string_view text, char escape, bool underscoreIsBlank)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == escape && i + 2 < text.size() ? win::hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? win::hexDigitValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += underscoreIsBlank && text[i] == '_' ? ' ' : text[i];
        }
    }
    return out;
}

std::string decodeB(std::string_view text)
{
    std::string out(text.size() + 3, '\0');
    int state = 0;
    guint32 save = 0;
    const std::size_t written = g_mime_encoding_base64_decode_step(reinterpret_cast<const unsigned char*>(text.data()),
                                                                   text.size(),
                                                                   reinterpret_cast<unsigned char*>(out.data()), &state,
                                                                   &save);
    out.resize(written);
    return out;
}

// One encoded word at `at` ("=?"): its label, its decoded bytes and the position after it.
struct EncodedWord {
    std::string label;
    std::string bytes;
    std::size_t end = 0;
};

std::optional<EncodedWord> encodedWordAt(std::string_view text, std::size_t at)
{
    const std::size_t labelEnd = text.find('?', at + 2);
    if (labelEnd == std::string_view::npos || labelEnd == at + 2 || labelEnd + 2 >= text.size() ||
        text[labelEnd + 2] != '?')
        return std::nullopt;
    const char encoding = static_cast<char>(std::toupper(static_cast<unsigned char>(text[labelEnd + 1])));
    if (encoding != 'Q' && encoding != 'B')
        return std::nullopt;
    const std::size_t close = text.find("?=", labelEnd + 3);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view label = text.substr(at + 2, labelEnd - at - 2);
    label = label.substr(0, label.find('*'));  // a language after the label is not read
    const std::string_view payload = text.substr(labelEnd + 3, close - labelEnd - 3);
    if (label.find_first_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    return EncodedWord{normalLabel(label), encoding == 'Q' ? unescaped(payload, '=', true) : decodeB(payload), close + 2};
}

}  // namespace

std::string CharsetToUtf8(std::string_view bytes, std::string_view label)
{
    const std::string name = normalLabel(label);
    const LabelKind kind = kindOf(name);
    if (kind == LabelKind::CodePage)
        return win::cp1252ToUtf8(bytes);
    if (kind == LabelKind::Converter) {
        gsize written = 0;
        GError* error = nullptr;
        gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                     g_mime_charset_iconv_name(name.c_str()), nullptr, &written, &error);
        if (converted != nullptr) {
            std::string out(converted, written);
            g_free(converted);
            return out;
        }
        g_error_free(error);
    }
    return emailstore::ToUtf8(bytes);
}

std::string DecodeEncodedWords(std::string_view text)
{
    std::string out;
    std::string raw;          // text outside the words, not yet read
    std::string label;        // of the words waiting to be read together
    std::string wordBytes;
    std::string blanks;       // between the last word and what follows
    auto flushWords = [&] {
        if (!label.empty() || !wordBytes.empty())
            out += CharsetToUtf8(wordBytes, label);
        label.clear();
        wordBytes.clear();
    };
    auto flushRaw = [&] {
        out += emailstore::ToUtf8(raw);
        raw.clear();
    };
    bool afterWord = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "=?") == 0) {
            if (std::optional<EncodedWord> word = encodedWordAt(text, i)) {
                if (!afterWord) {
                    flushRaw();
                } else if (word->label != label) {
                    flushWords();
                }
                // The blanks between two words are dropped.
                blanks.clear();
                label = word->label;
                wordBytes += word->bytes;
                afterWord = true;
                i = word->end;
                continue;
            }
        }
        const char c = text[i];
        if (afterWord && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            blanks += c;
            ++i;
            continue;
        }
        if (afterWord) {
            flushWords();
            raw += blanks;
            blanks.clear();
            afterWord = false;
        }
        raw += c;
        ++i;
    }
    flushWords();
    raw += blanks;
    flushRaw();
    return out;
}

std::string ExtendedParameter(std::string_view value, std::string_view name)
{
    const std::string stem = std::string(name) + "*";
    std::string label;
    std::string bytes;
    // The first part carries the label and the language before two apostrophes.
    const auto first = [&](const std::string& part) {
        const std::size_t labelEnd = part.find('\'');
        const std::size_t languageEnd = labelEnd == std::string::npos ? std::string::npos : part.find('\'', labelEnd + 1);
        if (languageEnd == std::string::npos)
            return unescaped(part, '%', false);
        label = part.substr(0, labelEnd);
        return unescaped(std::string_view(part).substr(languageEnd + 1), '%', false);
    };
    if (std::string whole = ParameterValue(value, stem); !whole.empty()) {
        bytes = first(whole);
    } else {
        for (int n = 0;; ++n) {
            const std::string numbered = stem + std::to_string(n);
            if (std::string part = ParameterValue(value, numbered + "*"); !part.empty())
                bytes += n == 0 ? first(part) : unescaped(part, '%', false);
            else if (std::string plain = ParameterValue(value, numbered); !plain.empty())
                bytes += plain;
            else
                break;
        }
    }
    return bytes.empty() ? std::string() : CharsetToUtf8(bytes, label);
}

}  // namespace emailmime
