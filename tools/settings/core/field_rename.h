// The field-caption renames an administrator gives: the built-in table of the current language
// with a new caption per field, the rules a new caption must follow, the lines of the dialog's
// list of renames, and the file RenameFields.INI that the UI texts read at start. The file is
// written through a temporary file and a rename, and the previous one is kept as
// RenameFields.BAK the same way.
#pragma once

#include "base/text/field_rename_tables.h"
#include "base/text/log_sink.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolsettings {

// The longest new caption the dialog takes, and the longest texts read back from the file,
// in characters.
inline constexpr std::size_t kNewNameLimit = 30;
inline constexpr std::size_t kFileTextLimit = 78;

enum class NameCheck {
    Ok,
    Empty,           // "rename_nameempty"
    IllegalCharacter // "rename_illchar"
};

class FieldRenames {
public:
    // The table of the language (7 German, otherwise English), without new captions.
    explicit FieldRenames(int primaryLanguage, apptext::LogSink log = {});

    const std::vector<apptext::RenameTableGroup>& Groups() const { return *table_; }
    // The first group whose caption equals the text (letter case counts); logs a miss.
    std::optional<std::size_t> FindFieldData(std::string_view caption) const;
    // The first group with this field number; none for 0.
    std::optional<std::size_t> FindFieldNumber(int fieldNumber) const;

    // The new caption of a group; empty when it keeps its caption.
    const std::string& NewName(std::size_t group) const { return newNames_.at(group); }
    // The new text of one entry: the new caption, made a plain identifier for identifier-only
    // entries; empty while the group keeps its caption.
    std::string EntryNewText(std::size_t group, std::size_t entry) const;

    // Why a typed caption is refused: empty; a double quote, an apostrophe or a control
    // character anywhere; a first character that is a blank, "-", ".", "+" or a digit; more than
    // kNewNameLimit characters; or equal to the old text of any entry of the table or the new
    // caption any field has already.
    NameCheck CheckNewName(std::string_view name) const;

    // Gives the group of the caption its new caption; false (logged) for an empty caption or
    // text, or a caption no group has.
    bool SetNewName(std::string_view caption, std::string_view newName);
    void ClearNewName(std::size_t group) { newNames_.at(group).clear(); }
    void ClearAll();

    // Groups that have a new caption, in table order.
    std::vector<std::size_t> RenamedGroups() const;

    // One line of the dialog's list: the caption right-aligned in 25 characters, " --> ",
    // the text "renamed to", " --> " and the new caption.
    static std::string ListLine(std::string_view caption, std::string_view renamedTo, std::string_view newName);

    // A rename read from the file: its caption, its new caption and its group, if the table has one.
    struct FileRename {
        std::string caption;
        std::string newName;
        std::optional<std::size_t> group;
    };
    // Clears every new caption, then reads [Renames] of the file: the pairs OldText<i>, NewText<i>
    // from 0 up to the first missing or empty one, each cut to kFileTextLimit characters. A pair
    // whose caption the table holds and whose new caption holds no quote is applied.
    std::vector<FileRename> LoadFromFile(const std::string& path);

    // The content of RenameFields.INI for the present new captions; empty when there are none.
    std::string FileText() const;

    struct SaveResult {
        bool saved = false;         // false: nothing written, the old file stays
        bool backupFailed = false;  // the old file could not be copied to RenameFields.BAK
    };
    // Copies an existing file to RenameFields.BAK beside it, then writes the new file, or removes
    // it when no field has a new caption.
    SaveResult Save(const std::string& path) const;

private:
    void log(std::string_view text, int level) const { apptext::writeLog(log_, text, level); }

    const std::vector<apptext::RenameTableGroup>* table_;
    std::vector<std::string> newNames_;
    apptext::LogSink log_;
};

// The path of the backup beside the rename file: its name with ".BAK" in place of its extension.
std::string RenameBackupPath(const std::string& path);

// Whether a field number belongs to a group of the language's table.
bool IsTableField(int primaryLanguage, int fieldNumber);

}  // namespace toolsettings
