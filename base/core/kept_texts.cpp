// The kept texts of the record pages, one for each column of a record.
#include "base/core/kept_texts.h"

#include <cctype>
#include <utility>

namespace {

// Names of tables and columns are the same in any case ("FIRSTNAME" on one page, "firstname" on
// another).
KeptColumn normalized(KeptColumn column)
{
    for (std::string* name : {&column.table, &column.column})
        for (char& c : *name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return column;
}

}  // namespace

const KeptTexts::Entry* KeptTexts::Find(const KeptColumn& column) const
{
    const auto found = entries_.find(normalized(column));
    return found == entries_.end() ? nullptr : &found->second;
}

void KeptTexts::Keep(const KeptColumn& column, Hold& hold, TakenOver takenOver)
{
    if (!hold)
        return;
    Release(hold);  // the same box may have kept it for another column before
    Entry& entry = entries_[normalized(column)];
    Entry before = std::exchange(entry, Entry{&hold, *hold, std::move(takenOver)});
    if (!before.hold || before.hold == &hold)
        return;
    before.hold->reset();
    if (before.takenOver)
        before.takenOver(before.text);
}

void KeptTexts::Release(const Hold& hold)
{
    std::erase_if(entries_, [&hold](const auto& entry) { return entry.second.hold == &hold; });
}
