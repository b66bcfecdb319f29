// Moving the installation's own paths in the machine hive into the folder that runs.
#include "base/startup/installation_folder.h"

#include "base/startup/odbc_entries.h"

namespace startup {

namespace {

// The value with the folder's part replaced; none when it names neither the folder (written
// with or without its last '/') nor anything below it.
std::optional<std::string> moved(const std::string& text, const std::string& from, const std::string& to)
{
    // An opening quote is skipped for the comparison and kept in the result. With from "/old/" and
    // to "/new/", the command "/old/a.exe" in quotes becomes "/new/a.exe" in quotes.
    const std::size_t start = !text.empty() && text.front() == '"' ? 1 : 0;
    const std::string folder = from.substr(0, from.size() - 1);
    if (text.compare(start, folder.size(), folder) != 0)
        return std::nullopt;
    const std::size_t rest = start + folder.size();
    if (rest == text.size())
        return text.substr(0, start) + to.substr(0, to.size() - 1);
    // The match must end at a folder boundary: "/older/a.db" also begins with "/old", but an 'e'
    // follows, so it belongs to another folder and stays.
    if (text[rest] != '/')
        return std::nullopt;
    // The new folder brings its own '/', so the old one is skipped.
    return text.substr(0, start) + to + text.substr(rest + 1);
}

}  // namespace

std::vector<InstallationValue> installationDataSourceValues()
{
    return {{dataSourceKey(kAddressDataSource), kDatabaseFileValue},
            {dataSourceKey(kMessageDataSource), kDatabaseFileValue}};
}

std::optional<std::string> lastStartedFolder(win::Hive hive)
{
    const std::optional<std::string> driver = win::RegistryKey(hive, kDriverKey).text("Driver");
    // Only an absolute path ending in the driver's file name shows which folder wrote the entry;
    // any other value counts as no earlier start.
    if (!driver || !driver->ends_with(std::string("/") + kDriverFile) || driver->front() != '/')
        return std::nullopt;
    // Cuts off the file name but keeps the '/': "/app/dbodbc6.dll" gives "/app/".
    std::string folder = driver->substr(0, driver->size() - std::char_traits<char>::length(kDriverFile));
    // The root would take every path for the installation's own.
    if (folder == "/")
        return std::nullopt;
    return folder;
}

std::size_t followInstallationFolder(win::Hive hive, const std::string& programDirectory,
                                     const std::vector<InstallationValue>& values, const std::string& caller,
                                     const apptext::LogSink& log)
{
    std::size_t movedValues = 0;
    // This must run before the driver entry is rewritten for the present start. Afterwards the
    // entry names programDirectory, the test below returns, and the old paths would stay.
    const std::optional<std::string> last = lastStartedFolder(hive);
    if (!last || *last == programDirectory)
        return movedValues;
    for (const InstallationValue& value : values) {
        const win::RegistryKey key(hive, value.key);
        const std::optional<std::string> text = key.text(value.name);
        // A value that does not exist is not created, and one outside the old folder is left alone
        // below.
        if (!text)
            continue;
        const std::optional<std::string> here = moved(*text, *last, programDirectory);
        if (!here)
            continue;
        const std::string name = value.key + " " + value.name;
        if (key.setText(value.name, *here) == win::RegStatus::Ok) {
            apptext::writeLog(log, caller + " - installation folder changed, " + name + ": " + *text + " -> " + *here,
                              3);
            ++movedValues;
        } else {
            // A failed write does not end the loop: the old path stays, the value is not counted,
            // and the next ones are still tried.
            apptext::writeLog(log,
                              caller + " - installation folder changed, could not write " + name + " (" +
                                  win::regLastError() + "): still " + *text,
                              1);
        }
    }
    return movedValues;
}

}  // namespace startup
