// The installed lookup of UI texts for the search terms.
#include "search/terms/search_term_texts.h"

#include <mutex>

namespace search {

namespace {

std::mutex& lookupMutex()
{
    static std::mutex m;
    return m;
}

TextLookup& installedLookup()
{
    static TextLookup lookup;
    return lookup;
}

}  // namespace

void SetTextLookup(TextLookup lookup)
{
    std::lock_guard lock(lookupMutex());
    installedLookup() = std::move(lookup);
}

std::string Text(const std::string& tag)
{
    TextLookup lookup;
    {
        std::lock_guard lock(lookupMutex());
        lookup = installedLookup();
    }
    return lookup ? lookup(tag) : "???: " + tag;
}

}  // namespace search
