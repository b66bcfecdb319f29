// The user administration without its window: reading the users, checking a new or changed
// name and password, and the statements that add, change and delete a user (handing his
// reports and addresses to the administrator who deletes him) and change his group
// memberships. Every write goes through the caller's write path.
#pragma once

#include "base/text/log_sink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace appadmin {

// The built-in administrator and the administrators' group.
inline constexpr std::int32_t kAdministratorUserId = 1;
inline constexpr std::int32_t kAdministratorGroupId = 1;
inline constexpr const char* kAdministratorName = "Administrator";

// The ten right flags the form edits, in the order of the statements' column lists.
enum class UserRight { OwnRead, OwnEdit, OwnCreate, OwnDelete, GroupRead, GroupEdit, GroupDelete, AllRead, AllEdit, AllDelete };
inline constexpr std::size_t kUserRightCount = 10;
using UserRights = std::array<bool, kUserRightCount>;

// Columns of the user query (counted from 1) that hold the ten flags, in the same order.
inline constexpr std::array<int, kUserRightCount> kUserRightColumns = {9, 10, 11, 12, 14, 15, 17, 19, 20, 22};

inline constexpr const char* kUserQuery =
    "SELECT  KONTAKTUSER.USERID, KONTAKTUSER.USERNAME, KONTAKTUSER.PASSWORD, KONTAKTUSER.SURNAME, "
    "KONTAKTUSER.FIRSTNAME, KONTAKTUSER.PHONE, KONTAKTUSER.FAX, KONTAKTUSER.EMAIL, KONTAKTUSER.RIGHTOWNREAD, "
    "KONTAKTUSER.RIGHTOWNEDIT, KONTAKTUSER.RIGHTOWNCREATE, KONTAKTUSER.RIGHTOWNDELETE, KONTAKTUSER.RIGHTOWNEXTRACT, "
    "KONTAKTUSER.RIGHTGROUPREAD, KONTAKTUSER.RIGHTGROUPEDIT, KONTAKTUSER.RIGHTGROUPCREATE, "
    "KONTAKTUSER.RIGHTGROUPDELETE, KONTAKTUSER.RIGHTGROUPEXTRACT, KONTAKTUSER.RIGHTALLREAD, "
    "KONTAKTUSER.RIGHTALLEDIT, KONTAKTUSER.RIGHTALLCREATE, KONTAKTUSER.RIGHTALLDELETE, "
    "KONTAKTUSER.RIGHTALLEXTRACT\nFROM DBA.KONTAKTUSER KONTAKTUSER ORDER BY USERNAME COLLATE LOCALE\n";

// Names compare with "=" without regard to case, so "%" and "_" in a name match only themselves.
inline constexpr const char* kCheckUserNameQuery =
    "SELECT  KONTAKTUSER.USERNAME, KONTAKTUSER.USERID\nFROM DBA.KONTAKTUSER KONTAKTUSER\n"
    "WHERE KONTAKTUSER.USERNAME = ? COLLATE NOCASE\n";

inline constexpr const char* kAvailableGroupsQuery =
    "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP\n"
    "WHERE groupid    not in (select groupid from group_user_rel where userid = ?) AND not (groupid = 0) \n"
    "ORDER BY KONTAKTGROUP.GROUPNAME COLLATE LOCALE\n";

inline constexpr const char* kMemberGroupsQuery =
    "SELECT  KONTAKTGROUP.GROUPID, KONTAKTGROUP.GROUPNAME\nFROM DBA.KONTAKTGROUP KONTAKTGROUP, DBA.GROUP_USER_REL \n"
    "WHERE ( kontaktgroup.groupid   = group_user_rel.groupid )  AND group_user_rel.userid   = ?\n";

inline constexpr const char* kCountReportsQuery = "select count (*) from report where userid = ?";
inline constexpr const char* kCountAddressesQuery = "select count(*) from address where userid = ?";

struct UserRecord {
    std::int32_t userId = 0;
    std::string userName;
    std::string passwordHash;  // as stored; empty for NULL
    UserRights rights{};
};

struct GroupEntry {
    std::int32_t groupId = 0;
    std::string groupName;
};

// All users in the order of the user list (by name).
std::vector<UserRecord> LoadUsers(WTransaction& transaction);
// The groups a user may join, and those he is a member of (by PRIMGROUP from version 4 on).
std::vector<GroupEntry> AvailableGroups(WTransaction& transaction, std::int32_t userId);
std::vector<GroupEntry> MemberGroups(WTransaction& transaction, std::int32_t userId, int databaseVersion);

// The id of the first user whose name equals the name without regard to case; none when
// there is none or the query fails.
std::optional<std::int32_t> FindUserByName(WTransaction& transaction, std::string_view name);

