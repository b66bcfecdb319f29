// The installed text lookup of the address page.
#include "records/address/address_page_texts.h"

#include <memory>
#include <mutex>

namespace addresspage {
namespace {

// Shares one text lookup across threads: the mutex guards only the pointer, and readers hold their
// own reference while calling it.
std::mutex lookupMutex;
std::shared_ptr<const TextLookup> installed;

}  // namespace

void SetTextLookup(TextLookup lookup)
{
    std::lock_guard lock(lookupMutex);
    installed = lookup ? std::make_shared<const TextLookup>(std::move(lookup)) : nullptr;
}

std::string Text(const std::string& tag)
{
    // Calling outside the lock lets a lookup call Text again without deadlock.
    std::shared_ptr<const TextLookup> lookup;
    {
        std::lock_guard lock(lookupMutex);
        lookup = installed;
    }
    return lookup ? (*lookup)(tag) : "???: " + tag;
}

}  // namespace addresspage
