// The UI texts of the address page, looked up by tag in the loaded text table. The main window
// installs the lookup once its texts are loaded; until then every tag reads as a missing one:
// "???: " followed by the tag.
#pragma once

#include <functional>
#include <string>

namespace addresspage {

using TextLookup = std::function<std::string(const std::string& tag)>;

// Replaces the lookup; an empty function restores the missing-tag answer. Safe from any thread.
void SetTextLookup(TextLookup lookup);
std::string Text(const std::string& tag);

}  // namespace addresspage
