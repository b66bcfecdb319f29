// The ranks' reads and writes.
#include "records/person/lists/core/rank_list.h"

#include "base/core/contact_services.h"
#include "base/text/sql_escape.h"
#include "base/ui/ui_text.h"
#include "platform/data/wquery.h"
#include "platform/win/format_message.h"
#include "records/person/lists/core/known_lists.h"

namespace listscore {

namespace {

// Reads, adds, changes and deletes the ranks, each a number with a text. Reload fills entries_ in
// the order of the rank value, without rank 0, and Modify and Delete look up the id there, so an
// index holds only for the list as last read. Each write tests the administrator right first and
// passes its statements through WriteOutcome. None of them changes entries_, so Reload must follow
// before the change shows.
constexpr const char* kRankStatement =
    "SELECT  rangid, RANGVALUE, RANGTEXT\nFROM DBA.RANG RANG\nWHERE rangid   != 0\nORDER BY RANGVALUE\n";

}  // namespace

std::string RankLine(const RankEntry& rank)
{
    std::string line = std::to_string(rank.value);
    // Fills the number to seven characters so that the texts line up: 12 is followed by five
    // blanks. The test also keeps the unsigned subtraction from wrapping for longer numbers.
    if (line.size() < 7)
        line.append(7 - line.size(), ' ');
    return line + rank.text;
}

RankListEditor::RankListEditor(ContactServices& services) : services_(services) {}

bool RankListEditor::Reload()
{
    // Emptied first, so a failed read leaves no old ranks to select.
    entries_.clear();
    if (!services_.GetTransaction())
        return false;
    WQuery query(services_.GetTransaction());
    query.SetName("PersonRang::query_lbset");
    if (!query.Open(kRankStatement))
        return false;
    for (bool on = query.MoveFirst(); on; on = query.MoveNext())
        entries_.push_back({query.GetLong(1), query.GetLong(2), query.GetString(3)});
    return true;
}

Outcome RankListEditor::Add(std::string_view value, std::string_view text, std::int64_t* newId)
{
    if (!AdministratorMayWrite(services_, "PersonRang::btn_lbset_add_Click"))
        return Outcome::NotAllowed;
    // An id of 0 means that none was given, and nothing is inserted then.
    const std::int64_t id = services_.GetNextId("RANG", "RANGID");
    if (id == 0)
        return NoIdOutcome(services_);
    // The inserts are numbered by argument and not by place: the id is the third argument but the
    // first value.
    const std::string statement =
        win::formatMessage("insert into RANG (RANGID, RANGVALUE, RANGTEXT) values ( %3!d!, %1!d!, '%2!s!')",
                           {ReadNumber(value), apptext::EscapeSqlString(TrimBlanks(text)), id});
    if (const Outcome outcome = WriteOutcome(services_, [&] { return services_.UpdateDB(statement); });
        outcome != Outcome::Written)
        return outcome;
    if (newId)
        *newId = id;
    return Outcome::Written;
}

Outcome RankListEditor::Modify(int index, std::string_view value, std::string_view text)
{
    if (!AdministratorMayWrite(services_, "PersonRang::btn_lbset_modify_Click"))
        return Outcome::NotAllowed;
    if (index < 0 || index >= static_cast<int>(entries_.size()))
        return Outcome::NothingSelected;
    // ReadNumber gives 0 for "0" and for a text without digits, so both are refused here, while
    // "12x" counts as 12.
    const long long number = ReadNumber(value);
    if (number == 0)
        return Outcome::NoValue;
    const std::string statement =
        win::formatMessage("update RANG set RANGVALUE = %1!d!, RANGTEXT = '%2!s!' where rangid = %3!d!",
                           {number, apptext::EscapeSqlString(TrimBlanks(text)), entries_[index].id});
    return WriteOutcome(services_, [&] { return services_.UpdateDB(statement); });
}

Outcome RankListEditor::Delete(int index)
{
    if (!AdministratorMayWrite(services_, "PersonRang::btn_lbset_delete_Click"))
        return Outcome::NotAllowed;
    // Id 0 is refused although the list statement already leaves that rank out, so the empty rank
    // cannot be deleted from here.
    if (index < 0 || index >= static_cast<int>(entries_.size()) || entries_[index].id == 0)
        return Outcome::NothingSelected;
    const std::int64_t id = entries_[index].id;
    // The persons of the rank get the empty rank; the rank goes only with that clean-up.
    return WriteOutcome(services_, [&] {
        // The clean-up text stands first in the batch, so the persons have left the rank before
        // its row is deleted.
        return services_.UpdateDBBatch({win::formatMessage(GetUiText("lbset_rang_deleteset0"), {id}),
                                        win::formatMessage("delete from rang where RANGID = %1!d!", {id})});
    });
}

}  // namespace listscore
