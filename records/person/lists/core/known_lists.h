// The lookup lists that the list editors may change: each list key with its table, id column,
// name column and kind, and the check that a list statement from the UI texts selects exactly
// that table and those columns, so a changed text database cannot steer writes elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace listscore {

// What an editor does beyond adding, renaming and deleting by name.
enum class ListKind {
    Plain,     // names only
    Interest,  // two clean-up statements before a deletion
    Size,      // names are numbers from 1 to 9999
    Branch,    // the id is a number the user gives and may change
    Groups,    // user groups; group 1 (the administrators) is protected
    Title,     // a second text for the salutation of a letter
};

struct KnownList {
    const char* key;
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    ListKind kind;
    int queryId;  // told to the pages after an edit; 0: none
};

const std::vector<KnownList>& KnownLists();
const KnownList* FindKnownList(std::string_view key);

// Table and columns as a list statement names them, upper case: the table after the first
// "FROM" up to the next blank, the id column after the first blank up to the first comma,
// the name column after that comma up to the next blank.
struct StatementColumns {
    std::string table;
    std::string idColumn;
    std::string nameColumn;
};
StatementColumns ParseListStatement(std::string_view statement);

// The known list of the key when its statement names exactly the list's table (with or without
// the owner "DBA.") and columns; null otherwise.
const KnownList* ResolveList(std::string_view key, std::string_view statement);

// Blanks (0x20) removed at both ends; tabs stay.
std::string TrimBlanks(std::string_view text);
// ASCII letters a to z in upper case; every other byte unchanged.
std::string AsciiUpper(std::string_view text);
// Equal texts when letter case is ignored (UTF-8, simple case fold).
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Optional leading white space, an optional sign, then decimal digits up to the first other
// character; 0 without digits. Values beyond the int range are held at its ends.
long long ReadNumber(std::string_view text);

// The entry to select after a list was read again: from the last entry down to the second the
// first whose id is `id`, else the first; -1 for an empty list.
template <class Entry>
int IndexAfterRefresh(const std::vector<Entry>& entries, long long id)
{
    if (entries.empty())
        return -1;
    for (int index = static_cast<int>(entries.size()) - 1; index >= 1; --index)
        if (entries[index].id == id)
            return index;
    return 0;
}

}  // namespace listscore
