// Input masks of masked text boxes: "#" is a digit place, "\" takes the next character as a
// literal, "/" is the date separator of the program's language, every other character is a
// literal shown in place ("##\/##", "##/##/####", "##:##"). Plain functions, so the rule is
// testable without a window.
#pragma once

#include <optional>
#include <string>

// The characters a user typed into the mask's places, in order: the shown text without its
// literals and without unfilled places.
std::string MaskExtractInput(const std::string& mask, const std::string& shown);
// The character of each of the mask's places in the shown text, in order, an unfilled place (or
// one beyond the text) as a blank: "1_:_5" gives "1  5" for "##:##". Read by their places,
// "1_:_5" is not mistaken for "15:__".
std::string MaskPlaces(const std::string& mask, const std::string& shown);
// The shown text with its literals and each place where it stands, an unfilled place as a
// blank: "1_:_5" gives "1 : 5".
std::string MaskShownInPlace(const std::string& mask, const std::string& shown);
// The text shown for input characters: the digits of `input` fill the places in order
// (anything else in `input` is skipped, so "04.05.2023" and "04052023" show the same);
// unfilled places show as `blank`.
std::string MaskFormat(const std::string& mask, const std::string& input, char blank = ' ');
// The mask in the syntax of Qt's input masks, digits optional in every place.
std::string MaskToQtInputMask(const std::string& mask);
// The mask with its date separators ("/" not escaped) written as the literal `separator`:
// "##/##/####" becomes "##\.##\.####" for '.'; an escaped "\/" stays a slash.
std::string MaskWithDateSeparator(const std::string& mask, char separator);
// Number of input places of the mask.
int MaskPlaceCount(const std::string& mask);
// What a paste puts into a date mask (eight places, date separators "/"): the digits DDMMYYYY of
// a date written whole (win::entryDigitsFromDateText: "2012-10-20" gives "20102012", never
// "20.12.1020"); nothing for another mask or another text, which then goes in as typed.
std::optional<std::string> MaskPastedDate(const std::string& mask, const std::string& pasted);
