// Reading, making and writing grid layouts in the registry, and the sort clause built from them.
#include "search/terms/grid_layout.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace search {

namespace {

// Keeps a grid's columns, widths and sort entries as numbered registry values and turns them into
// what the grid's owner applies. Apply takes the user layout if it holds columns, else the default
// layout, which it fills from the query's result columns when the key is missing; then it builds
// the sort clause. The save methods write the value names that the read methods look up. The sort
// subkey lies below the user layout key, so that key can exist without holding columns, and
// userLayoutHoldsColumns decides which layout counts for both reading and storing.
const std::string kColumnNumber = "ColumnNumber";
const std::string kColumnWidth = "ColumnWidth";
const std::string kSortingKey = "sorting";
// A layout never holds more columns; a larger ColumnNumber is damage, not a reason to loop.
constexpr std::int32_t kMaxColumns = 1000;

std::string columnName(std::size_t i) { return "ColumnName" + std::to_string(i); }
std::string columnWidth(std::size_t i) { return kColumnWidth + std::to_string(i); }

void writeLog(const LogWriter& log, const std::string& text, int level)
{
    // An empty std::function throws when called, so this test lets callers pass no log at all.
    if (log)
        log(text, level);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // lambda takes unsigned char since std::tolower is undefined for negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool isPlainIdentifier(std::string_view name)
{
    // A name starting with a digit, such as "2nd", is not plain and gets quoted in SortClause.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::vector<std::string> blankSeparatedWords(const std::string& text)
{
    // Runs of blanks give no empty words: "  Name   DESC" yields "Name" and "DESC". Only the blank
    // separates; a tab stays part of its word.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The column number of a width value's name ("ColumnWidth3": 3); none for any other name.
std::optional<std::size_t> widthIndex(const std::string& name)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (name.rfind(kColumnWidth, 0) != 0)
        return std::nullopt;
    std::size_t index = 0;
    const char* end = name.data() + name.size();
    const auto result = std::from_chars(name.data() + kColumnWidth.size(), end, index);
    // The rest of the name must be a number to its last character and below kMaxColumns:
    // "ColumnWidth", "ColumnWidth3x" and "ColumnWidth1000" are all refused. The bound also limits
    // how far leftWidths can grow its vector.
    if (result.ec != std::errc() || result.ptr != end || index >= static_cast<std::size_t>(kMaxColumns))
        return std::nullopt;
    return index;
}

// Deletes every value of the key; stops when a value cannot be deleted, so it never loops.
bool deleteAllValues(const win::RegistryKey& key)
{
    // Values deleted before a failure stay deleted; the caller learns only that the key was not
    // fully cleared.
    for (const std::string& name : key.valueNames()) {
        if (key.deleteValue(name) != win::RegStatus::Ok)
            return false;
    }
    return true;
}

}  // namespace

GridLayoutSettings::GridLayoutSettings(win::RegistryKey settingsKey, std::string gridName, int language,
                                       bool writable)
    : settingsKey_(std::move(settingsKey)), gridName_(std::move(gridName)), language_(language), writable_(writable)
{
}

win::RegistryKey GridLayoutSettings::UserLayoutKey() const
{
    return settingsKey_.subKey(gridName_ + std::to_string(language_));
}

win::RegistryKey GridLayoutSettings::DefaultLayoutKey() const
{
    // For the grid "PersonGrid" and language 7 this is "PersonGridDefault7", beside the user
    // layout "PersonGrid7".
    return settingsKey_.subKey(gridName_ + "Default" + std::to_string(language_));
}

win::RegistryKey GridLayoutSettings::SortingKey() const
{
    return UserLayoutKey().subKey(kSortingKey);
}

std::int32_t GridLayoutSettings::ReadNumber(const win::RegistryKey& key, const std::string& name)
{
    const std::optional<win::RegValue> value = key.value(name);
    if (!value)
        return 0;
    if (value->type == win::RegType::Number)
        return static_cast<std::int32_t>(value->number);
    if (value->type != win::RegType::Text)
        return 0;
    const std::string& text = value->text;
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    std::int32_t number = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), number);
    // Parsing stops at the first character that is no digit, so "120px" reads as 120. A number too
    // large for 32 bits sets an error code and reads as 0.
    return result.ec == std::errc() ? number : 0;
}

std::vector<std::string> GridLayoutSettings::ReadNames(const win::RegistryKey& key)
{
    std::vector<std::string> names;
    // A negative count skips the loop and gives an empty list. A missing name is kept as an empty
    // string so that each position still matches its ColumnWidth number.
    const std::int32_t count = std::min(ReadNumber(key, kColumnNumber), kMaxColumns);
    for (std::int32_t i = 0; i < count; ++i)
        names.push_back(key.text(columnName(static_cast<std::size_t>(i))).value_or(std::string()));
    return names;
}

