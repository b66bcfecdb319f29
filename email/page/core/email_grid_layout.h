// The stored layout of the e-mail page's grid: "EmailGrid<n>" below the settings key (or its
// default "EmailGridDefault<n>", made when missing) with the column widths and the sort code.
// Values read are range-checked so that a damaged key cannot break the page.
#pragma once

#include "base/text/log_sink.h"
#include "platform/win/registry.h"

#include <optional>
#include <string>
#include <vector>

namespace emailpage {

inline constexpr int kGridColumns = 4;

struct EmailGridLayout {
    int columns = kGridColumns;
    std::vector<int> widths;  // pixels, one per column (0: it shares the grid's width); empty: leave them
    std::optional<int> sortCode;
};

// Reads the layout of the language; widths below 3 (or none) read as 0, a column that shares
// the grid's width, others are clamped to maxWidth; a
// column count outside 1..4 is 4, a sort code outside 0..9 is the default. Nullopt when
// neither key can be had (logged).
std::optional<EmailGridLayout> ReadGridLayout(win::Hive root, const std::string& settingsKey, int language,
                                              int maxWidth, const apptext::LogSink& log);

// Writes the widths (at least 5 each; a width of 0 removes the column's value, so that it shares
// the grid's width again) and the sort code; the column count is never written.
void SaveGridLayout(win::Hive root, const std::string& settingsKey, int language, const std::vector<int>& widths,
                    int sortCode, const apptext::LogSink& log);

}  // namespace emailpage
