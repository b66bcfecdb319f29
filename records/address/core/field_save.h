// Immediate saving of the address page's fields: when a change is to be written, and the
// statements it writes. A text box writes its trimmed text when it changes the value stored for
// the record, a combo box the item id of the picked entry (the empty entry writes NULL), a check
// box "1" or "0". A person column also renews the address's change date, and a change of
// surname, title or salutation may rewrite the letter salutation in between.
#pragma once

#include "records/address/core/field_bindings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace addresscore {

// The rows a save writes to: the address the edit was typed for and its default person (used for
// person columns only).
struct SaveTarget {
    std::int64_t addressId = 0;
    std::int64_t personId = 0;
};

// The text without leading and trailing blanks (the space character only).
std::string TrimBlanks(std::string_view text);

// Whether the text of a box changes the value stored for its record, the one rule of every box
// that is saved as it is left: nullopt when the text as it stands, or as it is written
// (`written`, the text trimmed as its box trims it), equals the stored value, exactly and with
// case; otherwise the value to write. A box is judged against the value stored for the record it
// shows, never against what it held when it got the focus.
std::optional<std::string> ChangedFromStored(std::string_view stored, std::string_view text, std::string written);

// The rule for a box whose text is written without the space characters around it: the trimmed
// text when it is to be written.
std::optional<std::string> ChangedTextValue(std::string_view stored, std::string_view textNow);

// A combo box's value: the SQL text written ("NULL" or the decimal item id) and the id kept
// as the box's old value (0 for NULL).
struct ComboValue {
    std::string sql;
    std::int64_t id = 0;
};
// selectedIndex < 0 means no selection. Every entry is a value wherever it stands in the list;
// only the empty entry (the list's row 0, whose id is below 1) stands for no value.
ComboValue ComboSelection(int selectedIndex, std::int64_t itemId);

// "1" for a ticked box, "0" otherwise.
std::string CheckBoxValue(bool checked);

// Why the letter salutation is recomputed: after a surname change an empty result is not
// written; after a title or salutation change it is.
enum class SalutationCause { Surname, TitleOrSalutation };

// The statement that stores a recomputed letter salutation, or nullopt when it equals the
// text shown in the salutation box (or is empty after a surname change).
std::optional<std::string> SalutationStatement(std::string_view computed, std::string_view shown,
                                               SalutationCause cause, std::int64_t personId);

// A recomputed letter salutation that is to be stored: the text for the salutation box and
// its statement.
struct SalutationChange {
    std::string text;
    std::string statement;
};
// The letter salutation of the title id (its title for letters read on the connection), the
// salutation text shown and the surname; nullopt when SalutationStatement writes nothing.
std::optional<SalutationChange> RecomputeSalutation(WTransaction* transaction, std::uint32_t titleId,
                                                   std::string_view salutation, std::string_view surname,
                                                   std::string_view shown, SalutationCause cause,
                                                   std::int64_t personId);

// The statements of a text-box save; the value is escaped here (and cut as the 32000-byte
// buffer cuts it). Empty when the column is not a plain identifier. salutation, when given,
// goes between the person update and the change date.
std::vector<std::string> TextFieldStatements(const FieldBinding& binding, std::string_view value,
                                             const SaveTarget& target,
                                             const std::optional<std::string>& salutation = std::nullopt);

// The statements of a combo-box or check-box save; valueSql is written as it is ("NULL", a
// number, "1", "0") and must be one of those forms, or nothing is built.
std::vector<std::string> ValueFieldStatements(const FieldBinding& binding, std::string_view valueSql,
                                              const SaveTarget& target,
                                              const std::optional<std::string>& salutation = std::nullopt);

}  // namespace addresscore