std::vector<GridColumn> GridLayoutSettings::ReadColumns(const win::RegistryKey& key)
{
    std::vector<GridColumn> columns;
    const std::vector<std::string> names = ReadNames(key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::int32_t width = ReadNumber(key, columnWidth(i));
        columns.push_back({names[i], width <= 2 ? 0 : width});
    }
    return columns;
}

bool GridLayoutSettings::deleteLayoutKey(const win::RegistryKey& key, const std::string& logPrefix,
                                         const LogWriter& log) const
{
    // Apply ignores the result: a default key that could not be removed is simply found again at
    // the next call.
    if (!writable_ || !settingsKey_.exists()) {
        writeLog(log, logPrefix + "failed to open registry, key = " + settingsKey_.path(), 1);
        return false;
    }
    return win::regDeleteKey(key.hive(), key.path()) == win::RegStatus::Ok;
}

AppliedGridLayout GridLayoutSettings::Apply(const std::string& baseStatement,
                                            const std::optional<std::vector<std::string>>& resultColumns,
                                            std::string_view defaultOrder, std::string_view ownerClass,
                                            const LogWriter& log) const
{
    const std::string prefix = std::string(ownerClass) + "::UpdateGrid - ";
    writeLog(log, std::string(ownerClass) + "::UpdateGrid()", 4);
    AppliedGridLayout applied;

    const win::RegistryKey defaultKey = DefaultLayoutKey();
    // Decided once and handed to leftWidths below, so both steps work from the same choice of
    // layout.
    const bool userHolds = userLayoutHoldsColumns();
    const win::RegistryKey layout = userHolds ? UserLayoutKey() : defaultKey;
    bool usable = true;
    if (!userHolds) {
        if (!defaultKey.exists()) {
            writeLog(log, prefix + "no default folder, creating new default folder", 3);
            if (!writable_ || defaultKey.create() != win::RegStatus::Ok) {
                writeLog(log, prefix + "creating folder failed, cannot initialize grid", 1);
                applied.orderBy = std::string(defaultOrder);
                return applied;
            }
            // The key created just above is removed again because only a missing default key gets
            // filled. Left behind empty, it would count as existing at the next call, and its
            // columns would not be written even if the query opened then.
            if (!resultColumns) {
                writeLog(log, prefix + "open query failed, sql = " + baseStatement, 1);
                deleteLayoutKey(defaultKey, prefix, log);
                applied.orderBy = std::string(defaultOrder);
                return applied;
            }
            std::size_t written = 0;
            // The first four result columns are left out of the layout. With seven result columns,
            // those at 4, 5 and 6 become ColumnName0 to ColumnName2 and ColumnNumber is 3. With
            // four or fewer, ColumnNumber is 0 and the test further down asks for a restart.
            for (std::size_t column = 4; column < resultColumns->size(); ++column) {
                const std::string& name = (*resultColumns)[column];
                // The first unnamed column ends the list; named columns after it are not stored.
                if (name.empty())
                    break;
                if (defaultKey.setText(columnName(written), name) != win::RegStatus::Ok) {
                    writeLog(log, prefix + "Writing to registry failed", 1);
                    // Skips reading both the layout and the sort subkey, so the outcome stays
                    // Unchanged and the default order applies.
                    usable = false;
                    break;
                }
                ++written;
            }
            defaultKey.setText(kColumnNumber, std::to_string(written));
        }
    }

    if (usable) {
        // Only the default layout can get here with 0, since a user layout is chosen only when its
        // number is not 0. Deleting defaultKey therefore removes the layout just read, and the
        // next call finds it missing and makes it anew.
        if (ReadNumber(layout, kColumnNumber) == 0) {
            deleteLayoutKey(defaultKey, prefix, log);
            applied.outcome = AppliedGridLayout::RestartNeeded;
        } else {
            applied.outcome = AppliedGridLayout::Columns;
            applied.columns = ReadColumns(layout);
            // Widths an earlier build stored beside only the sort subkey belong to these columns
            // and are the newer ones; the next store moves them to the default layout.
            const std::vector<int> left = leftWidths(userHolds);
            // A 0 means no width was left for that column, and the layout's own width stays:
            // widths 100 and 80 with left widths 0 and 120 give 100 and 120.
            for (std::size_t i = 0; i < left.size() && i < applied.columns.size(); ++i)
                if (left[i] > 0)
                    applied.columns[i].width = left[i];
        }
        const win::RegistryKey sorting = SortingKey();
        // Without result columns there is nothing to check the entries against, so the stored
        // sorting is passed over and the default order is used.
        if (sorting.exists() && ReadNumber(sorting, kColumnNumber) != 0 && resultColumns)
            applied.orderBy = SortClause(ReadSortEntries(), *resultColumns, ownerClass, log);
    }
    // Has to be set before the default order is filled in; afterwards orderBy would no longer tell
    // where it came from.
    applied.orderFromSorting = !applied.orderBy.empty();
    if (applied.orderBy.empty())
        applied.orderBy = std::string(defaultOrder);
    writeLog(log, prefix + "order by clause = " + applied.orderBy, 4);
    return applied;
}

