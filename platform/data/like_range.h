// The index ranges of a LIKE pattern: the literal text a pattern of the dialect's like() starts
// with gives bounds that every matching text lies within, so a statement can add them and let
// SQLite seek in an index on a NOCASE column instead of reading every row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

struct LikeRange {
    std::string low;   // text >= low
    std::string high;  // text < high
    bool rare = false;  // only texts with a character outside ASCII in the prefix's place
};

// For a pattern of the dialect's like() (no ESCAPE clause; "[%]", "[_]" and "[[]" stand for
// their character), ranges, compared under NOCASE, that together hold every text it matches:
// the literal start of the pattern, lower-folded, up to the same with its last character
// raised; and, where like() lets a character outside ASCII match a letter of that start (the
// capital I with dot matches "i", the long s "s"; NOCASE folds ASCII only), the range of texts
// with that character in its place. Only printable ASCII without the apostrophe or backslash
// counts as a literal start. Empty when the pattern starts with none.
std::vector<LikeRange> likePrefixRanges(std::string_view pattern);

}  // namespace data
