// The controls of the extended search's five pages as the page windows lay them out: kind,
// dialog id, name, place in dialog units, text, list source and, for the date and clear
// buttons, the box or list they serve. The page windows are built from these tables alone.
#pragma once

#include "platform/forms/wgeometry.h"
#include "search/extended/core/extended_page_terms.h"

#include <string>
#include <vector>

namespace extsearch {

enum class LayoutKind { Label, Title, Text, Date, List, Check, DateButton, ClearButton };

struct LayoutEntry {
    LayoutKind kind;
    int id;
    const char* name;
    WRect rect;
    const char* textTag = nullptr;  // labels, titles and check boxes
    const char* prefix = "";        // put before the text ("00:00 ")
    const char* suffix = "";        // put after it (":")
    const char* listQuery = nullptr;  // lists filled from a query, by the query's name
    const char* listColumns = nullptr;
    const char* englishListColumns = nullptr;  // the list's columns in English; none: the same
    int textLimit = 0;
    const char* target = nullptr;  // buttons: the date box or list they serve
};

struct PageLayout {
    const char* className;     // "SearchExtended2Address"
    const char* dateTag;       // the message of a wrong date; none on pages without date boxes
    std::vector<LayoutEntry> entries;
    // The page's own lookup queries: name, statement.
    std::vector<std::pair<std::string, std::string>> queries;
};

const PageLayout& LayoutOf(Page page);

// The tab texts of the five pages, in tab order.
inline constexpr const char* kTabTextTags[] = {"searchext2_addr", "searchext2_person", "searchext2_report",
                                               "searchext2_nextaction", "searchext2_misc"};

}  // namespace extsearch
