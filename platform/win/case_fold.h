// Case folding for every comparison of names and texts that ignores case: registry names, file
// patterns, LIKE and the pickers' type-ahead and sorting. One fixed table of upper/lower pairs
// (ASCII, Latin-1, Latin Extended-A and Additional, Greek, Cyrillic, full-width Latin), not the
// C library's locale, so a folded form stored on disk never changes. ß has no single upper case
// and stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace win {

// The upper-case partner of a letter; any other character unchanged. Dotless i gives I and
// final sigma gives capital sigma.
char32_t foldUpper(char32_t c);
// The lower-case partner of a letter; any other character unchanged. Besides the pairs: dotted
// capital I gives i, long s gives s, the micro sign gives mu, final sigma gives sigma and
// capital sharp s gives ß.
char32_t foldLower(char32_t c);

// The text with every character upper-folded; bytes that start no UTF-8 character pass through.
std::string foldUpperText(std::string_view text);
// Below zero, zero or above zero as `a` sorts before, with or after `b` once both are
// lower-folded (by code point; a malformed byte sorts as itself).
int compareFolded(std::string_view a, std::string_view b);

}  // namespace win
