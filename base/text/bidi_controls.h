// Characters that change the direction in which the text around them is shown. In a file name
// they can make "photo<RLO>gnp.exe" read as "photoexe.png", so names that come from outside
// (mail attachments, stored history attachments) lose them before they name a file.
#pragma once

#include <string>
#include <string_view>

namespace apptext {

// True for the embeddings and overrides U+202A-U+202E, the isolates U+2066-U+2069, the marks
// U+200E, U+200F and the Arabic letter mark U+061C.
bool IsBidiControl(char32_t code);

// The UTF-8 text without those characters; bytes that are not UTF-8 stay as they are.
std::string RemoveBidiControls(std::string_view text);

}  // namespace apptext
