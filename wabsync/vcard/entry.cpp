// The marks of the program's own address-book entries.
#include "wabsync/vcard/entry.h"

#include "wabsync/vcard/vcard.h"

namespace wabsync {

std::uint32_t personIdOfKeyword(std::string_view keyword)
{
    if (keyword.size() < 2 || keyword[0] != 'P')
        return 0;
    std::uint64_t id = 0;
    for (std::size_t i = 1; i < keyword.size() && keyword[i] >= '0' && keyword[i] <= '9'; ++i) {
        id = id * 10 + static_cast<unsigned>(keyword[i] - '0');
        if (id > UINT32_MAX)
            return 0;
    }
    return static_cast<std::uint32_t>(id);
}

// "statusmailingonce" begins with "statusmailing", so three names cover the four columns.
bool isStatusComment(std::string_view comment)
{
    for (const std::string_view name : {"statusnew", "statusactive", "statusmailing"}) {
        if (comment.size() >= name.size() && vcard::sameName(comment.substr(0, name.size()), name))
            return true;
    }
    return false;
}

bool isOwnEntry(const Entry& entry)
{
    if (entry.kind == EntryKind::Group)
        return isStatusComment(entry.text(PropTag::PR_COMMENT));
    return personIdOfKeyword(entry.text(PropTag::PR_KEYWORD)) != 0;
}

}  // namespace wabsync