std::vector<std::string> GridLayoutSettings::ReadUserColumnNames() const
{
    const win::RegistryKey key = UserLayoutKey();
    return key.exists() ? ReadNames(key) : std::vector<std::string>();
}

bool GridLayoutSettings::userLayoutHoldsColumns() const
{
    const win::RegistryKey user = UserLayoutKey();
    return user.exists() && ReadNumber(user, kColumnNumber) != 0;
}

win::RegistryKey GridLayoutSettings::ShownLayoutKey() const
{
    return userLayoutHoldsColumns() ? UserLayoutKey() : DefaultLayoutKey();
}

std::vector<std::string> GridLayoutSettings::ReadShownColumnNames() const
{
    const win::RegistryKey shown = ShownLayoutKey();
    return shown.exists() ? ReadNames(shown) : std::vector<std::string>();
}

std::vector<int> GridLayoutSettings::leftWidths(bool userHolds) const
{
    std::vector<int> widths;
    const win::RegistryKey user = UserLayoutKey();
    // When the user layout holds columns, ReadColumns has already read these widths with them.
    if (userHolds || !user.exists())
        return widths;
    for (const std::string& name : user.valueNames()) {
        const std::optional<std::size_t> index = widthIndex(name);
        if (!index)
            continue;
        // The vector grows to the highest number met, whatever order the values come in, and gaps
        // are filled with 0: a lone ColumnWidth3 of 80 gives 0, 0, 0, 80.
        if (widths.size() <= *index)
            widths.resize(*index + 1, 0);
        const std::int32_t width = ReadNumber(user, name);
        widths[*index] = width <= 2 ? 0 : width;
    }
    return widths;
}

