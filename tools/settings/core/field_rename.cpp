// The field-caption renames: the table with its new captions, the caption rules and the file.
#include "tools/settings/core/field_rename.h"

#include "base/text/ini_file.h"
#include "platform/win/files.h"
#include "platform/win/format_message.h"

#include <algorithm>
#include <cstdio>

namespace toolsettings {

namespace {

// Holds the new field captions beside the built-in table and converts them to and from the rename
// file. Each table group has a slot of the same index in newNames_, and an empty slot means that
// the group keeps its caption. LoadFromFile refills the slots through SetNewName; Save turns them
// into text through FileText, which numbers the renamed groups and derives the text of their
// entries with EntryNewText. CheckNewName is a separate step that SetNewName does not perform.
constexpr const char* kLineEnd = "\r\n";

void appendValue(std::string& out, const std::string& key, std::string_view value)
{
    out += key;
    out += '=';
    out += value;
    out += kLineEnd;
}

}  // namespace

// table_ is declared before newNames_ in the class, so it is already set when its size is used
// here. The object keeps a pointer to the table, not a copy, so the table must outlive it.
FieldRenames::FieldRenames(int primaryLanguage, apptext::LogSink log)
    : table_(&apptext::RenameTableFor(primaryLanguage)), newNames_(table_->size()), log_(std::move(log))
{
}

std::optional<std::size_t> FieldRenames::FindFieldData(std::string_view caption) const
{
    if (caption.empty()) {
        log("RenameDbField::FindFieldData - parameter invalid(2)", 1);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < table_->size(); ++i)
        if ((*table_)[i].caption == caption)
            return i;
    log("RenameDbField::FindFieldData - string not found: " + std::string(caption), 1);
    return std::nullopt;
}

std::optional<std::size_t> FieldRenames::FindFieldNumber(int fieldNumber) const
{
    // 0 is refused before the search, so a group that carries 0 in the table is not found by it.
    if (fieldNumber == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < table_->size(); ++i)
        if ((*table_)[i].fieldNumber == fieldNumber)
            return i;
    return std::nullopt;
}

// An index out of range throws through at(). Since newNames_ is as long as the table, the check on
// group also covers the table access below.
std::string FieldRenames::EntryNewText(std::size_t group, std::size_t entry) const
{
    const std::string& name = newNames_.at(group);
    if (name.empty())
        return {};
    return (*table_)[group].entries.at(entry).identifierOnly ? apptext::IdentifierOnly(name) : name;
}

NameCheck FieldRenames::CheckNewName(std::string_view name) const
{
    if (name.empty())
        return NameCheck::Empty;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 letters, would be
    // negative and count as control characters.
    const bool badCharacter = std::any_of(name.begin(), name.end(), [](char c) {
        return c == '"' || c == '\'' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F;
    });
    const char first = name.front();
    if (badCharacter || first == ' ' || first == '-' || first == '.' || first == '+' || (first >= '0' && first <= '9') ||
        apptext::CharacterCount(name) > kNewNameLimit)
        return NameCheck::IllegalCharacter;
    // A name is compared with the new captions and also with the identifier forms derived from
    // them, since both end up as entry texts. The group's own present new caption counts too, so
    // entering it again is refused.
    for (std::size_t g = 0; g < table_->size(); ++g) {
        if (newNames_[g] == name)
            return NameCheck::IllegalCharacter;
        for (std::size_t e = 0; e < (*table_)[g].entries.size(); ++e)
            if ((*table_)[g].entries[e].oldText == name || (!newNames_[g].empty() && EntryNewText(g, e) == name))
                return NameCheck::IllegalCharacter;
    }
    return NameCheck::Ok;
}

bool FieldRenames::SetNewName(std::string_view caption, std::string_view newName)
{
    log(win::formatMessage("RenameDbField::SetNewName - field '%1!s!' renamed to '%2!s!'", {caption, newName}), 3);
    if (caption.empty() || newName.empty()) {
        log(caption.empty() ? "RenameDbField::SetNewName - parameter invalid (1)"
                            : "RenameDbField::SetNewName - parameter invalid (2)",
            1);
        return false;
    }
    const std::optional<std::size_t> group = FindFieldData(caption);
    if (!group)
        return false;
    // Replaces an earlier new caption of the same group, so the last of several calls wins.
    newNames_[*group] = std::string(newName);
    return true;
}

void FieldRenames::ClearAll()
{
    for (std::string& name : newNames_)
        name.clear();
}

std::vector<std::size_t> FieldRenames::RenamedGroups() const
{
    std::vector<std::size_t> groups;
    for (std::size_t g = 0; g < newNames_.size(); ++g)
        if (!newNames_[g].empty())
            groups.push_back(g);
    return groups;
}

std::string FieldRenames::ListLine(std::string_view caption, std::string_view renamedTo, std::string_view newName)
{
    const std::size_t length = apptext::CharacterCount(caption);
    // A caption of 10 characters gets 15 blanks, one of 25 or more gets none. The comparison comes
    // first because the unsigned subtraction would wrap around for longer captions.
    std::string line(length < 25 ? 25 - length : 0, ' ');
    line += caption;
    line += " --> ";
    line += renamedTo;
    line += " --> ";
    line += newName;
    return line;
}

std::vector<FieldRenames::FileRename> FieldRenames::LoadFromFile(const std::string& path)
{
    ClearAll();
    apptext::IniFile file;
    file.Load(path);
    std::vector<FileRename> renames;
    // The numbers must run without a gap: if OldText1 is missing, pair 2 is not read even when it
    // is there.
    for (int i = 0;; ++i) {
        const std::string n = std::to_string(i);
        const std::string oldText = apptext::FirstCharacters(file.GetString("Renames", "OldText" + n), kFileTextLimit);
        const std::string newText = apptext::FirstCharacters(file.GetString("Renames", "NewText" + n), kFileTextLimit);
        if (oldText.empty() || newText.empty())
            break;
        FileRename rename{oldText, newText, FindFieldData(oldText)};
        // A pair with a quote loses its group and so is not applied, but it still goes into the
        // returned list, as does a pair whose caption the table lacks.
        if (rename.group && newText.find_first_of("\"'") != std::string::npos) {
            log("RenameDbField::LoadRenames - new caption with a quote ignored: " + newText, 1);
            rename.group.reset();
        }
        if (rename.group)
            SetNewName(oldText, newText);
        renames.push_back(std::move(rename));
    }
    return renames;
}

std::string FieldRenames::FileText() const
{
    std::string renames = std::string("[Renames]") + kLineEnd;
    std::string replacements = std::string("[Replacements]") + kLineEnd;
    std::size_t i = 0;
    std::size_t total = 0;
    // i numbers the renamed groups, not the table rows: if groups 4 and 9 are renamed, they are
    // written as 0 and 1. LoadFromFile depends on this, as it stops at the first missing number.
    // The second entry of the first renamed group gets the suffix "0_1".
    for (const std::size_t g : RenamedGroups()) {
        const apptext::RenameTableGroup& group = (*table_)[g];
        const std::string n = std::to_string(i);
        appendValue(renames, "OldText" + n, group.caption);
        appendValue(renames, "NewText" + n, newNames_[g]);
        appendValue(renames, "FieldName" + n, group.fieldName);
        for (std::size_t e = 0; e < group.entries.size(); ++e) {
            const std::string ij = n + "_" + std::to_string(e);
            appendValue(replacements, "Tagname" + ij, group.entries[e].tag);
            appendValue(replacements, "OldText" + ij, group.entries[e].oldText);
            appendValue(replacements, "NewText" + ij, EntryNewText(g, e));
            appendValue(replacements, "Number_" + ij, std::to_string(group.entries[e].occurrence));
            ++total;
        }
        ++i;
    }
    // An empty text tells Save to remove the file instead of writing one.
    if (i == 0 || total == 0)
        return {};
    // The counts are known only after the loop, so this section is built last and stands at the
    // end of the file.
    std::string general = std::string("[General]") + kLineEnd;
    appendValue(general, "TextRenames", std::to_string(i));
    appendValue(general, "TextReplacements", std::to_string(total));
    return renames + replacements + general;
}

FieldRenames::SaveResult FieldRenames::Save(const std::string& path) const
{
    SaveResult result;
    // The backup has to come before the write or removal below, while the old content is still
    // there. A failed copy is reported in the result but does not stop the save.
    if (win::pathExists(path) && !win::copyFile(path, RenameBackupPath(path))) {
        log("RenameDbField::SaveRenames - CopyFile failed", 1);
        result.backupFailed = true;
    }
    const std::string text = FileText();
    if (text.empty()) {
        // With no renames and no file there is nothing to remove, and the save still counts as
        // done.
        if (win::pathExists(path) && std::remove(path.c_str()) != 0) {
            log("RenameDbField::SaveRenames - DeleteFile failed", 1);
            return result;
        }
    } else if (!win::writeFileAtomically(path, text)) {
        log("RenameDbField::SaveRenames - writing " + path + " failed", 1);
        return result;
    }
    result.saved = true;
    return result;
}

std::string RenameBackupPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "a.d/names" becomes "a.d/names.BAK",
    // while "a.d/names.INI" becomes "a.d/names.BAK" by replacing the extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".BAK";
    return path.substr(0, dot) + ".BAK";
}

bool IsTableField(int primaryLanguage, int fieldNumber)
{
    // Builds a temporary object without a log sink, at the cost of one empty name per group for
    // each call.
    return FieldRenames(primaryLanguage).FindFieldNumber(fieldNumber).has_value();
}

}  // namespace toolsettings
