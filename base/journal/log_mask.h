// Hides secret values (passwords, password hashes, card and account numbers) in the text of an
// SQL statement before it goes to the debug log. The statement itself is executed and
// journalled unchanged; only its log line is masked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace journal {

struct MaskedStatement {
    std::string text;                 // the statement with each secret value replaced by '***'
    std::vector<std::string> hidden;  // the texts that were hidden, to scrub them from error texts
};

// True for a column whose values are secret: PASSWORD, CCARDNUMBER, CCARDVALID, BANK_ACCOUNT
// and any name containing PASSWORD, PASSWD or PWD, compared without case, quotes or brackets.
bool isSecretColumn(std::string_view name);

// Masks the value of every secret column in "UPDATE ... SET col = value, ...", in
// "INSERT INTO t (cols) VALUES (...), (...)" and in comparisons "col = literal" anywhere. An
// INSERT whose values cannot be matched to named columns has all its literals masked.
MaskedStatement maskSecretValues(std::string_view statement);

// The text with every occurrence of a hidden value of at least three characters replaced by ***.
std::string scrubHiddenValues(std::string text, const std::vector<std::string>& hidden);

}  // namespace journal
