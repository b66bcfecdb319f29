// The UI texts of rur.sync: a small text table read once from QK_message of the message
// database in the system's language, and the choice of the message data source.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace upload {

using LogFunction = std::function<void(std::string_view text, int level)>;

class DBMessage {
public:
    // Sets the language and its column ("deutsch" for 7, "englisch" for every other) and
    // marks the texts unloaded.
    void SetLanguage(int languageId);
    int GetLanguage() const;
    std::string GetLanguageColumn() const;

    // The connection the texts are read from; it is connected only while loading.
    void SetTransaction(WTransaction* transaction);
    void SetLog(LogFunction log);

    // The text of the tag (exact, case-sensitive match), loading the table first when it is not
    // loaded; "???: " + tag when the tag is unknown or the table cannot be read. A failed or
    // empty load is tried again at the next lookup. Safe from several threads.
    std::string UpdateMessages(const std::string& tag);

private:
    void load();
    void log(std::string_view text, int level) const;

    mutable std::mutex mutex_;
    int language_ = 9;
    bool loaded_ = false;
    std::vector<std::string> tags_;
    std::vector<std::string> texts_;
    WTransaction* transaction_ = nullptr;
    LogFunction log_;
};

// "DSNmessage" when that data source names a database file; otherwise "DSNmessageServer" when
// it does; empty when neither does or the key of "DSNmessage" is missing. Logs the choice.
std::string GetMessageDataSource(const LogFunction& log);

// Points the connection at the message database the texts are read from: the file of the data
// source GetMessageDataSource chose (empty: none) when that file exists, otherwise the
// installation's own message database below the program directory (ending in '/'). The main
// program writes "DSNmessage" at its start (and never with its ODBC configuration disabled), so
// an upload started in an installation whose main program never ran finds its texts all the
// same. Logs the file taken instead of the data source.
void UseMessageDatabase(WTransaction& connection, const std::string& dataSource, const std::string& programDirectory,
                        const LogFunction& log);

}  // namespace upload
