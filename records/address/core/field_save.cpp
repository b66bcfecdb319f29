// Statement texts of the address page's field saves.
#include "records/address/core/field_save.h"

#include "platform/win/format_message.h"
#include "base/text/salutation.h"
#include "base/text/sql_escape.h"

namespace addresscore {
namespace {

// NULL or a whole number with an optional minus sign: what a combo or check box may write.
bool isSqlNumberOrNull(std::string_view text) {
    // The match is exact; "null" in lower case falls through to the digit check and is refused.
    if (text == "NULL")
        return true;
    // One minus sign is dropped, so "-5" passes, "-" is left empty and refused, and "--5" fails in
    // the loop.
    if (!text.empty() && text[0] == '-')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Goes with PERSON updates, which cannot set the address's change date themselves; ADDRESS updates
// set it in their own statement.
std::string addressChangedStatement(std::int64_t addressId) {
    return win::formatPrintf("update address set datechanged = now() where addressid = %d", {addressId});
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Without this return a text of blanks would reach substr with npos and throw.
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> ChangedFromStored(std::string_view stored, std::string_view text, std::string written) {
    // Both comparisons are needed. Stored "Berlin " left untouched equals the text, so it is not
    // rewritten just to trim it; typed " Berlin" over stored "Berlin" equals the written form.
    // "berlin" over "Berlin" is written.
    if (text == stored || written == stored)
        return std::nullopt;
    return written;
}

std::optional<std::string> ChangedTextValue(std::string_view stored, std::string_view textNow) {
    return ChangedFromStored(stored, textNow, TrimBlanks(textNow));
}

ComboValue ComboSelection(int selectedIndex, std::int64_t itemId) {
    if (selectedIndex < 0 || itemId < 1)
        return ComboValue{"NULL", 0};
    return ComboValue{std::to_string(itemId), itemId};
}

std::string CheckBoxValue(bool checked) { return checked ? "1" : "0"; }

std::optional<std::string> SalutationStatement(std::string_view computed, std::string_view shown,
                                               SalutationCause cause, std::int64_t personId) {
    // The comparison uses the unescaped text, because that is the form the box shows.
    if (computed == shown)
        return std::nullopt;
    const std::string value = apptext::EscapeSqlString(computed);
    // After a surname change an empty result keeps the stored salutation; after a title or
    // salutation change it passes on to the statement below and clears it.
    if (cause == SalutationCause::Surname) {
        if (computed.empty())
            return std::nullopt;
        return win::formatPrintf("update person set saluttext = '%s' where personid = %d", {value, personId});
    }
    return win::formatMessage("update person set saluttext = '%1!s!' where personid = %2!d!", {value, personId});
}

std::vector<std::string> TextFieldStatements(const FieldBinding& binding, std::string_view value,
                                             const SaveTarget& target,
                                             const std::optional<std::string>& salutation) {
    // The column goes into the SQL as bare text, where escaping would not help, so it must be a
    // plain identifier. An empty list means there is nothing to execute.
    if (!apptext::IsPlainIdentifier(binding.column))
        return {};
    const std::string escaped = apptext::EscapeSqlString(value);
    // An ADDRESS column needs a single statement, and a salutation passed along is not used.
    if (!binding.person)
        return {win::formatPrintf("update address set %s = '%s', datechanged = now() where addressid = %d",
                                  {binding.column, escaped, target.addressId})};
    std::vector<std::string> statements{win::formatPrintf(
        "update person set %s = '%s' where personid = %d", {binding.column, escaped, target.personId})};
    if (salutation)
        statements.push_back(*salutation);
    statements.push_back(addressChangedStatement(target.addressId));
    return statements;
}

std::vector<std::string> ValueFieldStatements(const FieldBinding& binding, std::string_view valueSql,
                                              const SaveTarget& target,
                                              const std::optional<std::string>& salutation) {
    // The value is inserted without quotes, so its form is checked as well as the column.
    if (!apptext::IsPlainIdentifier(binding.column) || !isSqlNumberOrNull(valueSql))
        return {};
    if (!binding.person)
        return {win::formatMessage(
            "update address set %3!s! = %1!s!, datechanged = now() where addressid = %2!d!",
            {valueSql, target.addressId, binding.column})};
    // The placeholders are numbered, so the arguments stand in a different order from the text:
    // column refid, value 2 and person 7 give "update person set refid = 2 where personid = 7".
    std::vector<std::string> statements{win::formatMessage(
        "update person set %3!s! = %1!s! where personid = %2!d!", {valueSql, target.personId, binding.column})};
    if (salutation)
        statements.push_back(*salutation);
    statements.push_back(addressChangedStatement(target.addressId));
    return statements;
}

std::optional<SalutationChange> RecomputeSalutation(WTransaction* transaction, std::uint32_t titleId,
                                                   std::string_view salutation, std::string_view surname,
                                                   std::string_view shown, SalutationCause cause,
                                                   std::int64_t personId) {
    std::string text = apptext::GetSalutation(transaction, titleId, salutation, surname);
    std::optional<std::string> statement = SalutationStatement(text, shown, cause, personId);
    if (!statement)
        return std::nullopt;
    // The text is moved out only now, after the statement was built from it.
    return SalutationChange{std::move(text), std::move(*statement)};
}

}  // namespace addresscore
