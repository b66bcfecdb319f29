// Rules of the wizard's person and address choosers that need no window: the probe text that
// gives a chooser query's columns without rows, and the type-ahead search that collects the
// typed letters until the keyboard has rested a second and then finds the next row whose value
// in the current column begins with them.
#pragma once

#include "platform/win/clock.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace emailref {

// The chooser's SQL text cut before its first ORDER BY (any letter case, any blanks between
// the two words), followed by " and address.addressid = 0"; the whole text when it has none.
std::string ProbeSql(std::string_view sql);

// The letters typed into a chooser's grid. Each key restarts the one-second rest; the search
// is due once the clock has passed it.
class TypeAhead {
public:
    static constexpr std::chrono::milliseconds kRest{1000};

    explicit TypeAhead(win::Clock& clock = win::ProgramClock()) : clock_(clock) {}

    // Appends the characters (UTF-8), every letter as its capital ("ü" as "Ü").
    void Type(std::string_view characters);
    const std::string& Text() const { return text_; }
    // True when letters are waiting and the rest has passed since the last one.
    bool Due() const;
    // How long the rest still lasts (0 when it has passed or nothing waits).
    std::chrono::milliseconds Remaining() const;
    // The letters, which are cleared for the next search.
    std::string Take();

private:
    win::Clock& clock_;
    std::string text_;
    win::Clock::TimePoint last_{};
};

// The value of a row in the searched column, rows counted from 0.
using RowValue = std::function<std::string(std::size_t row)>;

// The first row after `current` (from the first row on when no row is current) whose value
// begins with `search`, compared without regard to letter case (of every alphabet the case
// folding knows); nullopt when none follows or when the search is empty.
std::optional<std::size_t> FindNextRow(const RowValue& value, std::size_t rowCount,
                                       std::optional<std::size_t> current, std::string_view search);

}  // namespace emailref
