// The statements the follow-up window runs on table NEXTACTIONS and the clauses of its list:
// the filters of its three check boxes, the rights rule that looks only at the user's flags,
// and the writes of its commands. Values are numbers or escaped texts; nothing typed by a user
// reaches a statement unescaped.
#pragma once

#include "history/followup/core/action_dates.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace apprights {
struct LoginInfo;
}

namespace followup {

// The list's order, appended after the filters.
inline constexpr const char* kListOrder = " order by date(nextactions.dateaction) asc, nextactions.importance asc";
// Appended to the list statement when only its columns are wanted.
inline constexpr const char* kNoRows = " and nextactions.actionid = 0";

struct ListFilter {
    bool showToday = true;  // only actions due today or earlier
    bool showDone = false;  // completed actions too
    bool showAll = false;   // actions of every user
    int userId = 0;         // the logged-in user, 0 = nobody
    int groupId = 0;        // the user's first group, 0 = none
};
// The clauses for the check boxes: the user's own actions (his, his group's, or nobody's)
// unless show-all; open ones unless show-done; due ones with show-today; none at all without
// a logged-in user.
std::string FilterClauses(const ListFilter& filter);

// The window's rights test: read, edit and delete by the user's flag at any level (own, group
// or all records), create by the own-create flag only, 6 by `isAdministrator`; anything else
// and nobody logged in are refused.
bool UserHasRight(const apprights::LoginInfo* login, int operation, bool isAdministrator);

// Whether a value chosen in the user or group box hands the action away from the user's list.
bool HandsAway(int chosen, int ownId, bool showAll);

// The statements of the commands.
std::string InsertStatement(int actionId, int addressId, int userId);
// A changed text renews the creation time; the first text of a new action does not. Both store
// the text whole, however long.
std::string TextStatement(int actionId, const std::string& text);
std::string InitialTextStatement(int actionId, const std::string& text);
std::string DueDateStatement(int actionId, const std::optional<Date>& due);
// importance or rythm: a value of 0 writes NULL.
std::string ListValueStatement(int actionId, std::string_view column, int value);
// The user or the group of an action, and clearing the other of the two when asked: one unit.
std::vector<std::string> HandOverStatements(int actionId, bool toGroup, int value, bool clearOther);
std::string CompleteStatement(int actionId, int userId);
std::string ReopenStatement(int actionId);
std::string DeleteStatement(int actionId);
std::string DeleteCompletedStatement();

}  // namespace followup
