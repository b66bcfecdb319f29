// The shape of a journal statement, read word by word through the one scanner of statement
// texts (statement_text.h) after the dialect adapter translated it: which table an insert or an
// update writes, the whole numbers it gives to columns, and an update's condition when it names
// one record by a column. Comments never count, and a word inside a literal is no word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace upload {

struct StatementShape {
    enum class Kind { Other, Insert, Update };
    Kind kind = Kind::Other;
    // The table written, as named (without a schema), or empty when it is not a plain name.
    std::string table;
    // The columns given a whole number: an insert's listed columns with the number of its one
    // row of values, an update's "set <column> = <number>" assignments.
    std::vector<std::pair<std::string, std::int64_t>> numbers;
    // An update's condition when it is exactly "<column> = <number>" (also "<table>.<column>").
    std::optional<std::pair<std::string, std::int64_t>> key;

    // The number given to the column (any case), if any.
    std::optional<std::int64_t> numberOf(std::string_view column) const;
};

StatementShape readStatementShape(std::string_view statement);

// Whether the statement is a vacuum (its first word, after blanks and comments, any case); only
// the start of the text is read.
bool isVacuum(std::string_view statement);

}  // namespace upload
