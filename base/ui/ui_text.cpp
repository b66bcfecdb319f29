// The installed UI-text lookup.
#include "base/ui/ui_text.h"

#include <mutex>

namespace {

std::mutex lookupMutex;
UiTextLookup installedLookup;

}  // namespace

void SetUiTextLookup(UiTextLookup lookup)
{
    std::lock_guard lock(lookupMutex);
    installedLookup = std::move(lookup);
}

std::string GetUiText(const std::string& tag)
{
    UiTextLookup lookup;
    {
        // The lookup is copied under the lock but called after its release, so a lookup may itself
        // call GetUiText or SetUiTextLookup without deadlock, and a slow one blocks no other
        // thread.
        std::lock_guard lock(lookupMutex);
        lookup = installedLookup;
    }
    return lookup ? lookup(tag) : "???: " + tag;
}

std::string UiCountTag(const std::string& tag, long long count) { return count == 1 ? tag + "_one" : tag; }