std::vector<std::string> GridLayoutSettings::ReadSortEntries() const
{
    std::vector<std::string> entries;
    const win::RegistryKey key = SortingKey();
    if (!key.exists())
        return entries;
    // The list returned by ReadNames lives until the loop ends and belongs to nobody else, so its
    // strings can be moved out.
    for (std::string& entry : ReadNames(key)) {
        if (!entry.empty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

namespace {

// Replaces every value of the key by the names and their count, as both choosers save.
bool writeNameList(const win::RegistryKey& key, bool writable, const std::vector<std::string>& names,
                   const std::string& prefix, const LogWriter& log)
{
    // The order of the tests matters: without write permission no key is created, and an existing
    // key is not created again.
    if (!writable || (!key.exists() && key.create() != win::RegStatus::Ok)) {
        writeLog(log, prefix + "Creating registry key failed", 1);
        return false;
    }
    // Clearing first keeps a shorter list from leaving old names behind. A failed deletion does
    // not stop the writing, but the method then returns false.
    bool ok = deleteAllValues(key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (key.setText(columnName(i), names[i]) != win::RegStatus::Ok) {
            writeLog(log, prefix + "Writing to registry failed", 1);
            ok = false;
            break;
        }
    }
    // The write stands left of &&, so ColumnNumber is stored even when ok is already false; with
    // the operands swapped it would be skipped.
    return key.setText(kColumnNumber, std::to_string(names.size())) == win::RegStatus::Ok && ok;
}

}  // namespace

bool GridLayoutSettings::SaveUserColumns(const std::vector<std::string>& names, const LogWriter& log) const
{
    // Writing an empty list would clear the stored names and set ColumnNumber to 0, which makes
    // Apply turn to the default layout.
    if (names.empty())
        return false;
    return writeNameList(UserLayoutKey(), writable_, names, "SearchColumns::btn_save_Click - ", log);
}

bool GridLayoutSettings::SaveSortEntries(const std::vector<std::string>& entries, const LogWriter& log) const
{
    // An empty list is allowed here: it stores ColumnNumber 0, and Apply then does not read the
    // entries.
    return writeNameList(SortingKey(), writable_, entries, "GridSorting::btn_save_Click - ", log);
}

bool GridLayoutSettings::StoreWidths(const std::vector<int>& widths, std::string_view ownerFunction,
                                     const LogWriter& log) const
{
    const std::string prefix = std::string(ownerFunction) + " - ";
    if (!writable_) {
        writeLog(log, prefix + "no registry write privileges - cannot save settings", 3);
        return false;
    }
    if (widths.empty()) {
        writeLog(log, prefix + "the grid has no columns, nothing to write to registry", 4);
        return false;
    }
    // The widths go where the owner's UpdateGrid reads its layout: the user layout when it
    // holds columns, else the default layout (a user layout made only for the sort subkey holds
    // no columns and is not read).
    const bool userHolds = userLayoutHoldsColumns();
    // Chooses as ShownLayoutKey does, but keeps userHolds because the clean-up at the end depends
    // on the same answer.
    const win::RegistryKey key = userHolds ? UserLayoutKey() : DefaultLayoutKey();
    if (!key.exists()) {
        writeLog(log, prefix + "no default folder, creating new default folder", 3);
        if (key.create() != win::RegStatus::Ok) {
            writeLog(log, prefix + "creating folder failed, cannot save grid", 1);
            return false;
        }
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // The value is removed rather than stored as 0, and only if present, so a column without a
        // width causes no needless deletion.
        if (widths[i] <= 0) {
            if (key.value(columnWidth(i)))
                key.deleteValue(columnWidth(i));
            continue;
        }
        // The minimum of 5 stays above the limit of 2 at which a stored width reads as 0: a width
        // of 1 is written as "5" and comes back as 5, not as a shared width.
        if (key.setText(columnWidth(i), std::to_string(std::max(widths[i], 5))) != win::RegStatus::Ok) {
            writeLog(log, prefix + "write to registry failed: " + win::regLastError(), 1);
            // The whole key goes, names included, not just the widths written so far. If it was
            // the default layout, the next Apply finds it missing and makes it from the query.
            if (win::regDeleteKey(key.hive(), key.path()) != win::RegStatus::Ok)
                writeLog(log, prefix + "failed to delete key: " + key.path() + " message from system: " +
                                  win::regLastError(),
                         1);
            return false;
        }
    }
    // Widths an earlier build left beside the sort subkey are stored above now.
    const win::RegistryKey user = UserLayoutKey();
    // Runs only after all widths are stored, so an early return keeps the old ones. The test of
    // userHolds is essential: with a user layout that holds columns, this loop would delete the
    // widths just written.
    if (!userHolds && user.exists())
        for (const std::string& name : user.valueNames())
            if (widthIndex(name))
                user.deleteValue(name);
    return true;
}

std::string SortEntryColumn(const std::string& entry)
{
    // An entry without a blank is returned whole, because find gives npos and substr then takes
    // everything.
    return entry.substr(0, entry.find(' '));
}

std::string SortClause(const std::vector<std::string>& entries, const std::vector<std::string>& resultColumns,
                       std::string_view ownerClass, const LogWriter& log)
{
    std::vector<std::string> accepted;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string> words = blankSeparatedWords(entries[i]);
        // An entry of blanks only has no words; taking the end iterator directly avoids reading
        // words[0] and leads to the refusal below.
        const auto column =
            words.empty() ? resultColumns.end()
                          : std::find_if(resultColumns.begin(), resultColumns.end(),
                                         [&](const std::string& name) { return equalsIgnoringCase(name, words[0]); });
        // Three or more words are refused even if the first names a column, so "Name DESC x" is
        // left out.
        const bool directionOk = words.size() == 1 ||
                                 (words.size() == 2 && (equalsIgnoringCase(words[1], "ASC") ||
                                                        equalsIgnoringCase(words[1], "DESC")));
        if (column == resultColumns.end() || !directionOk) {
            // The entry itself is not logged: it is whatever the registry held.
            writeLog(log, std::string(ownerClass) + "::UpdateGrid - sort column " + std::to_string(i) +
                              " refused, it names no result column",
                     2);
            continue;
        }
        // The spelling comes from the result column and not from the entry: "name desc" for a
        // column Name gives Name COLLATE LOCALE DESC. Text from the registry therefore does not
        // enter the statement; it only selects among known names and two fixed directions.
        std::string name = *column;
        if (!isPlainIdentifier(name)) {
            std::string quoted = "\"";
            // A quote inside a quoted name is doubled so that it does not end the name: Unit "A"
            // becomes "Unit ""A""".
            for (char c : name)
                quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
            name = quoted + "\"";
        }
        // Texts sort in the language's order; numbers and NULLs keep theirs under any collation.
        name += " COLLATE LOCALE";
        // An entry without a direction gets none here either, which SQL takes as ascending.
        if (words.size() == 2)
            name += equalsIgnoringCase(words[1], "ASC") ? " ASC" : " DESC";
        accepted.push_back(std::move(name));
    }
    // The empty result makes Apply use the default order and leave orderFromSorting false.
    if (accepted.empty())
        return {};
    // The leading blank lets the clause be appended straight to a statement.
    std::string clause = " ORDER BY ";
    for (std::size_t i = 0; i < accepted.size(); ++i)
        clause += (i ? ", " : "") + accepted[i];
    return clause;
}

}  // namespace search
