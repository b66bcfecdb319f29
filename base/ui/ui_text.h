// The UI texts of every window and module, looked up by tag. The main window installs the
// lookup once its table of UI texts is loaded; until then (and in programs and tests without
// texts) every tag reads as a missing one does: "???: " followed by the tag.
#pragma once

#include <functional>
#include <string>

using UiTextLookup = std::function<std::string(const std::string& tag)>;

// Replaces the lookup; an empty function restores the missing-tag answer. Safe from any thread.
void SetUiTextLookup(UiTextLookup lookup);
std::string GetUiText(const std::string& tag);
// The tag of the text that tells a count: "<tag>_one" (the singular) for one, the tag itself
// for every other count.
std::string UiCountTag(const std::string& tag, long long count);
