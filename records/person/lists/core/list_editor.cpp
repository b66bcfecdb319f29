// The lookup-list editors' reads, checks and writes.
#include "records/person/lists/core/list_editor.h"

#include "base/core/contact_services.h"
#include "base/text/sql_escape.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/win/format_message.h"

#include <algorithm>

namespace listscore {

// Reads a lookup list, checks typed changes against the entries last read and writes them as
// batches of statements. The constructor resolves the list, and Add, Modify and Delete pass
// checkWrite before they touch list_, which may be null. Reload fills entries_, and the writes
// take their indexes and duplicate checks from that copy. None of them changes it, so Reload must
// follow a write before the entries show what is stored. The writes end in run, which turns
// success or failure into an Outcome.
const char* EditorClass(ListKind kind)
{
    switch (kind) {
    case ListKind::Interest: return "DetailDialog2";
    case ListKind::Size: return "DetailDialog3";
    case ListKind::Branch: return "DetailDialog4";
    case ListKind::Groups: return "DetailDialog5";
    case ListKind::Title: return "DetailDialogTitle";
    default: return "DetailDialog1";
    }
}

std::string SizeText(std::string_view text)
{
    // The text is brought to one form, so "007" and "7" count as the same size. "12 staff" gives
    // "12", an empty text "1" and "20000" gives "9999"; the result is never empty, so sizes never
    // end in NoName.
    return std::to_string(std::clamp<long long>(ReadNumber(TrimBlanks(text)), 1, 9999));
}

int BranchNumber(std::string_view text)
{
    // A text without digits also reads as 0 and so becomes 1, while "-5" and "12000" both become
    // 9999.
    const long long number = ReadNumber(text);
    if (number == 0)
        return 1;
    return number >= 1 && number <= 9999 ? static_cast<int>(number) : 9999;
}

// Members are initialised in the order of their declaration, so key_ must stay declared before
// statement_: Text reads key_ to build the tag, "lbset_type_sql" for the key "type".
LookupListEditor::LookupListEditor(ContactServices& services, std::string key)
    : services_(services), key_(std::move(key)), statement_(Text("_sql"))
{
    list_ = ResolveList(key_, statement_);
    // Without a list no kind is known, so the log line names the plain editor class. The object
    // remains usable with a null list_: Reload returns false and the writes return UnknownList.
    if (!list_)
        services_.WriteDebugLog(win::formatMessage("%1 - the statement of the list \"%2\" names no known list; "
                                                   "the list is not shown or changed",
                                                   {EditorClass(ListKind::Plain), key_}),
                                1);
}

std::string LookupListEditor::Text(const std::string& suffix) const
{
    return GetUiText("lbset_" + key_ + suffix);
}

bool LookupListEditor::Reload()
{
    // Cleared before the tests, so a failed read leaves no old entries that an index could still
    // pick for a change.
    entries_.clear();
    if (!list_ || !services_.GetTransaction())
        return false;
    WQuery query(services_.GetTransaction());
    query.SetName(std::string(ClassName()) + "::query_lbset");
    if (!query.Open(statement_))
        return false;
    // The columns are read by position, id first and name second, which is the order ResolveList
    // has checked in the statement.
    for (bool on = query.MoveFirst(); on; on = query.MoveNext())
        entries_.push_back({query.GetLong(1), query.GetString(2)});
    return true;
}

Outcome LookupListEditor::checkWrite(const std::string& handler) const
{
    // This test comes first because the callers use list_ without a further check once they get
    // past this method.
    if (!list_)
        return Outcome::UnknownList;
    if (!AdministratorMayWrite(services_, std::string(ClassName()) + "::" + handler))
        return Outcome::NotAllowed;
    // Written means only that the caller may go on; nothing has been stored at this point.
    return Outcome::Written;
}

bool LookupListEditor::nameTaken(const std::string& name, int except) const
{
    // Add passes -1 for except, which equals no index, so every entry is compared. Modify passes
    // its own index, so an entry does not block itself.
    for (int index = 0; index < static_cast<int>(entries_.size()); ++index)
        if (index != except && SameIgnoringCase(entries_[index].text, name))
            return true;
    return false;
}

std::string LookupListEditor::insertStatement(std::int64_t id, const std::string& name) const
{
    return win::formatMessage("insert into %1!s! (%2!s!, %3!s!) values (%4!d!, '%5!s!')",
                              {list_->table, list_->idColumn, list_->nameColumn, id, apptext::EscapeSqlString(name)});
}

std::string LookupListEditor::letterTitleStatement(std::int64_t id, const std::string& letterTitle) const
{
    const std::string text = TrimBlanks(letterTitle);
    // The quotes belong to the value and not to the format below, because NULL must stand in the
    // statement without them.
    const std::string value = text.empty() ? std::string("NULL") : "'" + apptext::EscapeSqlString(text) + "'";
    return win::formatMessage("update %1!s! set titletextaddr = %2!s! where %3!s! = %4!u!",
                              {list_->table, value, list_->idColumn, static_cast<std::uint64_t>(id)});
}

Outcome LookupListEditor::run(const std::vector<std::string>& statements)
{
    return WriteOutcome(services_, [&] { return services_.WriteEdit(statements); });
}

Outcome LookupListEditor::Add(const EntryInput& input, std::int64_t* newId)
{
    if (Outcome check = checkWrite("btn_lbset_add_Click"); check != Outcome::Written)
        return check;
    // The name gets its final form before the checks, so the text that is compared is also the
    // text that is stored.
    const std::string name = Kind() == ListKind::Size ? SizeText(input.name) : TrimBlanks(input.name);
    if (name.empty())
        return Outcome::NoName;
    if (nameTaken(name, -1))
        return Outcome::Exists;
    std::int64_t id = 0;
    if (Kind() == ListKind::Branch) {
        // The user chooses this id, so it may be in use already; the other kinds get theirs from
        // GetNextId, where 0 means that none was given.
        id = BranchNumber(input.number);
        if (std::ranges::any_of(entries_, [id](const ListEntry& entry) { return entry.id == id; }))
            return Outcome::Exists;
    } else {
        id = services_.GetNextId(list_->table, list_->idColumn);
        if (id == 0)
            return NoIdOutcome(services_);
    }
    std::vector<std::string> statements{insertStatement(id, name)};
    // The second statement updates the row by its id, so it has to come after the insert.
    if (Kind() == ListKind::Title)
        statements.push_back(letterTitleStatement(id, input.letterTitle));
    const Outcome outcome = run(statements);
    // The caller's variable is set only after a successful write and may be null.
    if (outcome == Outcome::Written && newId)
        *newId = id;
    return outcome;
}

Outcome LookupListEditor::Modify(int index, const EntryInput& input, std::int64_t* id)
{
    if (Outcome check = checkWrite("btn_lbset_modify_Click"); check != Outcome::Written)
        return check;
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return Outcome::NothingSelected;
    const ListEntry selected = entries_[index];
    // Tested before the name, so group 1 gives this refusal even when the name is empty.
    if (Kind() == ListKind::Groups && selected.id == 1)
        return Outcome::GroupNoEdit;
    const std::string name = Kind() == ListKind::Size ? SizeText(input.name) : TrimBlanks(input.name);
    if (name.empty())
        return Outcome::NoName;
    // Another entry of that name refuses it; the entry itself only when nothing would change,
    // so a change of letter case alone is a rename. Branches and titles may keep the name while
    // the number or the letter title changes.
    const bool keepsName = name == selected.text;
    if (nameTaken(name, index) || (keepsName && Kind() != ListKind::Branch && Kind() != ListKind::Title))
        return Outcome::Exists;

    // Used as it stands for every case but a branch with a new number, where the insert already
    // carries the new name.
    const std::string update = win::formatMessage("update %1!s! set %2!s! = '%3!s!' where %4!s! = %5!d!",
                                                  {list_->table, list_->nameColumn, apptext::EscapeSqlString(name),
                                                   list_->idColumn, selected.id});
    std::vector<std::string> statements;
    std::int64_t newId = selected.id;
    if (Kind() == ListKind::Branch) {
        // Example with branch 12 "Trade": 12 and "Trade" is refused as Exists, 12 and "Retail" is
        // a single update, and 15 with either name inserts 15, moves the references from 12 to 15
        // and deletes 12. A number held by another entry is refused before any statement is built.
        newId = BranchNumber(input.number);
        for (int other = 0; other < static_cast<int>(entries_.size()); ++other)
            if (other != index && entries_[other].id == newId)
                return Outcome::Exists;
        if (newId == selected.id && keepsName)
            return Outcome::Exists;
        if (newId == selected.id) {
            statements.push_back(update);
        } else {
            // The branch under its new number first, then every reference moves, then the old
            // row goes: one batch, so a failed step leaves branch and references as they were.
            statements.push_back(insertStatement(newId, name));
            // The UI text receives the old number as its first insert and the new number as its
            // second.
            statements.push_back(win::formatMessage(Text("_updcascade"), {selected.id, newId}));
            statements.push_back(win::formatMessage("delete from %1!s! where %2!s! = %3!d!",
                                                    {list_->table, list_->idColumn, selected.id}));
        }
    } else {
        statements.push_back(update);
        if (Kind() == ListKind::Title)
            statements.push_back(letterTitleStatement(selected.id, input.letterTitle));
    }
    const Outcome outcome = run(statements);
    // The caller gets the id and not an index, since the entry may stand elsewhere once the list
    // has been read again.
    if (outcome == Outcome::Written && id)
        *id = newId;
    return outcome;
}

std::optional<Outcome> LookupListEditor::DeleteRefusal(int index) const
{
    if (!list_)
        return Outcome::UnknownList;
    // An entry with id 0 counts as nothing selected, so Delete cannot remove it.
    if (index < 0 || index >= static_cast<int>(entries_.size()) || entries_[index].id == 0)
        return Outcome::NothingSelected;
    if (Kind() == ListKind::Groups && entries_[index].id == 1)
        return Outcome::GroupNoDelete;
    return std::nullopt;
}

Outcome LookupListEditor::Delete(int index)
{
    if (Outcome check = checkWrite("btn_lbset_delete_Click"); check != Outcome::Written)
        return check;
    // Delete applies the same refusals itself, so it does not depend on the caller having asked
    // DeleteRefusal before.
    if (std::optional<Outcome> refusal = DeleteRefusal(index))
        return *refusal;
    const std::int64_t id = entries_[index].id;
    // The clean-ups point every reference at the "none" entry; the row goes only with them.
    std::vector<std::string> statements{win::formatMessage(Text("_deleteset0"), {id})};
    // These two kinds have a second clean-up text. It joins the batch ahead of the DELETE, which
    // must stay last.
    if (Kind() == ListKind::Interest || Kind() == ListKind::Groups)
        statements.push_back(win::formatMessage(Text("_deleteset1"), {id}));
    statements.push_back(
        win::formatMessage("delete from %1!s! where %2!s! = %3!d!", {list_->table, list_->idColumn, id}));
    return run(statements);
}

std::string LookupListEditor::LetterTitle(std::int64_t id) const
{
    if (!services_.GetTransaction())
        return {};
    WQuery query(services_.GetTransaction());
    query.SetName("DetailDialogTitle::query_salutletter");
    query.SetSQL("SELECT  TITLE.TITLETEXTADDR\nFROM DBA.TITLE TITLE\nWHERE TITLE.TITLEID  = ?\n");
    query.SetParameter(1, WDataValue(id));
    std::string text;
    // A failed query and a missing row both leave the text empty, so the caller cannot tell them
    // from a title without a letter title.
    if (query.Open() && query.MoveFirst())
        text = query.GetString(1);
    query.Close();
    return text;
}

}  // namespace listscore
