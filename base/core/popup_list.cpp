// Adding to and removing from the popup list.
#include "base/core/popup_list.h"

#include <algorithm>

bool PopupList::Add(WForm* form)
{
    if (!form)
        return false;
    forms_.push_back(form);
    return true;
}

bool PopupList::Remove(WForm* form)
{
    const auto it = std::find(forms_.begin(), forms_.end(), form);
    if (it == forms_.end())
        return false;
    forms_.erase(it);
    return true;
}
