// Loading and lookup of the UI texts, with the field renames applied while loading.
#include "base/text/db_message.h"

#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace apptext {

namespace {

// Loads the texts of one language into a fresh table, rewrites each text with the rename records
// on the way and publishes the table by swapping a shared pointer under a mutex. A load first
// renews the rename records and their registry mirror from the rename file, since the rows are
// rewritten with those records. Lookups copy the pointer under a shared lock and search after
// releasing it. Log sink, message function, transaction and rename path have to be set before the
// load, because a language that is already current is not read again.
constexpr const char* kMissingPrefix = "???: ";
constexpr const char* kRegistryFailureCaption = "rur.rorov";
constexpr const char* kRegistryFailureText =
    "Konnte Informationen zu Feldumbenennungen nicht in Windows Registry schreiben";

const char* columnOf(int language)
{
    return language == DBMessage::kGerman ? "deutsch" : "englisch";
}

}  // namespace

// The loaded texts, sorted by the bytes of their tags so a lookup is a binary search; rows with
// the same tag keep the order they arrived in, so the first of them answers.
struct DBMessage::Table {
    std::vector<std::pair<std::string, std::string>> rows;  // tag, text
};

DBMessage::DBMessage() : table_(std::make_shared<const Table>()) {}

DBMessage::~DBMessage() = default;

void DBMessage::SetLog(LogSink log)
{
    log_ = std::move(log);
}

void DBMessage::SetMessageFunction(MessageFunction showMessage)
{
    showMessage_ = std::move(showMessage);
}

bool DBMessage::SetTransaction(WTransaction* transaction)
{
    transaction_ = transaction;
    return true;
}

void DBMessage::log(std::string_view text, int level) const
{
    writeLog(log_, text, level);
}

void DBMessage::showMessage(const std::string& caption, const std::string& text) const
{
    if (showMessage_)
        showMessage_(caption, text);
}

bool DBMessage::UpdateMessages(int language)
{
    if (language == language_.load())
        return true;
    language_.store(language);
    const std::string column = columnOf(language);

    renames_.clear();
    // Has to run before the rows are read: ApplyRenames takes its records from renames_, which
    // this call fills.
    const bool renamesValid = LoadRenames();

    auto table = std::make_shared<Table>();
    WQuery query(transaction_);
    if (transaction_ && query.Open("select tagname, " + column + " from QK_message order by tagname")) {
        table->rows.reserve(static_cast<std::size_t>(query.GetRowCount()));
        for (bool onRow = !query.IsEOF(); onRow; onRow = query.MoveNext()) {
            // Columns count from 1 in the order of the select. The tag is moved into the row only
            // after ApplyRenames has used it.
            std::string tag = query.GetString(1);
            std::string text = ApplyRenames(tag, query.GetString(2));
            table->rows.emplace_back(std::move(tag), std::move(text));
        }
        query.Close();
        // The statement sorts in byte order already; the sort is for a table that does not.
        const auto byTag = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(table->rows.begin(), table->rows.end(), byTag))
            std::stable_sort(table->rows.begin(), table->rows.end(), byTag);
    } else {
        const WDataErrorList& errors = query.GetErrors();
        log("DBMessage::UpdateMessages - could not read the UI texts" +
                (errors.empty() ? std::string() : ": " + errors.front().Message),
            1);
    }
    {
        std::unique_lock lock(tableMutex_);
        // Replaces the table even when the read failed, so texts of the previous language do not
        // linger. A lookup that copied the old pointer keeps that table alive until it is done.
        table_ = std::move(table);
    }

    // Comes after the swap and outside its lock: GetMessage locks tableMutex_ itself, and the box
    // is to show texts of the language just loaded.
    if (!renamesValid)
        showMessage(GetMessage("contact_caption"), GetMessage("messages_renamefields_invalid"));
    return true;
}

std::string DBMessage::GetMessage(const std::string& tag) const
{
    std::shared_ptr<const Table> table;
    {
        std::shared_lock lock(tableMutex_);
        table = table_;
    }
    const auto& rows = table->rows;
    const auto it = std::lower_bound(rows.begin(), rows.end(), tag,
                                     [](const auto& row, const std::string& key) { return row.first < key; });
    // The search ends at the first tag not less than the one wanted: with rows "a" and "c", a
    // lookup of "b" stops at "c", so equality must be tested too.
    if (it != rows.end() && it->first == tag)
        return it->second;
    return kMissingPrefix + tag;
}

bool DBMessage::IsLoaded() const
{
    std::shared_lock lock(tableMutex_);
    return !table_->rows.empty();
}

int DBMessage::GetLanguage() const
{
    return language_.load();
}

std::string DBMessage::GetColumnName() const
{
    const int language = language_.load();
    return language == 0 ? std::string() : columnOf(language);
}

std::size_t DBMessage::GetCount() const
{
    std::shared_lock lock(tableMutex_);
    return table_->rows.size();
}

bool DBMessage::LoadRenames()
{
    const win::RegistryKey parent(win::Hive::CurrentUser, kRenamesParentKey);
    if (parent.create() != win::RegStatus::Ok) {
        showMessage(kRegistryFailureCaption, kRegistryFailureText);
        return true;
    }
    // The whole mirror goes before the file is read, so captions that the file no longer holds do
    // not survive in it. NotFound is the normal result when no mirror was there.
    const win::RegStatus deleted = win::regDeleteKey(win::Hive::CurrentUser, parent.subKey(kRenamesSubKey).path());
    if (deleted != win::RegStatus::Ok && deleted != win::RegStatus::NotFound)
        log("DBMessage::LoadRenames - could not delete the registry mirror: " + win::regLastError(), 1);

    renames_.clear();
    if (RenameFilePath.empty())
        return true;

    IniFile file;
    file.Load(RenameFilePath);  // a missing file reads as one without replacements
    if (file.GetInt("General", "TextReplacements", 0) <= 0)
        return true;  // the mirror stays deleted
    std::optional<std::vector<RenameRecord>> records = ReadRenameRecords(file);
    // renames_ is still empty here, so the load that called continues with the texts as the
    // database holds them.
    if (!records) {
        std::remove(RenameFilePath.c_str());
        log("DBMessage::LoadRenames - " + RenameFilePath + " holds more replacements than it announces; deleted", 1);
        return false;
    }
    renames_ = RenameFilter ? RenameFilter(std::move(*records), log_) : std::move(*records);

    const win::RegistryKey mirror = parent.subKey(kRenamesSubKey);
    if (mirror.create() != win::RegStatus::Ok) {
        showMessage(kRegistryFailureCaption, kRegistryFailureText);
        return true;
    }
    for (const auto& [field, caption] : ReadFieldCaptions(file)) {
        // The first failed write ends the loop, so the user gets one box rather than one for each
        // field; captions written before it stay.
        if (mirror.setText(field, caption) != win::RegStatus::Ok) {
            showMessage(kRegistryFailureCaption, kRegistryFailureText);
            break;
        }
    }
    return true;
}

std::string DBMessage::ApplyRenames(const std::string& tag, const std::string& text) const
{
    return ApplyRenameRecords(renames_, tag, text, log_);
}

}  // namespace apptext
