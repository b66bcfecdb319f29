// The texts kept because their save could not be stored, at most one for each column of a record
// (table, row, column), whichever page's box it was typed in: the address page shows the default
// person's columns as the person page does. The box that holds a column's kept text is the one
// its later save goes through; another box of the same column that shows the record takes the
// text over (it shows it, and a later edit there replaces it), so the text is counted and
// written once: the box that let it go is told, and takes the text it shows as the base of its
// next edit, so its own save writes nothing unless it is typed anew.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

struct KeptColumn {
    std::string table;
    std::int64_t row = 0;
    std::string column;
    auto operator<=>(const KeptColumn&) const = default;
};

class KeptTexts {
public:
    // A box's hold on a kept text: the text it keeps, reset when another box takes it over.
    using Hold = std::optional<std::string>;

    // Told to a hold that another box took over, after its reset, with the text it kept.
    using TakenOver = std::function<void(const std::string& text)>;

    // The text kept for the column and the hold that keeps it; null when none is kept.
    struct Entry {
        Hold* hold = nullptr;
        std::string text;
        TakenOver takenOver;
    };
    const Entry* Find(const KeptColumn& column) const;

    // `hold` keeps its text for the column from now on; a hold that kept it before lets it go
    // and is told through its `takenOver`.
    void Keep(const KeptColumn& column, Hold& hold, TakenOver takenOver = {});
    // Whatever `hold` keeps is no longer kept (its text was stored, dropped or left for another
    // record, or its box is gone).
    void Release(const Hold& hold);
    // Every kept text is dropped at once, before the pages drop their holds in turn: none of them
    // takes over a text another page is about to drop.
    void Forget() { entries_.clear(); }

    bool Empty() const { return entries_.empty(); }

private:
    std::map<KeptColumn, Entry> entries_;
};
