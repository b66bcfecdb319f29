// The UI texts the shared dialogs show, looked up by tag. The table of UI texts installs its
// lookup once it is loaded; until then every tag reads as a missing one does: "???: " followed
// by the tag.
#pragma once

#include <functional>
#include <string>

using UiTextLookup = std::function<std::string(const std::string& tag)>;

// Replaces the lookup; an empty function restores the missing-tag answer. Safe from any thread.
void SetUiTextLookup(UiTextLookup lookup);
std::string GetUiText(const std::string& tag);
