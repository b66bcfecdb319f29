// The sender-address list of the settings wizard.
#include "email/settings/core/sender_list.h"

#include "email/settings/core/pop3_port.h"
#include "platform/win/case_fold.h"

#include <algorithm>

namespace emailsettings {

namespace {
// Keeps the rules of the sender list apart from the page's controls. The functions work on a plain
// vector and the selected index, where an index outside the list, such as -1, means no selection.
// Addresses are stored without outer blanks and compared without regard to case. Adding, changing
// and removing return false and leave the list untouched when they refuse.
bool validIndex(const std::vector<std::string>& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}
}  // namespace

std::vector<std::string> CleanSenderList(const std::vector<std::string>& texts)
{
    std::vector<std::string> list;
    for (const std::string& text : texts) {
        std::string trimmed = TrimBlanks(text);
        if (!trimmed.empty())
            list.push_back(std::move(trimmed));
    }
    return list;
}

bool HasSender(const std::vector<std::string>& list, std::string_view text)
{
    const std::string folded = win::foldUpperText(text);
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return win::foldUpperText(entry) == folded; });
}

SenderButtons SenderButtonStates(const std::vector<std::string>& list, int selected, std::string_view typed)
{
    SenderButtons buttons;
    buttons.remove = validIndex(list, selected);
    if (!typed.empty() && !HasSender(list, typed)) {
        buttons.add = true;
        buttons.change = validIndex(list, selected);
    }
    return buttons;
}

bool AddSender(std::vector<std::string>& list, std::string_view typed)
{
    // Trimmed before the comparison, so outer blanks cannot hide a duplicate.
    std::string address = TrimBlanks(typed);
    if (address.empty() || HasSender(list, address))
        return false;
    list.push_back(std::move(address));
    return true;
}

bool ChangeSender(std::vector<std::string>& list, int selected, std::string_view typed)
{
    std::string address = TrimBlanks(typed);
    if (address.empty() || !validIndex(list, selected))
        return false;
    list[static_cast<std::size_t>(selected)] = std::move(address);
    return true;
}

bool RemoveSender(std::vector<std::string>& list, int selected)
{
    if (!validIndex(list, selected))
        return false;
    // The entries behind the removed one move down by one index.
    list.erase(list.begin() + selected);
    return true;
}

}  // namespace emailsettings
