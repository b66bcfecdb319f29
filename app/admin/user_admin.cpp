// User administration: reads through the form's queries, writes through the write path, and
// keeps the rules of the built-in administrator and of the hand-over at a deletion.
#include "app/admin/user_admin.h"

#include "base/journal/upload_start.h"
#include "base/text/sql_escape.h"
#include "platform/data/wquery.h"
#include "platform/secret/password_hash.h"
#include "platform/win/format_message.h"

namespace appadmin {

namespace {

// Shared by both group lists. Their queries must take the user id as parameter 1 and return the
// group id in column 1 and the name in column 2. A query that does not open gives an empty list,
// the same result as a user without groups.
std::vector<GroupEntry> readGroups(WTransaction& transaction, const std::string& sql, std::int32_t userId)
{
    std::vector<GroupEntry> groups;
    WQuery query(&transaction);
    query.SetSQL(sql);
    query.SetParameter(1, WDataValue(userId));
    if (!query.Open())
        return groups;
    for (bool on = query.MoveFirst(); on; on = query.MoveNext())
        groups.push_back({static_cast<std::int32_t>(query.GetLong(1)), query.GetString(2)});
    return groups;
}

// Turns the rights into 1 or 0 in the order of the UserRights array. The add and change statements
// list their right columns in this same order, so a reordered array or column list would store
// rights under the wrong names without any error.
win::MessageArgs rightArgs(const UserRights& rights)
{
    win::MessageArgs args;
    for (bool granted : rights)
        args.emplace_back(granted ? 1 : 0);
    return args;
}

}  // namespace

// Cuts off blanks only; tabs and line ends stay. For "  BOB " the first letter is at 2 and the
// last at 4, so 4 - 2 + 1 = 3 characters are copied. A text of blanks alone has no first letter
// and gives an empty string.
std::string TrimEnds(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Reads each user together with his hash and rights, which ChangeUser later needs as the selected
// record. If the query does not open, the list is empty.
std::vector<UserRecord> LoadUsers(WTransaction& transaction)
{
    std::vector<UserRecord> users;
    WQuery query(&transaction);
    if (!query.Open(kUserQuery))
        return users;
    for (bool on = query.MoveFirst(); on; on = query.MoveNext()) {
        UserRecord user;
        user.userId = static_cast<std::int32_t>(query.GetLong(1));
        user.userName = query.GetString(2);
        // A user without a password has NULL here, which becomes an empty text in the record.
        user.passwordHash = query.IsNull(3) ? std::string() : query.GetString(3);
        // The column of each right comes from kUserRightColumns, so that table has to fit both the
        // column order of kUserQuery and the order of the rights array. A number other than 0
        // counts as granted.
        for (std::size_t i = 0; i < kUserRightCount; ++i)
            user.rights[i] = query.GetLong(kUserRightColumns[i]) != 0;
        users.push_back(std::move(user));
    }
    return users;
}

std::vector<GroupEntry> AvailableGroups(WTransaction& transaction, std::int32_t userId)
{
    return readGroups(transaction, kAvailableGroupsQuery, userId);
}

// The sorting is added to the end of the text, so kMemberGroupsQuery must not have an ORDER BY of
// its own. It sorts by primgroup alone, which leaves the order of groups with the same value to
// the database.
std::vector<GroupEntry> MemberGroups(WTransaction& transaction, std::int32_t userId, int databaseVersion)
{
    std::string sql = kMemberGroupsQuery;
    if (databaseVersion >= 4)
        sql += " ORDER BY primgroup ASC";
    return readGroups(transaction, sql, userId);
}

// The name is passed as a parameter and not put into the text, so quotes in it need no escaping.
// The id is in column 2 of this query, not in column 1 as in the others. No value comes back when
// nobody has the name, and also when the query does not open.
std::optional<std::int32_t> FindUserByName(WTransaction& transaction, std::string_view name)
{
    WQuery query(&transaction);
    query.SetSQL(kCheckUserNameQuery);
    query.SetParameter(1, WDataValue(std::string(name)));
    if (!query.Open() || query.IsEOF())
        return std::nullopt;
    return static_cast<std::int32_t>(query.GetLong(2));
}

// The placeholders are numbered by the order in which the arguments are added: 1 is the id, 2 the
// name, 3 the hash, and 4 to 13 are the ten rights. The two texts stand between quotes and are
// escaped first, so that O'Neil does not end the value early.
std::string AddUserStatement(std::int32_t userId, std::string_view name, std::string_view hash, const UserRights& rights)
{
    win::MessageArgs args{userId, apptext::EscapeSqlString(name), apptext::EscapeSqlString(hash)};
    for (auto& flag : rightArgs(rights))
        args.push_back(flag);
    return win::formatMessage(
        "insert into kontaktuser (USERID, USERNAME, PASSWORD, RIGHTOWNREAD, RIGHTOWNEDIT, RIGHTOWNCREATE, "
        "RIGHTOWNDELETE, RIGHTGROUPREAD, RIGHTGROUPEDIT, RIGHTGROUPDELETE, RIGHTALLREAD, RIGHTALLEDIT, "
        "RIGHTALLDELETE) values (%1!d!, '%2!s!', '%3!s!', %4!d!, %5!d!, %6!d!, %7!d!, %8!d!, %9!d!, %10!d!, "
        "%11!d!, %12!d!, %13!d! ) ",
        args);
}

// The id is added last here, unlike in the insert: the name is 1, the hash 2, the rights are 3 to
// 12 and the id is 13. Each change writes all these columns, so the caller has to pass the old
// hash when the password is to stay.
std::string ChangeUserStatement(std::int32_t userId, std::string_view name, std::string_view hash,
                                const UserRights& rights)
{
    win::MessageArgs args{apptext::EscapeSqlString(name), apptext::EscapeSqlString(hash)};
    for (auto& flag : rightArgs(rights))
        args.push_back(flag);
    args.emplace_back(userId);
    return win::formatMessage(
        "update kontaktuser set username = '%1!s!', password = '%2!s!', rightownread = %3!d!, rightownedit = "
        "%4!d!, rightowncreate = %5!d!, rightowndelete = %6!d!, rightgroupread = %7!d!, rightgroupedit = %8!d!, "
        "rightgroupdelete = %9!d!, rightallread = %10!d!, rightalledit = %11!d!, rightalldelete = %12!d! where "
        "userid = %13!d! ",
        args);
}

std::string HandOverReportsStatement(std::int32_t toUserId, std::int32_t fromUserId)
{
    return win::formatMessage("update report set userid = %1!d! where userid = %2!d!", {toUserId, fromUserId});
}

// The numbers refer to the argument list and not to the place in the text, which is why 3 comes
// before 2. With receiver 20, owner 5 and group 9 it becomes "update address set userid = 20,
// groupid = 9 where userid = 5". The former group of an address is not kept.
std::string HandOverAddressesStatement(std::int32_t toUserId, std::int32_t fromUserId, std::int32_t toGroupId)
{
    return win::formatMessage("update address set userid = %1!d!, groupid = %3!d! where userid = %2!d!",
                              {toUserId, fromUserId, toGroupId});
}

// The order matters: both hand-overs find the records by the old owner's id, and his row goes
// last. The caller must send the list as one batch, because a part of it would leave records moved
// while the user still exists.
std::vector<std::string> DeleteUserStatements(std::int32_t userId, std::int32_t toUserId, std::int32_t toGroupId)
{
    return {HandOverReportsStatement(toUserId, userId), HandOverAddressesStatement(toUserId, userId, toGroupId),
            DeleteMembershipsStatement(userId), DeleteUserStatement(userId)};
}

std::string DeleteMembershipsStatement(std::int32_t userId)
{
    return win::formatMessage("delete from group_user_rel where userid = %1!d!", {userId});
}

std::string DeleteUserStatement(std::int32_t userId)
{
    return win::formatMessage("delete from kontaktuser where UserId = %1!d!", {userId});
}

// Sets only the two ids and leaves PRIMGROUP to the default of its column.
std::string JoinGroupStatement(std::int32_t groupId, std::int32_t userId)
{
    return win::formatMessage("insert into group_user_rel (groupid, userid) values (%1!d!, %2!d!)", {groupId, userId});
}

std::string LeaveGroupStatement(std::int32_t groupId, std::int32_t userId)
{
    return win::formatMessage("delete from group_user_rel where groupid = %1!d! and userid = %2!d!",
                              {groupId, userId});
}

// A reason from the database takes priority, and the error number is looked at only when there is
// none. The two texts number their placeholders differently: the counts are 3 and 4 in the
// database text, but 4 and 5 in the journal text, because the advice comes before them.
// Translations have to follow this.
std::string UserDeletionRefusalText(const std::string& directory, int error, const std::string& databaseReason,
                                    std::int64_t reports, std::int64_t addresses,
                                    const std::function<std::string(const std::string& tag)>& text)
{
    if (!databaseReason.empty())
        return win::formatMessage(text("user_delete_databasefailed"), {directory, databaseReason, reports, addresses});
    return win::formatMessage(text("user_delete_journalrefused"),
                              {directory, journal::journalFailureReason(error, text),
                               journal::journalFailureAdvice(error, text, "user_again_delete"), reports, addresses});
}

// Gives the tag of the message for an outcome, not the message itself. An empty tag means there is
// nothing to show: success, no user, or the built-in account. A missing id, a failed hash and a
// failed write share one message. The switch has no default, so a compiler can warn when a new
// outcome is not handled.
const char* UserOutcomeText(UserOutcome outcome)
{
    switch (outcome) {
    case UserOutcome::NoName: return "user_noname";
    case UserOutcome::PasswordMismatch: return "user_wrongpwd";
    case UserOutcome::NameExists: return "user_cannotadd";
    case UserOutcome::NameOfOtherUser: return "user_cannotmodify";
    case UserOutcome::RenameAdministrator: return "user_norenameadmin";
    case UserOutcome::NoId:
    case UserOutcome::HashFailed:
    case UserOutcome::WriteFailed: return "user_addfailed";
    case UserOutcome::OwnAccount: return "user_deleteown";
    case UserOutcome::DeleteFailed: return "user_deletefailed";
    case UserOutcome::AdministratorGroup: return "user_group_admin";
    case UserOutcome::NoAvailableGroupSelected: return "user_group_navail";
    case UserOutcome::NoMemberGroupSelected: return "user_group_nmember";
    case UserOutcome::Done:
    case UserOutcome::BuiltInUser:
    case UserOutcome::NoUser: return "";
    }
    return "";
}

UserAdministration::UserAdministration(WTransaction& transaction, UserAdminServices services)
    : transaction_(transaction), services_(std::move(services))
{
}

// An iteration count of 0 or less means that none was set, and the default of the password code is
// used. The tests pass a small count here.
std::string UserAdministration::hash(std::string_view password) const
{
    return secret::HashPassword(password, services_.hashIterations > 0 ? services_.hashIterations
                                                                        : secret::kDefaultIterations);
}

// All checks come before the single write, so any earlier return leaves the database as it was.
// The new id is handed out only after the write has succeeded; on every other outcome newUserId
// keeps its old value.
UserOutcome UserAdministration::AddUser(const UserInput& input, std::int32_t* newUserId)
{
    const std::string name = TrimEnds(input.name);
    if (name.empty())
        return UserOutcome::NoName;
    const std::string password = TrimEnds(input.password);
    // Only the password is trimmed, the confirmation counts as typed. " secret " with "secret"
    // passes, " pw " with " pw " does not. Two empty boxes agree, so a user can be added with an
    // empty password.
    if (password != input.confirmation)
        return UserOutcome::PasswordMismatch;
    if (FindUserByName(transaction_, name))
        return UserOutcome::NameExists;
    // Asked for only after the input has passed, so a typing mistake uses up no id. A missing
    // callback gives 0, the same value that stands for no id.
    const std::uint32_t id = services_.nextId ? services_.nextId("kontaktuser", "userid") : 0;
    if (id == 0)
        return UserOutcome::NoId;
    const std::string passwordHash = hash(password);
    // Even an empty password has a hash, so an empty result can only mean that hashing failed. It
    // must not be stored as if it were one.
    if (passwordHash.empty()) {
        apptext::writeLog(services_.log, "KontaktUser::btn_user_add_Click - password hash failed", 1);
        return UserOutcome::HashFailed;
    }
    if (!services_.updateDB(AddUserStatement(static_cast<std::int32_t>(id), name, passwordHash, input.rights)))
        return UserOutcome::WriteFailed;
    if (newUserId)
        *newUserId = static_cast<std::int32_t>(id);
    return UserOutcome::Done;
}

// Changes name, password and rights in one statement. The selected record supplies the id and the
// old hash, so it should be freshly loaded: an outdated one would write an old hash back.
UserOutcome UserAdministration::ChangeUser(const UserRecord& selected, const UserInput& input, bool* changedOwn)
{
    // Set before the first check, so that a refused change does not leave the caller with true
    // from an earlier call.
    if (changedOwn)
        *changedOwn = false;
    const std::string name = TrimEnds(input.name);
    if (name.empty())
        return UserOutcome::NoName;
    const std::string password = TrimEnds(input.password);
    if (password != input.confirmation)
        return UserOutcome::PasswordMismatch;
    // Finding the user himself is no conflict. Since case is ignored, renaming Bob to "BOB" finds
    // id 5 again and is allowed, while "carl" finds 6 and is refused.
    const std::optional<std::int32_t> owner = FindUserByName(transaction_, name);
    if (owner && *owner != selected.userId)
        return UserOutcome::NameOfOtherUser;
    // This comparison is exact, so even a change from upper to lower case in the administrator's
    // name is refused. His password and rights can be changed as long as the name stays.
    if (selected.userId == kAdministratorUserId && name != kAdministratorName)
        return UserOutcome::RenameAdministrator;
    std::string passwordHash = selected.passwordHash;
    // Two empty boxes keep the old hash. The boxes are tested as typed and not trimmed, so blanks
    // in the password box count as an entry.
    if (!input.password.empty() || !input.confirmation.empty()) {
        passwordHash = hash(password);
        if (passwordHash.empty()) {
            apptext::writeLog(services_.log, "KontaktUser::btn_user_modify_Click - password hash failed", 1);
            return UserOutcome::HashFailed;
        }
    }
    // The form goes on whatever the write path answers; the reload shows what is stored.
    const bool written = services_.updateDB(ChangeUserStatement(selected.userId, name, passwordHash, input.rights));
    // Set whether or not the write succeeded; it only tells the caller that the account concerned
    // is the one logged in.
    if (changedOwn)
        *changedOwn = selected.userId == services_.loggedInUserId;
    return written ? UserOutcome::Done : UserOutcome::WriteFailed;
}

// Returns the reports first and the addresses second, the order in which the question before a
// deletion shows them. A count whose query does not open or has no row is 0.
std::pair<std::int64_t, std::int64_t> UserAdministration::CountOwnedRecords(std::int32_t userId)
{
    auto count = [&](const char* sql) -> std::int64_t {
        WQuery query(&transaction_);
        query.SetSQL(sql);
        query.SetParameter(1, WDataValue(userId));
        if (!query.Open() || query.IsEOF())
            return 0;
        return query.GetLong(1);
    };
    return {count(kCountReportsQuery), count(kCountAddressesQuery)};
}

// The logged-in user inherits the records, his default group the addresses. The three refusals
// come first and write nothing. The four statements then go out as one batch. If no batch function
// was supplied, this counts as a failure and the statements are not sent one by one.
UserOutcome UserAdministration::DeleteUser(std::int32_t userId)
{
    if (userId == 0)
        return UserOutcome::NoUser;
    // Tested before the own account, so the administrator gets this outcome even when he is the
    // one logged in.
    if (userId == kAdministratorUserId)
        return UserOutcome::BuiltInUser;
    // His records would go to his own id and vanish with him.
    if (userId == services_.loggedInUserId)
        return UserOutcome::OwnAccount;
    // Records handed over to a user who then stays, or a user deleted with his records left
    // to nobody, are worse than no deletion at all.
    if (!services_.updateDBBatch
        || !services_.updateDBBatch(
            DeleteUserStatements(userId, services_.loggedInUserId, services_.loggedInDefaultGroupId))) {
        // The log names the user's id, while the caller gets just the outcome and its general
        // message.
        apptext::writeLog(services_.log,
                          win::formatMessage("KontaktUser::btn_user_delete_Click - user %1!d! not deleted, nothing "
                                             "changed",
                                             {userId}),
                          1);
        return UserOutcome::DeleteFailed;
    }
    return UserOutcome::Done;
}

// No value for the group means that nothing is selected in the list. Done says that the checks
// passed and the insert was sent, so a caller that needs the stored state has to read the groups
// again.
UserOutcome UserAdministration::JoinGroup(std::int32_t userId, std::optional<std::int32_t> groupId)
{
    if (userId == 0)
        return UserOutcome::NoUser;
    if (!groupId)
        return UserOutcome::NoAvailableGroupSelected;
    services_.updateDB(JoinGroupStatement(*groupId, userId));
    return UserOutcome::Done;
}

UserOutcome UserAdministration::LeaveGroup(std::int32_t userId, std::optional<std::int32_t> groupId)
{
    if (userId == 0)
        return UserOutcome::NoUser;
    // This test has to come before the next one, which reads the group id.
    if (!groupId)
        return UserOutcome::NoMemberGroupSelected;
    // Both ids must match. The built-in administrator may leave his other groups, and other users
    // may leave the administrators' group.
    if (userId == kAdministratorUserId && *groupId == kAdministratorGroupId)
        return UserOutcome::AdministratorGroup;
    services_.updateDB(LeaveGroupStatement(*groupId, userId));
    return UserOutcome::Done;
}

}  // namespace appadmin
