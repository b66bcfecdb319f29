// The order of texts a reader of the program's language expects: German sorts Ä with A, ß as
// ss and an accented letter after its base letter (Ärzte before Zahn, Özkan before Weiß);
// English likewise. Every connection of the data layer has it as the SQL collation LOCALE,
// used in the ORDER BY of text sorts ("ORDER BY person.surname COLLATE LOCALE"); the stored
// columns keep their own collation (NOCASE), so indexes and the file format stay as they are.
// The programs' own sorts of texts (a grid sorted by a click on its title) use CompareTexts,
// so both orders agree.
//
// The language is the process's: the one the program chose (the main program follows the
// language the user picked, and a switch applies to every later comparison), else the one of
// the locale environment.
#pragma once

#include <string_view>

struct sqlite3;

namespace data {

// The collation's name in statements.
inline constexpr const char* kTextCollation = "LOCALE";

// 7 (German) sorts as German, any other language as English.
void SetTextCollationLanguage(int primaryLanguage);
// The language texts are sorted in now: 7 or 9.
int GetTextCollationLanguage();

// Below zero, zero or above zero as `a` sorts before, with or after `b` in the current
// language. Texts are UTF-8 (an ill-formed byte sorts as a replacement character). Only equal
// texts compare equal, so a sort by it is fully determined: letters that differ in case or
// accent alone sort next to each other, lower case first.
int CompareTexts(std::string_view a, std::string_view b);

// Registers LOCALE on a raw connection; false when SQLite refused it.
bool registerTextCollation(sqlite3* db);

}  // namespace data
