// The logic of the rank-list editor without its window: the ranks (a number that orders the
// list and a text), their list lines, and the fixed statements that add, change and delete a
// rank after the administrator test.
#pragma once

#include "records/person/lists/core/known_lists.h"
#include "records/person/lists/core/list_outcome.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ContactServices;

namespace listscore {

struct RankEntry {
    std::int64_t id = 0;
    long long value = 0;
    std::string text;
};

// The list line of a rank: the value as text, filled with blanks to seven characters, then the
// text.
std::string RankLine(const RankEntry& rank);

class RankListEditor {
public:
    explicit RankListEditor(ContactServices& services);

    // Reads every rank but the empty rank 0, ordered by value.
    bool Reload();
    const std::vector<RankEntry>& Entries() const { return entries_; }
    int IndexAfterRefresh(std::int64_t id) const { return listscore::IndexAfterRefresh(entries_, id); }

    // The value typed as a number (0 when it is none) and the text trimmed. Duplicates and empty
    // texts are taken as they are.
    Outcome Add(std::string_view value, std::string_view text, std::int64_t* newId);
    // A value of 0 (or no number) changes nothing: NoValue.
    Outcome Modify(int index, std::string_view value, std::string_view text);
    Outcome Delete(int index);

private:
    ContactServices& services_;
    std::vector<RankEntry> entries_;
};

}  // namespace listscore
