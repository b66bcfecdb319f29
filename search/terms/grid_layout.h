// The layout of a result grid as kept in the registry per user and language: which result
// columns it shows, in which order and width (the user layout N+L, else the default layout
// N+"Default"+L, made from the grid's statement when missing), and its sort columns (subkey
// "sorting" of the user layout). Every value is a text; numbers are decimal, and a missing or
// non-numeric value reads as 0. The grid's owner applies the result to its grid and query.
#pragma once

#include "platform/win/registry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace search {

using LogWriter = std::function<void(const std::string& text, int level)>;

struct GridColumn {
    std::string name;
    int width = 0;  // pixels; 0: the column shares the grid's width with the others without one
};

// What applying a layout (the owner's UpdateGrid) gives the owner.
struct AppliedGridLayout {
    enum Outcome {
        Unchanged,      // the grid keeps the columns it has
        Columns,        // the grid gets exactly these columns
        RestartNeeded,  // as Unchanged; the default layout was unusable and was removed: tell
                        // the user "searchform_restart" (captioned "contact_caption")
    };
    Outcome outcome = Unchanged;
    std::vector<GridColumn> columns;
    // The sort clause the owner keeps and appends to its statements: " ORDER BY ..." from the
    // sort subkey, or the grid's default order.
    std::string orderBy;
    // True when orderBy came from the sort subkey; the owner's base statement then carries it.
    bool orderFromSorting = false;
};

class GridLayoutSettings {
public:
    // settingsKey: the user's settings key; gridName: "SearchGrid", "PersonGrid", ...;
    // language: the primary language number (7 German, 9 English); writable: whether the
    // settings key was opened with a mask that allows writing.
    GridLayoutSettings(win::RegistryKey settingsKey, std::string gridName, int language, bool writable = true);

    win::RegistryKey UserLayoutKey() const;
    win::RegistryKey DefaultLayoutKey() const;
    win::RegistryKey SortingKey() const;

    // A value read as a number: a leading decimal number of a text, else 0.
    static std::int32_t ReadNumber(const win::RegistryKey& key, const std::string& name);
    // ColumnName0 .. ColumnName(k-1) of a layout key, k its ColumnNumber; empty names kept.
    static std::vector<std::string> ReadNames(const win::RegistryKey& key);
    // The columns with their widths (a width of 2 or less, or none, reads as 0: the column
    // shares the grid's width).
    static std::vector<GridColumn> ReadColumns(const win::RegistryKey& key);

    // The owner's layout step: chooses or makes the layout and computes the sort clause.
    // resultColumns are the names of every result column of baseStatement in order (nullopt
    // when it did not open); log lines are those of ownerClass ("SearchForm").
    AppliedGridLayout Apply(const std::string& baseStatement,
                            const std::optional<std::vector<std::string>>& resultColumns,
                            std::string_view defaultOrder, std::string_view ownerClass,
                            const LogWriter& log) const;

    // The names of the user layout (the default layout is not read), for the column chooser.
    std::vector<std::string> ReadUserColumnNames() const;
    // The layout the grid shows: the user layout when its ColumnNumber is not 0, else the
    // default layout (which may not exist yet).
    win::RegistryKey ShownLayoutKey() const;
    // The names of the layout the grid shows; for the column chooser, which starts from what the
    // user sees.
    std::vector<std::string> ReadShownColumnNames() const;
    // The stored sort entries ("Name ASC"), non-empty ones in order, for the sort chooser.
    std::vector<std::string> ReadSortEntries() const;

    // The column chooser's save: every value of the user layout is deleted (widths too, the
    // sort subkey stays), then the names and ColumnNumber are written. An empty list is
    // refused (false, nothing written).
    bool SaveUserColumns(const std::vector<std::string>& names, const LogWriter& log) const;
    // The sort chooser's save: the sort subkey's values are replaced by the entries (none: the
    // grid's default order applies).
    bool SaveSortEntries(const std::vector<std::string>& entries, const LogWriter& log) const;
    // Stores the widths (each at least 5) into the layout the grid shows (ShownLayoutKey), the
    // default layout made when missing; a width of 0 (a column sharing the grid's width) removes the
    // column's value, so it shares the width again at the next start. After a failed write
    // the key written is deleted again. Log lines
    // are those of ownerFunction ("SearchForm::SearchForm_Destroy").
    bool StoreWidths(const std::vector<int>& widths, std::string_view ownerFunction, const LogWriter& log) const;

private:
    bool userLayoutHoldsColumns() const;
    // The widths by column number that an earlier build stored into a user layout without
    // columns (made only for the sort subkey) while the default layout was shown; 0 where none.
    // Empty when the user layout holds columns (userHolds, as userLayoutHoldsColumns says).
    std::vector<int> leftWidths(bool userHolds) const;
    bool deleteLayoutKey(const win::RegistryKey& key, const std::string& logPrefix, const LogWriter& log) const;

    win::RegistryKey settingsKey_;
    std::string gridName_;
    int language_;
    bool writable_;
};

// The sort clause " ORDER BY a COLLATE LOCALE DESC, b COLLATE LOCALE ASC" of stored sort
// entries: texts in the language's order. An entry counts only when it names a result column
// (any case) followed by nothing, "ASC" or "DESC"; others are left out and logged. Empty when
// no entry counts.
std::string SortClause(const std::vector<std::string>& entries, const std::vector<std::string>& resultColumns,
                       std::string_view ownerClass, const LogWriter& log);

// The column name of a sort entry: the part before its first blank.
std::string SortEntryColumn(const std::string& entry);

}  // namespace search
