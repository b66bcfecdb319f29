// Statements and small rules of the person page: the birthdate typed as eight digits, the
// person list's statements from the configured "person_sql", a new person, the default
// person, the rank list's order and which link button the free field offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace personcore {

// "DDMMYYYY" as "YYYY-MM-DD" when it is eight digits naming a date one may enter
// (win::entryDateFromDigits: 01.01.0001 to 31.12.9999); nullopt for anything else.
std::optional<std::string> BirthdateFromDigits(std::string_view digits);
// "YYYY-MM-DD" (more may follow) as the eight digits "DDMMYYYY" the birthdate box shows; empty
// for a text that is no such date (NULL included).
std::string DigitsFromDate(std::string_view date);

// The statements of a text field's save: the whole text escaped into the column of the
// person, the recomputed letter salutation when given, the address's change date. Only the
// box's own limit bounds the text; escaping never cuts it. Empty when the column is not a plain
// identifier.
std::vector<std::string> PersonTextStatements(std::string_view column, std::string_view value,
                                              std::int64_t personId, std::int64_t addressId,
                                              const std::optional<std::string>& salutation = std::nullopt);

// What leaving the birthdate box asks for.
enum class BirthdateEdit { Unchanged, Clear, Store, Invalid };
struct BirthdateDecision {
    BirthdateEdit edit = BirthdateEdit::Unchanged;
    std::string date;  // "YYYY-MM-DD" for Store
};
// `stored` is the digits of the birthdate stored for the person, textNow the box's digits; a
// text that equals the stored digits, also with blanks around it, is no change.
BirthdateDecision DecideBirthdate(std::string_view stored, std::string_view textNow);

// The statements of a birthdate save: the date (or NULL for an empty date) and the address's
// change date.
std::vector<std::string> BirthdateStatements(const std::string& date, std::int64_t personId,
                                             std::int64_t addressId);

// The person list of one address: the configured statement, the address condition (appended
// directly, the statement ends in white space) and the order clause.
std::string PersonListStatement(std::string_view personSql, std::string_view orderBy);
// The same statement finding no row, for the list's columns.
std::string PersonProbeStatement(std::string_view personSql);
// The order the list has without a stored sort order.
inline constexpr const char* kDefaultPersonOrder = " order by person.addressid";

std::string NewPersonStatement(std::int64_t personId, std::int64_t addressId);
// The person becomes the one default person of its address; the address's change date.
std::vector<std::string> DefaultPersonStatements(std::int64_t addressId, std::int64_t personId);

// The rank list's statement with its order by number or by text in place of any order it had.
std::string RankListStatement(std::string_view statement, bool byText);

// The link buttons of the free text field: the mail button for a text with an "@", else the
// web button for a text starting with "http://" or "www" (any case), else none.
struct FreeFieldButtons {
    bool mail = false;
    bool web = false;
};
FreeFieldButtons FreeFieldLinkButtons(std::string_view text);

// The header's company text: a company name with blanks only counts as none.
bool IsBlankText(std::string_view text);

}  // namespace personcore
