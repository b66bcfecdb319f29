// Editing the list of accepted sender addresses: entries trimmed of blanks, no two equal
// without regard to case, and which of Add, Change and Remove the typed text allows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace emailsettings {

// The entries a list shows of the given texts: trimmed, empty ones left out, order kept.
std::vector<std::string> CleanSenderList(const std::vector<std::string>& texts);
// True when an entry equals the text without regard to case.
bool HasSender(const std::vector<std::string>& list, std::string_view text);

struct SenderButtons {
    bool add = false, change = false, remove = false;
};
// `selected` is the selected entry's index or -1; `typed` the text as typed.
SenderButtons SenderButtonStates(const std::vector<std::string>& list, int selected, std::string_view typed);

// Appends the typed text, trimmed, unless it is empty or already listed; true when added.
bool AddSender(std::vector<std::string>& list, std::string_view typed);
// Replaces the selected entry by the typed text, trimmed, unless that is empty; true when changed.
bool ChangeSender(std::vector<std::string>& list, int selected, std::string_view typed);
// Removes the selected entry; true when one was selected.
bool RemoveSender(std::vector<std::string>& list, int selected);

}  // namespace emailsettings
