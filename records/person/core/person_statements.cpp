// Statement texts and small rules of the person page.
#include "records/person/core/person_statements.h"

#include "base/text/sql_escape.h"
#include "platform/win/entry_date.h"
#include "platform/win/format_message.h"
#include "records/address/core/field_save.h"

#include <cctype>
#include <limits>

namespace personcore {
namespace {

// Builds the SQL texts and small decisions of the person page from plain values and returns them;
// it runs no statement itself. For a birthdate, DecideBirthdate first compares the box with the
// stored digits and yields an edit kind plus a date, and BirthdateStatements then turns that date
// into updates. The statement lists come back in the order they are to run. The saves of a text, a
// birthdate and a default person end with the same change-date update of the address.
bool allDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values, which umlauts can have.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string trimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks only has no first character to cut from, so it becomes empty; IsBlankText
    // relies on this.
    if (first == std::string_view::npos)
        return {};
    // For " Fink " first is 1 and the last non-blank is 4, so four characters are taken. Tabs and
    // line breaks are not trimmed.
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string addressChanged(std::int64_t addressId)
{
    return win::formatMessage("update address set datechanged = now() where addressid = %1!d!", {addressId});
}

}  // namespace

std::optional<std::string> BirthdateFromDigits(std::string_view digits)
{
    // This check comes first because it guarantees eight digits, which the fixed substr positions
    // below depend on.
    if (!win::entryDateFromDigits(digits))
        return std::nullopt;
    // "24121975" is cut into "1975", "12" and "24" and joined as "1975-12-24".
    return std::string(digits.substr(4, 4)) + "-" + std::string(digits.substr(2, 2)) + "-" +
           std::string(digits.substr(0, 2));
}

std::string DigitsFromDate(std::string_view date)
{
    // The length is tested first, so the fixed positions after it exist. Only the shape is checked
    // here, not the calendar.
    if (date.size() < 10 || date[4] != '-' || date[7] != '-' || !allDigits(date.substr(0, 4)) ||
        !allDigits(date.substr(5, 2)) || !allDigits(date.substr(8, 2)))
        return {};
    return std::string(date.substr(8, 2)) + std::string(date.substr(5, 2)) + std::string(date.substr(0, 4));
}

BirthdateDecision DecideBirthdate(std::string_view stored, std::string_view textNow)
{
    const std::optional<std::string> typed = addresscore::ChangedTextValue(stored, textNow);
    // No value from ChangedTextValue means the text is unchanged; the default decision is
    // Unchanged with an empty date.
    if (!typed)
        return {};
    if (typed->empty())
        return {BirthdateEdit::Clear, {}};
    if (std::optional<std::string> date = BirthdateFromDigits(*typed))
        return {BirthdateEdit::Store, *date};
    // The date is empty for Invalid as well as for Clear, so a caller must look at edit before
    // passing date on: BirthdateStatements would write NULL for it.
    return {BirthdateEdit::Invalid, {}};
}

std::vector<std::string> PersonTextStatements(std::string_view column, std::string_view value,
                                              std::int64_t personId, std::int64_t addressId,
                                              const std::optional<std::string>& salutation)
{
    // The column name goes into the statement unquoted and unescaped, so anything but a plain
    // identifier ends here with no statements at all, not even the change date.
    if (!apptext::IsPlainIdentifier(column))
        return {};
    const std::string escaped = apptext::EscapeSqlString(value, std::numeric_limits<std::size_t>::max());
    std::vector<std::string> statements{win::formatPrintf("update person set %s = '%s' where personid = %d",
                                                          {std::string(column), escaped, personId})};
    // The salutation is a complete statement of its own and is passed on as it stands, between the
    // person's update and the address's.
    if (salutation)
        statements.push_back(*salutation);
    statements.push_back(addressChanged(addressId));
    return statements;
}

std::vector<std::string> BirthdateStatements(const std::string& date, std::int64_t personId, std::int64_t addressId)
{
    std::string first;
    // NULL must stand without quotes, hence two statement forms instead of one with an empty
    // value.
    if (date.empty())
        first = win::formatMessage("update person set birthdate = NULL where personid = %1!d!", {personId});
    else
        first = win::formatMessage("update person set birthdate = '%1!s!' where personid = %2!d!",
                                   {apptext::EscapeSqlString(date), personId});
    return {first, addressChanged(addressId)};
}

std::string PersonListStatement(std::string_view personSql, std::string_view orderBy)
{
    // The order clause must bring its own leading blank, as kDefaultPersonOrder does. The "?"
    // stays in the text as a parameter to be bound when the statement is opened.
    return std::string(personSql) + "and person.addressid = ?" + std::string(orderBy);
}

std::string PersonProbeStatement(std::string_view personSql)
{
    return std::string(personSql) + " and person.addressid = 0";
}

std::string NewPersonStatement(std::int64_t personId, std::int64_t addressId)
{
    // A new person starts with defaultperson 0; DefaultPersonStatements is what raises it to 1.
    return win::formatMessage("insert into person (personid, addressid, defaultperson) values (%1!d!, %2!d!, %3!d! )",
                              {personId, addressId, 0});
}

std::vector<std::string> DefaultPersonStatements(std::int64_t addressId, std::int64_t personId)
{
    // The order matters: the flag is cleared for the whole address first and then set for the one
    // person. The other way round the address would end with no default person.
    return {win::formatMessage("update person set defaultperson = 0 where addressid = %1!d!", {addressId}),
            win::formatMessage("update person set defaultperson = 1 where personid = %1!d!", {personId}),
            addressChanged(addressId)};
}

std::string RankListStatement(std::string_view statement, bool byText)
{
    // The search runs on an upper-case copy. It has the same length as the original, so the
    // position found there is valid in the untouched text.
    std::string upper(statement);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string result(statement);
    // Everything from the order clause to the end goes. A statement without one must end in white
    // space, because the new clause is appended directly.
    if (const std::size_t at = upper.find("ORDER BY "); at != std::string::npos)
        result.erase(at);
    return result + (byText ? "ORDER BY RANG.RANGTEXT COLLATE LOCALE" : "ORDER BY RANG.RANGVALUE");
}

FreeFieldButtons FreeFieldLinkButtons(std::string_view text)
{
    // The "@" is tested first, so a web address that contains one gets the mail button.
    if (text.find('@') != std::string_view::npos)
        return {true, false};
    if (startsWithNoCase(text, "http://") || startsWithNoCase(text, "www"))
        return {false, true};
    return {};
}

bool IsBlankText(std::string_view text)
{
    return trimBlanks(text).empty();
}

}  // namespace personcore
