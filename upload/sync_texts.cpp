// The text table and message data source of rur.sync.
#include "upload/sync_texts.h"

#include "upload/sync_settings.h"

#include "base/startup/odbc_entries.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"

#include <sys/stat.h>

namespace upload {

namespace {

// Returns the value as stored, without resolving a relative path; that is enough for the tests for
// emptiness in GetMessageDataSource.
std::string databaseFileOf(const std::string& dataSource)
{
    const auto value = win::regGetValue(win::Hive::LocalMachine, kDataSourcesKey + dataSource, "DatabaseFile");
    return value && value->type == win::RegType::Text ? value->text : std::string();
}

}  // namespace

void DBMessage::SetLanguage(int languageId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    language_ = languageId;
    // The rows of the old language stay in memory until the next UpdateMessages, which sees the
    // cleared flag and reads the table again with the new column.
    loaded_ = false;
}

int DBMessage::GetLanguage() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return language_;
}

std::string DBMessage::GetLanguageColumn() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only 7 itself selects "deutsch"; any other id, for example 1031, gives "englisch". load
    // makes the same choice for its query.
    return language_ == 7 ? "deutsch" : "englisch";
}

void DBMessage::SetTransaction(WTransaction* transaction)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the pointer is kept, so the connection must outlive its use here. Texts already loaded
    // stay valid, since loaded_ is not reset.
    transaction_ = transaction;
}

void DBMessage::SetLog(LogFunction log)
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_ = std::move(log);
}

// Takes no lock, because UpdateMessages already holds mutex_ when load logs. For the same reason
// the log function must not call back into this object's locking methods: the mutex is not
// recursive and the thread would deadlock.
void DBMessage::log(std::string_view text, int level) const
{
    if (log_)
        log_(text, level);
}

// Runs with mutex_ held by UpdateMessages. The tables are emptied first, so after a failed
// connection no old text is left and loaded_ is still false.
void DBMessage::load()
{
    tags_.clear();
    texts_.clear();
    if (!transaction_) {
        log("Sync::DBMessage::UpdateMessages - db connection failed", 1);
        return;
    }
    if (!transaction_->IsConnected()) {
        log("Sync::DBMessage::UpdateMessages - opening db connection", 4);
        transaction_->Connect();
        log("Sync::DBMessage::UpdateMessages - db connection opened", 4);
    }
    if (!transaction_->IsConnected()) {
        log("Sync::DBMessage::UpdateMessages - db connection failed", 1);
        return;
    }
    WQuery query(transaction_);
    // The column is one of two fixed names, never outside input.
    if (query.Open(std::string("select tagname, ") + (language_ == 7 ? "deutsch" : "englisch") + " from QK_message")) {
        const std::int64_t rows = query.GetRowCount();
        if (rows > 0) {
            tags_.reserve(static_cast<std::size_t>(rows));
            texts_.reserve(static_cast<std::size_t>(rows));
            // Both vectors grow in step, so one index finds a tag and its text. The query's
            // columns count from 1.
            for (bool onRow = query.MoveFirst(); onRow; onRow = query.MoveNext()) {
                tags_.push_back(query.GetString(1));
                texts_.push_back(query.GetString(2));
            }
            // Set only when there were rows; after an empty result or a failed query, the next
            // lookup connects and reads again.
            loaded_ = true;
        }
        query.Close();
    }
    transaction_->Disconnect();
}

std::string DBMessage::UpdateMessages(const std::string& tag)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loaded_)
        load();
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        if (tags_[i] == tag)
            return texts_[i];
    }
    return "???: " + tag;
}

std::string GetMessageDataSource(const LogFunction& log)
{
    std::string name;
    // This key decides about both names: without it DSNmessageServer is not tried, and the result
    // is empty.
    if (win::regKeyExists(win::Hive::LocalMachine, std::string(kDataSourcesKey) + "DSNmessage")) {
        if (!databaseFileOf("DSNmessage").empty())
            name = "DSNmessage";
        else if (!databaseFileOf("DSNmessageServer").empty())
            name = "DSNmessageServer";
    }
    if (log) {
        if (name.empty())
            log("Sync::GetMessageDataSource - failed to retrieve ODBC data source name", 1);
        else
            log("Sync::GetMessageDataSource - data source name = " + name, 4);
    }
    return name;
}

void UseMessageDatabase(WTransaction& connection, const std::string& dataSource, const std::string& programDirectory,
                        const LogFunction& log)
{
    const auto isFile = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    if (!dataSource.empty()) {
        // The file check comes before the choice, so a data source whose file is missing or is a
        // folder falls through to the installation's own database.
        if (const std::optional<std::string> file = dataSourceDatabaseFile(dataSource); file && isFile(*file)) {
            connection.SetDataSource(dataSource);
            return;
        }
    }
    const std::string own = programDirectory + startup::kMessageDatabase;
    connection.SetDatabaseFile(own);
    // Level 3 when the fallback file exists, level 1 when neither is usable; the connection is
    // pointed at it in both cases, but not opened here.
    if (log)
        log("Sync::UseMessageDatabase - " + (dataSource.empty() ? std::string("no data source") : dataSource) +
                " names no message database, the installation's own is read: " + own,
            isFile(own) ? 3 : 1);
}

}  // namespace upload
