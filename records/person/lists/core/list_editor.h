// The logic of the lookup-list editors without their window: the entries of a list read by its
// statement from the UI texts, the checks of a new or changed name (and branch number, company
// size and letter title), and the writes. Every change with more than one statement goes through
// one write batch, so it is kept whole or not at all; every write first tests the administrator
// right.
#pragma once

#include "records/person/lists/core/known_lists.h"
#include "records/person/lists/core/list_outcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContactServices;

namespace listscore {

struct ListEntry {
    std::int64_t id = 0;
    std::string text;
};

// What the user typed: the name, the branch number (branches), the letter title (titles).
struct EntryInput {
    std::string name;
    std::string number;
    std::string letterTitle;
};

// The editor class of a kind of list, as the log lines name it.
const char* EditorClass(ListKind kind);

// Company sizes: the number read from the text, held within 1 .. 9999, as decimal text.
std::string SizeText(std::string_view text);
// Branch numbers: 0 becomes 1, 1 .. 9999 stay, everything else (also negative) becomes 9999.
int BranchNumber(std::string_view text);

class LookupListEditor {
public:
    // Reads the list statement "lbset_<key>_sql" and resolves the list; an unknown key or a
    // statement naming another table or other columns is logged and leaves the editor refusing.
    LookupListEditor(ContactServices& services, std::string key);

    const std::string& Key() const { return key_; }
    const KnownList* List() const { return list_; }
    ListKind Kind() const { return list_ ? list_->kind : ListKind::Plain; }
    const char* ClassName() const { return EditorClass(Kind()); }
    // The UI text "lbset_<key><suffix>".
    std::string Text(const std::string& suffix) const;

    // Runs the list statement again; false (and no entries) when it cannot run or was refused.
    bool Reload();
    const std::vector<ListEntry>& Entries() const { return entries_; }

    Outcome Add(const EntryInput& input, std::int64_t* newId);
    // Changes the entry at index; *id receives its id afterwards (a new branch number).
    Outcome Modify(int index, const EntryInput& input, std::int64_t* id);
    // Why the entry at index cannot be deleted before the user is asked; nullopt when it can.
    std::optional<Outcome> DeleteRefusal(int index) const;
    // Runs the list's clean-up statements and the DELETE in one batch.
    Outcome Delete(int index);

    // Titles: the letter title of an entry ("" for none).
    std::string LetterTitle(std::int64_t id) const;

private:
    Outcome checkWrite(const std::string& handler) const;
    bool nameTaken(const std::string& name, int except) const;
    std::string insertStatement(std::int64_t id, const std::string& name) const;
    std::string letterTitleStatement(std::int64_t id, const std::string& letterTitle) const;
    Outcome run(const std::vector<std::string>& statements);

    ContactServices& services_;
    std::string key_;
    std::string statement_;
    const KnownList* list_ = nullptr;
    std::vector<ListEntry> entries_;
};

}  // namespace listscore
