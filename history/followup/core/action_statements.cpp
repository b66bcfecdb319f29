// List clauses, rights rule and write statements of the follow-up window.
#include "history/followup/core/action_statements.h"

#include "base/rights/login_info.h"
#include "base/text/sql_escape.h"
#include "platform/win/format_message.h"

namespace followup {

using apprights::Right;

// Builds the SQL text for the follow-up list and its commands, and decides from a login's flags
// whether a command is allowed. The functions keep no state and run nothing: a caller gets strings
// and has to execute them itself. The filter pieces start with AND, so they need a statement that
// already has a WHERE condition. The write statements each address one row by actionid, except the
// one that clears out completed actions. In the message formats the number in %n refers to the
// place in the argument list, not to the order in the text.
std::string FilterClauses(const ListFilter& filter)
{
    std::string clauses;
    // The outer parentheses keep the three ORs together, otherwise the AND clauses added below
    // would bind to the last alternative only. For user 5 in group 7 a row passes when kontaktuser
    // is 5, when kontaktgroup is 7, or when both are NULL; a row of user 6 in group 7 therefore
    // passes too, through its group.
    if (!filter.showAll)
        clauses += win::formatMessage(" AND ( (nextactions.kontaktuser = %1!d!)   OR (nextactions.kontaktgroup = "
                                      "%2!d! and not nextactions.kontaktgroup is NULL)   OR (nextactions.kontaktgroup "
                                      "is NULL AND nextactions.kontaktuser is NULL) )",
                                      {filter.userId, filter.groupId});
    if (!filter.showDone)
        clauses += " AND datedone is NULL";
    // An action whose dateaction is NULL drops out here, because a comparison with NULL is not
    // true. Overdue actions stay in.
    if (filter.showToday)
        clauses += " AND Date(dateaction) <= Today(*) ";
    // Stands outside the showAll test, so that box cannot widen the list when nobody is logged in.
    // It empties the list as long as no action has the id 0.
    if (filter.userId == 0)
        clauses += " and ActionId = 0 ";
    return clauses;
}

bool UserHasRight(const apprights::LoginInfo* login, int operation, bool isAdministrator)
{
    // Comes before the switch, so operation 6 is refused without a login even when isAdministrator
    // is true.
    if (!login || !login->IsLoggedIn())
        return false;
    // Tells only that the user holds the right at some level. Whether a given record is his own or
    // his group's is not looked at.
    const auto any = [login](Right own, Right group, Right all) {
        return login->Has(own) || login->Has(group) || login->Has(all);
    };
    switch (operation) {
    case 1:
        return any(Right::OwnRead, Right::GroupRead, Right::AllRead);
    case 2:
        return any(Right::OwnEdit, Right::GroupEdit, Right::AllEdit);
    case 3:
        return login->Has(Right::OwnCreate);
    case 4:
        return any(Right::OwnDelete, Right::GroupDelete, Right::AllDelete);
    case 6:
        return isAdministrator;
    default:
        return false;
    }
}

bool HandsAway(int chosen, int ownId, bool showAll)
{
    // With own id 5, choosing 6 hands the action away; 5 does not, and neither does 0, which
    // stands for no choice. Under showAll the row stays listed whoever holds it.
    return chosen != 0 && chosen != ownId && !showAll;
}

std::string InsertStatement(int actionId, int addressId, int userId)
{
    // Kept as text so that the word NULL can stand where a number would; the format therefore
    // takes it with !s!.
    const std::string address = addressId == 0 ? std::string("NULL") : std::to_string(addressId);
    return win::formatMessage("insert into nextactions (actionid, addressid, rythm, datecreated, dateaction, "
                              "kontaktuser) values ( %1!d!, %2!s!, %3!d!, now(), now(), %4!d!) ",
                              {actionId, address, 1, userId});
}

std::string TextStatement(int actionId, const std::string& text)
{
    return win::formatMessage("update nextactions set %3!s! = '%1!s!', datecreated = now() where actionid = %2!d!",
                              {apptext::EscapeSqlString(text, std::string::npos), actionId, std::string("ACTIONTEXT")});
}

std::string InitialTextStatement(int actionId, const std::string& text)
{
    return win::formatMessage("update nextactions set actiontext = '%1!s!' where actionid = %2!d!",
                              {apptext::EscapeSqlString(text, std::string::npos), actionId});
}

std::string DueDateStatement(int actionId, const std::optional<Date>& due)
{
    // NULL needs a statement of its own, since inside the quotes of the dated form it would be a
    // text and not a missing date.
    if (!due)
        return win::formatMessage("update nextactions set dateaction = NULL where actionid = %1!d!", {actionId});
    return win::formatMessage("update nextactions set dateaction = '%1!s!' where actionid = %2!d!",
                              {SqlDateText(*due), actionId});
}

std::string ListValueStatement(int actionId, std::string_view column, int value)
{
    const std::string shown = value == 0 ? std::string("NULL") : std::to_string(value);
    // The column name goes in as it is, without quoting or escaping, so callers have to pass a
    // fixed name and never entered text.
    return win::formatMessage("update nextactions set %3!s! = %1!s! where actionid = %2!d!",
                              {shown, actionId, std::string(column)});
}

std::vector<std::string> HandOverStatements(int actionId, bool toGroup, int value, bool clearOther)
{
    std::vector<std::string> statements{ListValueStatement(actionId, toGroup ? "kontaktgroup" : "kontaktuser", value)};
    // Setting group 3 with clearOther also empties kontaktuser. A value of 0 only empties its own
    // column, so removing the user does not take the group away as well.
    if (clearOther && value != 0)
        statements.push_back(win::formatMessage(toGroup ? "update nextactions set kontaktuser = NULL where actionid = %1!d!"
                                                        : "update nextactions set kontaktgroup = NULL where actionid = %1!d!",
                                                {actionId}));
    return statements;
}

std::string CompleteStatement(int actionId, int userId)
{
    // Running this on an action that is already completed replaces the earlier time and user.
    return win::formatMessage("update nextactions set datedone = now(), donebyuser = %2!d! where actionid = %1!d!",
                              {actionId, userId});
}

std::string ReopenStatement(int actionId)
{
    // Both columns go back together; datedone alone decides whether FilterClauses takes the action
    // as open, and donebyuser would otherwise still name someone.
    return win::formatMessage("update nextactions set datedone = NULL, donebyuser = NULL where actionid = %1!d!",
                              {actionId});
}

std::string DeleteStatement(int actionId)
{
    return win::formatMessage("delete from nextactions where actionid = %1!d!", {actionId});
}

std::string DeleteCompletedStatement()
{
    // Reaches the completed actions of all users and groups, whatever the list shows at that
    // moment.
    return "delete from nextactions where not (datedone is NULL)";
}

}  // namespace followup
