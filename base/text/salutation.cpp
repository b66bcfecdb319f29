// Letter salutations in German and English.
#include "base/text/salutation.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/format_message.h"

namespace apptext {

namespace {

// Chooses the opening line of a letter from the beginning of a person's salutation text.
// languageOf sorts the text into German, English or neither, and BuildSalutation forms the line
// from that, the surname and an optional title. GetSalutation puts a database lookup of the title
// in front of it. Case is ignored for A to Z only; other bytes must match exactly.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool beginsWith(std::string_view text, std::string_view prefix)
{
    // Keeps the index below inside the text; a text shorter than the prefix cannot match.
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (asciiLower(text[i]) != asciiLower(prefix[i]))
            return false;
    }
    return true;
}

bool beginsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes)
{
    for (std::string_view prefix : prefixes) {
        if (beginsWith(text, prefix))
            return true;
    }
    return false;
}

std::string_view trimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

enum class Language { None, German, English };

Language languageOf(std::string_view salutation)
{
    // "Frä" in UTF-8 and in the old code page.
    if (beginsWithAny(salutation, {"Herr", "Frau", "Fr\xC3\xA4", "Fr\xE4"}))
        return Language::German;
    // "Ms" is the usual English salutation of a woman today; it is English like "Mrs".
    if (beginsWithAny(salutation, {"Mr", "Mis", "Ms"}))
        return Language::English;
    return Language::None;
}

}  // namespace

std::string BuildSalutation(std::string_view salutation, const std::optional<std::string>& letterTitle,
                            std::string_view surname)
{
    const Language language = languageOf(salutation);
    const std::string_view name = trimBlanks(surname);
    if (language == Language::English) {
        // Without a surname the person counts as unknown and the general form is used, whatever
        // the salutation says.
        if (name.empty())
            return "Ladies and Gentlemen";
        // "Mrs" also begins with "Mr", so the female forms are tested and all else becomes "Dear
        // Sir".
        const bool female = beginsWithAny(salutation, {"Frau", "Mrs", "Ms", "Madam", "Miss"});
        return female ? "Dear Madam" : "Dear Sir";
    }
    if (language == Language::None)
        return {};
    if (name.empty())
        return "Sehr geehrte Damen und Herren";
    // "Fräulein" is addressed as "Frau" today.
    std::string result = beginsWith(salutation, "Herr") ? "Sehr geehrter Herr " : "Sehr geehrte Frau ";
    // A title of blanks only is skipped, which avoids a gap before the name. "Frau", "Prof." and "
    // Weber " give "Sehr geehrte Frau Prof. Weber".
    if (letterTitle && !trimBlanks(*letterTitle).empty())
        result.append(*letterTitle).append(" ");
    result.append(name);
    return result;
}

std::string GetSalutation(WTransaction* transaction, std::uint32_t titleId, std::string_view salutation,
                          std::string_view surname)
{
    std::optional<std::string> title;
    // Only the German form uses the title, so other languages cost no query. Without a transaction
    // the salutation is built without a title.
    if (languageOf(salutation) == Language::German && transaction) {
        WQuery query(transaction);
        // A failed query or a missing row leaves the title unset, and the salutation is still
        // built. The id enters the statement as an unsigned number, so it needs no quoting.
        if (query.Open(win::formatMessage("select titletextaddr from title where titleid = %1!u!", {titleId}))) {
            if (!query.IsEOF())
                title = query.GetString(1);
            query.Close();
        }
    }
    return BuildSalutation(salutation, title, surname);
}

}  // namespace apptext
