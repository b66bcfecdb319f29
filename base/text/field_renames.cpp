// Reading and applying the field renames of RenameFields.INI.
#include "base/text/field_renames.h"

#include "base/text/sql_escape.h"
#include "base/text/sql_rename_guard.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <array>
#include <climits>

namespace apptext {

namespace {

// Turns the entries of a parsed profile file into a flat list of replacement records and applies
// them to one UI text at a time. ReadRenameRecords and ReadFieldCaptions probe numbered keys of
// their own sections and return plain copies, so the IniFile is not needed afterwards.
// ApplyRenameRecords picks the records of one tag, asks IsSqlText once whether the text is SQL,
// and in that case lets SqlRenameRefusal veto single replacements. A record works on the result of
// those before it, so the order of the list matters.
constexpr std::string_view kGeneral = "General";
constexpr std::string_view kRenames = "Renames";
constexpr std::string_view kReplacements = "Replacements";

// Builds a numbered key name: i = 2 and j = 0 turn the old-text format into "OldText2_0". A format
// with one placeholder leaves j unused.
std::string key(std::string_view format, std::int64_t i, std::int64_t j = 0)
{
    return win::formatMessage(format, {i, j});
}

// The field number i of a key "Tagname<i>_<j>", or -1 for any other key.
std::int64_t fieldOfTagKey(std::string_view name)
{
    // Lower case, because it is compared with the folded name.
    constexpr std::string_view kPrefix = "tagname";
    const std::string folded = foldProfileName(name);
    if (!std::string_view(folded).starts_with(kPrefix))
        return -1;
    std::string_view rest = std::string_view(folded).substr(kPrefix.size());
    std::int64_t field = 0;
    std::size_t digits = 0;
    // At most nine digits are taken, so the number cannot overflow. In a longer number the tenth
    // digit then stands where "_" is required and the key is rejected. "Tagname12_0" gives 12,
    // "Tagname_0" gives -1.
    while (digits < rest.size() && digits < 9 && rest[digits] >= '0' && rest[digits] <= '9')
        field = field * 10 + (rest[digits++] - '0');
    if (digits == 0 || digits >= rest.size() || rest[digits] != '_')
        return -1;
    return field;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Plain ASCII ranges, independent of the locale; the bytes of other UTF-8 characters separate
// words.
bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The words (letters, digits, "_") of the text in lower case, in order.
std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (isWordCharacter(c)) {
            word += asciiLower(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is cleared before the next word
            // is collected.
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

bool endsWithFolded(std::string_view text, std::string_view suffix)
{
    // Only the end of the text is folded; the suffix must be passed in lower case.
    return text.size() >= suffix.size() && foldProfileName(text.substr(text.size() - suffix.size())) == suffix;
}

// Position of occurrence number (from 1; lower numbers count as 1) of oldText; npos when there
// are fewer occurrences or oldText is empty.
std::size_t findOccurrence(const std::string& text, const std::string& oldText, std::int32_t number)
{
    if (oldText.empty())
        return std::string::npos;
    std::size_t at = text.find(oldText);
    // The search resumes behind the whole match, so occurrences do not overlap: in "aaaa" the
    // second "aa" is at position 2.
    for (std::int32_t n = 1; n < number && at != std::string::npos; ++n)
        at = text.find(oldText, at + oldText.size());
    return at;
}

}  // namespace

std::optional<std::vector<RenameRecord>> ReadRenameRecords(const IniFile& file)
{
    std::vector<RenameRecord> records;
    const std::int64_t announced = file.GetInt(kGeneral, "TextReplacements", 0);
    // Nothing announced is a valid file without renames, hence an empty list and not nullopt.
    if (announced <= 0)
        return records;

    // The scan ends at the last field that has any record, also when the file announces more.
    std::int64_t lastField = -1;
    for (const std::string& name : file.Keys(kReplacements))
        lastField = std::max(lastField, fieldOfTagKey(name));

    for (std::int64_t i = 0; i <= lastField && static_cast<std::int64_t>(records.size()) < announced; ++i) {
        for (std::int64_t j = 0;; ++j) {
            RenameRecord record;
            record.TagName = file.GetString(kReplacements, key("Tagname%1!d!_%2!d!", i, j), {}, kRenameValueLimit);
            // An empty tag ends the field, so a gap in j hides the records behind it, while the
            // outer loop goes on with the next field.
            if (record.TagName.empty())
                break;
            record.OldText = file.GetString(kReplacements, key("OldText%1!d!_%2!d!", i, j), {}, kRenameValueLimit);
            record.NewText = file.GetString(kReplacements, key("NewText%1!d!_%2!d!", i, j), {}, kRenameValueLimit);
            // Clamped before narrowing so that a huge number cannot wrap round. A missing number
            // becomes 0, which findOccurrence treats as the first occurrence.
            record.Number = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(file.GetInt(kReplacements, key("Number_%1!d!_%2!d!", i, j), 0), INT32_MIN, INT32_MAX));
            records.push_back(std::move(record));
            // The outer loop checks the count only between fields, so a surplus shows up inside a
            // field. With 2 announced, three records in field 0 give nullopt; two in field 0 and
            // one in field 1 give the first two.
            if (static_cast<std::int64_t>(records.size()) > announced)
                return std::nullopt;
        }
    }
    return records;
}

std::vector<std::pair<std::string, std::string>> ReadFieldCaptions(const IniFile& file)
{
    std::vector<std::pair<std::string, std::string>> captions;
    for (std::int64_t u = 0;; ++u) {
        std::string field = file.GetString(kRenames, key("FieldName%1!d!", u), {}, kRenameValueLimit);
        if (field.empty())
            break;
        captions.emplace_back(std::move(field), file.GetString(kRenames, key("NewText%1!d!", u), {}, kRenameValueLimit));
    }
    return captions;
}

bool IsSqlText(std::string_view tag, std::string_view text)
{
    // The tag is tested first, so a text with such a tag counts as SQL whatever it holds.
    for (std::string_view suffix : {"_sql", "_deleteset0", "_deleteset1", "_updcascade"}) {
        if (endsWithFolded(tag, suffix))
            return true;
    }
    const std::vector<std::string> words = wordsOf(text);
    if (words.empty())
        return false;
    constexpr std::array<std::string_view, 5> kStatementWords = {"select", "insert", "update", "delete", "with"};
    if (std::find(kStatementWords.begin(), kStatementWords.end(), words.front()) == kStatementWords.end())
        return false;
    // The first word alone is not enough: "Update the list" is no SQL text, "update t set a = 1"
    // is.
    return std::any_of(words.begin() + 1, words.end(),
                       [](const std::string& w) { return w == "from" || w == "into" || w == "set"; });
}

std::string ApplyRenameRecords(const std::vector<RenameRecord>& records, std::string_view tag, std::string text,
                               const LogSink& log)
{
    std::optional<bool> sqlText;  // decided on the text as loaded, once a record concerns it
    for (const RenameRecord& record : records) {
        if (record.TagName != tag)
            continue;
        // Kept for all further records of the tag, so a replacement that alters the first word
        // cannot switch the guard off for the next one.
        if (!sqlText)
            sqlText = IsSqlText(tag, text);
        const std::size_t at = findOccurrence(text, record.OldText, record.Number);
        if (at == std::string::npos)
            continue;
        const std::optional<std::string> refusal =
            *sqlText ? SqlRenameRefusal(text, at, record.OldText, record.NewText) : std::nullopt;
        if (refusal) {
            writeLog(log,
                     win::formatMessage("DBMessage::ApplyRenames - replacement refused for SQL text %1!s!: %2!s!",
                                        {tag, *refusal}),
                     1);
            continue;
        }
        // The position is still valid here because the text has not changed since findOccurrence.
        text.replace(at, record.OldText.size(), record.NewText);
    }
    return text;
}

}  // namespace apptext
