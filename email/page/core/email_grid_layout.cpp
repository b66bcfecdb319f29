// Reading and saving the e-mail grid's layout in the settings.
#include "email/page/core/email_grid_layout.h"

#include "email/page/core/email_sortable.h"

#include <algorithm>
#include <cstdlib>

namespace emailpage {

namespace {

// Loads and stores column widths and the sort code as text values under a registry key chosen by
// language. Reading and saving both prefer the "EmailGrid" key, fall back to "EmailGridDefault",
// and create the latter when it is missing. Values are range-checked on reading, and small widths
// are raised on saving. With language 2 the preferred key ends in "EmailGrid2".
std::string keyPath(const std::string& settingsKey, const char* base, int language)
{
    return settingsKey + "\\" + base + std::to_string(language);
}

// The fallback is used just for a missing value; text that does not start with a number gives 0
// through atoll, which callers then treat as out of range or unset.
long long numberOf(const win::RegistryKey& key, const std::string& name, long long missing)
{
    const std::optional<std::string> text = key.text(name);
    if (!text)
        return missing;
    return std::atoll(text->c_str());
}

}  // namespace

std::optional<EmailGridLayout> ReadGridLayout(win::Hive root, const std::string& settingsKey, int language,
                                              int maxWidth, const apptext::LogSink& log)
{
    win::RegistryKey key(root, keyPath(settingsKey, "EmailGrid", language));
    long long columns = key.exists() ? numberOf(key, "ColumnNumber", 0) : 4;
    // A key without a usable ColumnNumber counts as having no layout, so the widths and the sort
    // code then come from the default key as well.
    if (!key.exists() || columns == 0) {
        key = win::RegistryKey(root, keyPath(settingsKey, "EmailGridDefault", language));
        if (!key.exists()) {
            apptext::writeLog(log, "EmailForm::UpdateGrid - no default folder, creating new default folder", 3);
            if (key.create() != win::RegStatus::Ok) {
                apptext::writeLog(log, "EmailForm::UpdateGrid - creating folder failed, cannot initialize grid", 1);
                return std::nullopt;
            }
        }
        // The default key's own ColumnNumber is not consulted; the count is set to 4 here.
        if (columns == 0)
            columns = 4;
    }
    EmailGridLayout layout;
    layout.columns = columns >= 1 && columns <= kGridColumns ? static_cast<int>(columns) : kGridColumns;
    for (int i = 0; i < layout.columns; ++i) {
        const long long width = numberOf(key, "ColumnWidth" + std::to_string(i), 0);
        // The upper bound is at least 5, so a tiny or negative maxWidth still leaves a visible
        // column: with maxWidth 200 a stored 350 reads as 200, with maxWidth 0 a stored 40 reads
        // as 5.
        layout.widths.push_back(width < 3 ? 0 : static_cast<int>(std::min<long long>(width, std::max(maxWidth, 5))));
    }
    // The sort code stays unset when no value is stored, so the caller can tell that from a stored
    // default.
    if (key.text("SortType"))
        layout.sortCode = CheckedSortCode(numberOf(key, "SortType", kDefaultSortCode));
    return layout;
}

void SaveGridLayout(win::Hive root, const std::string& settingsKey, int language, const std::vector<int>& widths,
                    int sortCode, const apptext::LogSink& log)
{
    win::RegistryKey key(root, keyPath(settingsKey, "EmailGrid", language));
    if (!key.exists()) {
        key = win::RegistryKey(root, keyPath(settingsKey, "EmailGridDefault", language));
        if (!key.exists()) {
            apptext::writeLog(log, "EmailForm::EmailForm_Destroy - no default folder, creating new default folder", 4);
            if (key.create() != win::RegStatus::Ok) {
                apptext::writeLog(log, "EmailForm::EmailForm_Destroy - creating folder failed, cannot save grid layout",
                                  1);
                return;
            }
        }
    }
    if (widths.empty())
        apptext::writeLog(log, "EmailForm::EmailForm_Destroy - the grid has no columns, nothing to write to registry",
                          4);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::string name = "ColumnWidth" + std::to_string(i);
        if (widths[i] <= 0) {
            // The value is looked up first, so nothing is deleted for a column that had no stored
            // width.
            if (key.value(name))
                key.deleteValue(name);
            continue;
        }
        if (key.setText(name, std::to_string(std::max(widths[i], 5))) !=
            win::RegStatus::Ok) {
            apptext::writeLog(log, "EmailForm::EmailForm_Destroy - write to registry failed", 1);
            // Gives up on the remaining widths after the first failed write; the sort code below
            // is still attempted.
            break;
        }
    }
    key.setText("SortType", std::to_string(sortCode));
}

}  // namespace emailpage
