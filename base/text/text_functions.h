// Small text functions used all over the main program: number and date texts, replacing one
// character, splitting at a separator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace apptext {

// The decimal text of the value, with a minus sign when negative.
std::string IntToText(std::int32_t value);

// "YYYY-MM-DD" (a database date, anything may follow) as "DDMMYYYY", for date input boxes;
// an empty text when the input is shorter than ten characters.
std::string DateToDDMMYYYY(std::string_view date);

// Replaces every oldChar of text by newChar (text itself is changed) and returns a copy.
std::string ReplaceChar(std::string& text, char oldChar, char newChar);

// The pieces of text that end at a separator; the rest after the last separator is dropped, and
// a separator at the very first character is not counted. Separators are found without regard
// to the case of A to Z, except that the first search for counting compares exactly. An empty
// separator or a text without separator gives no pieces.
std::vector<std::string> SplitString(std::string_view text, std::string_view separator);

}  // namespace apptext
