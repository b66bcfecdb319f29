// DBMessage: the UI texts of one language, loaded from table QK_message of the message
// database and looked up by tag. Loads run on the GUI thread; lookups may come from any thread:
// a load builds the new table aside and swaps it in, so a reader never sees a half-filled one.
// While loading, the field renames of RenameFields.INI are applied to the texts and the new
// field captions are mirrored into the registry for the address-book sync program.
#pragma once

#include "base/text/field_renames.h"
#include "base/text/log_sink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

class WTransaction;

namespace apptext {

// Registry key (HKEY_CURRENT_USER) whose subkey "Renames" mirrors the field captions.
inline constexpr const char* kRenamesParentKey = "Software\\VB and VBA Program Settings\\rur\\rur.rorov";
inline constexpr const char* kRenamesSubKey = "Renames";

class DBMessage {
public:
    // Shows a message box without owner window.
    using MessageFunction = std::function<void(const std::string& caption, const std::string& text)>;

    static constexpr int kGerman = 7;
    static constexpr int kEnglish = 9;

    DBMessage();
    ~DBMessage();
    DBMessage(const DBMessage&) = delete;
    DBMessage& operator=(const DBMessage&) = delete;

    // Full path of RenameFields.INI; empty reads no renames. Set before a load.
    std::string RenameFilePath;
    // When set, the rename records read from the file pass through it before they are held
    // (the program keeps only the replacements of its built-in rename tables).
    std::function<std::vector<RenameRecord>(std::vector<RenameRecord> records, const LogSink& log)> RenameFilter;

    void SetLog(LogSink log);
    void SetMessageFunction(MessageFunction showMessage);

    // The connection later loads run on (not owned); true.
    bool SetTransaction(WTransaction* transaction);

    // Loads the texts of a language id: column "deutsch" for 7, "englisch" for every other.
    // Nothing happens when that language is loaded already, also when its load read nothing.
    // True in every case; a failed read leaves an empty table and IsLoaded false.
    bool UpdateMessages(int language);

    // The text of the tag (matched case-sensitively), or "???: " followed by the tag.
    std::string GetMessage(const std::string& tag) const;

    bool IsLoaded() const;
    int GetLanguage() const;
    std::string GetColumnName() const;
    std::size_t GetCount() const;

    // Reads the rename records from RenameFilePath and renews the registry mirror. False only
    // when the file held more records than it announced and has been deleted.
    bool LoadRenames();
    // The text with the rename records of the tag applied.
    std::string ApplyRenames(const std::string& tag, const std::string& text) const;

private:
    struct Table;

    void log(std::string_view text, int level) const;
    void showMessage(const std::string& caption, const std::string& text) const;

    LogSink log_;
    MessageFunction showMessage_;
    WTransaction* transaction_ = nullptr;
    std::atomic<int> language_{0};
    std::vector<RenameRecord> renames_;  // used by loads only, on the loading thread

    mutable std::shared_mutex tableMutex_;
    std::shared_ptr<const Table> table_;  // guarded by tableMutex_
};

}  // namespace apptext