// The statements of a deletion, in the order they run.
std::vector<std::string> DeleteUserStatements(std::int32_t userId, std::int32_t toUserId, std::int32_t toGroupId);

// Statements handed to the write path; text values are escaped here.
std::string AddUserStatement(std::int32_t userId, std::string_view name, std::string_view hash, const UserRights& rights);
std::string ChangeUserStatement(std::int32_t userId, std::string_view name, std::string_view hash,
                                const UserRights& rights);
std::string HandOverReportsStatement(std::int32_t toUserId, std::int32_t fromUserId);
std::string HandOverAddressesStatement(std::int32_t toUserId, std::int32_t fromUserId, std::int32_t toGroupId);
std::string DeleteMembershipsStatement(std::int32_t userId);
std::string DeleteUserStatement(std::int32_t userId);
std::string JoinGroupStatement(std::int32_t groupId, std::int32_t userId);
std::string LeaveGroupStatement(std::int32_t groupId, std::int32_t userId);

// What the form typed: the name and both password boxes as they stand.
struct UserInput {
    std::string name;
    std::string password;
    std::string confirmation;
    UserRights rights{};
};

// The outcomes of the form's commands. Each names the UI text the form shows, where it shows one.
enum class UserOutcome {
    Done,
    NoName,             // "user_noname"
    PasswordMismatch,   // "user_wrongpwd"
    NameExists,         // "user_cannotadd": the form asks whether to change the selected user
    NameOfOtherUser,    // "user_cannotmodify"
    RenameAdministrator,// "user_norenameadmin"
    NoId,               // "user_addfailed" (no id could be drawn)
    HashFailed,         // "user_addfailed" (nothing stored)
    WriteFailed,        // "user_addfailed"
    BuiltInUser,        // user 1 cannot be deleted
    OwnAccount,         // "user_deleteown": the logged-in administrator cannot delete himself
    DeleteFailed,       // "user_deletefailed": the hand-over and deletion failed as a whole
    NoUser,             // no user selected: nothing happens
    AdministratorGroup, // "user_group_admin"
    NoAvailableGroupSelected, // "user_group_navail"
    NoMemberGroupSelected,    // "user_group_nmember"
};

// The UI text the form shows for an outcome; empty when it shows none.
const char* UserOutcomeText(UserOutcome outcome);

// The one box of a deletion the journal or the database refused: the user stays, and the
// reports and addresses he owns, which would have been handed over, are counted; why, and what
// to do. Without databaseReason the journal's folder `directory` refused it with `error` (as
// journal::journalFailureReason reads it); with it, the database file `directory` refused it.
// `text` looks up the UI texts.
std::string UserDeletionRefusalText(const std::string& directory, int error, const std::string& databaseReason,
                                    std::int64_t reports, std::int64_t addresses,
                                    const std::function<std::string(const std::string& tag)>& text);

// The main window's services the user administration writes through.
struct UserAdminServices {
    std::function<bool(const std::string& statement)> updateDB;
    // Several statements as one change: all of them, or none.
    std::function<bool(const std::vector<std::string>& statements)> updateDBBatch;
    std::function<std::uint32_t(const std::string& table, const std::string& column)> nextId;
    std::int32_t loggedInUserId = 0;
    std::int32_t loggedInDefaultGroupId = 0;
    int hashIterations = 0;  // 0: the system's default
    apptext::LogSink log;
};

class UserAdministration {
public:
    UserAdministration(WTransaction& transaction, UserAdminServices services);

    // Adds a user; NameExists when the name is taken (the form then offers Change).
    UserOutcome AddUser(const UserInput& input, std::int32_t* newUserId = nullptr);
    // Changes the selected user; with both password boxes empty the stored hash stays.
    // *changedOwn tells whether the logged-in user was changed (his rights change at next login).
    UserOutcome ChangeUser(const UserRecord& selected, const UserInput& input, bool* changedOwn = nullptr);
    // Counts the reports and addresses the user owns, for the question before the deletion.
    std::pair<std::int64_t, std::int64_t> CountOwnedRecords(std::int32_t userId);
    // Hands the user's reports and addresses to the logged-in user (the addresses also to his
    // default group), then removes the memberships and the user: one batch, so a failure in
    // any of these writes leaves everything as it was.
    UserOutcome DeleteUser(std::int32_t userId);
    UserOutcome JoinGroup(std::int32_t userId, std::optional<std::int32_t> groupId);
    UserOutcome LeaveGroup(std::int32_t userId, std::optional<std::int32_t> groupId);

private:
    std::string hash(std::string_view password) const;

    WTransaction& transaction_;
    UserAdminServices services_;
};

// Name and password as the form takes them: both without blanks at their ends for the name
// and the password, the confirmation as typed.
std::string TrimEnds(std::string_view text);

}  // namespace appadmin
