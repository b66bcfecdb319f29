// The login's reading of users, registry values and groups, and its password check.
#include "base/rights/login_service.h"

#include "base/rights/restart_secret.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/secret/password_hash.h"

namespace apprights {

namespace {

// The columns are read by position in loadUsers: 1 is the name, 2 the password hash, 3 to 17 the
// rights in the order of Right, 18 the id. A column added or moved here shifts those numbers.
constexpr const char* kLoginStatement =
    "SELECT  KONTAKTUSER.USERNAME, KONTAKTUSER.PASSWORD, KONTAKTUSER.RIGHTOWNREAD, KONTAKTUSER.RIGHTOWNEDIT, "
    "KONTAKTUSER.RIGHTOWNCREATE, KONTAKTUSER.RIGHTOWNDELETE, KONTAKTUSER.RIGHTOWNEXTRACT, "
    "KONTAKTUSER.RIGHTGROUPREAD, KONTAKTUSER.RIGHTGROUPEDIT, KONTAKTUSER.RIGHTGROUPCREATE, "
    "KONTAKTUSER.RIGHTGROUPDELETE, KONTAKTUSER.RIGHTGROUPEXTRACT, KONTAKTUSER.RIGHTALLREAD, "
    "KONTAKTUSER.RIGHTALLEDIT, KONTAKTUSER.RIGHTALLCREATE, KONTAKTUSER.RIGHTALLDELETE, "
    "KONTAKTUSER.RIGHTALLEXTRACT, KONTAKTUSER.USERID\nFROM DBA.KONTAKTUSER KONTAKTUSER\n";
constexpr const char* kGroupsStatement = "SELECT  GROUPUSERREL.GROUPID\nFROM DBA.GROUP_USER_REL GROUPUSERREL\nWHERE userid  = ?\n";
constexpr const char* kGroupsOrder = " ORDER BY primgroup";
// From this version on the group query is ordered by primgroup. The first row becomes the default
// group, so the order decides which group new records belong to; version 3 runs the query
// unordered, version 4 ordered.
constexpr int kFirstOrderedVersion = 4;

constexpr const char* kDefaultLogonName = "DefaultLogonName";
constexpr const char* kFirstTime = "FirstTime";
constexpr const char* kRestart = "Restart";

}  // namespace

const char* MessageTagOf(LoginResult result)
{
    switch (result) {
    case LoginResult::NoUserSelected:
        return "login_seluser";
    case LoginResult::WrongPassword:
        return "login_wrongpwd";
    case LoginResult::LoggedIn:
        break;
    }
    return "";
}

LoginService::LoginService(WTransaction* transaction, apptext::LogSink log, win::RegistryKey productKey)
    : transaction_(transaction), log_(std::move(log)), productKey_(std::move(productKey)), groupsStatement_(kGroupsStatement)
{
}

void LoginService::log(std::string_view text, int level) const
{
    apptext::writeLog(log_, text, level);
}

// Refilling users_ invalidates selected_, which points into it, so Prepare resets the selection
// right afterwards. Without a transaction or after a failed query the list stays empty, and Login
// then refuses with NoUserSelected.
void LoginService::loadUsers()
{
    users_.clear();
    if (!transaction_)
        return;
    WQuery query(transaction_);
    if (!query.Open(kLoginStatement)) {
        log("Login::Login_Create - could not read the users", 1);
        return;
    }
    for (bool onRow = !query.IsEOF(); onRow; onRow = query.MoveNext()) {
        UserRow row;
        row.UserName = query.GetString(1);
        row.PasswordHash = query.GetString(2);
        // Right 0 (OwnRead) comes from column 3 and right 14 (AllExtract) from column 17.
        for (std::size_t i = 0; i < kRightCount; ++i)
            row.Rights[i] = static_cast<std::int32_t>(query.GetLong(static_cast<int>(3 + i)));
        row.UserId = static_cast<std::int32_t>(query.GetLong(18));
        users_.push_back(std::move(row));
    }
    query.Close();
}

// The returned pointer is valid until users_ is next changed. If two rows bear the same name, the
// first one wins.
const LoginService::UserRow* LoginService::findUser(const std::string& name) const
{
    // An empty name means no selection, so it must not match a row whose USERNAME is empty.
    if (name.empty())
        return nullptr;
    for (const UserRow& row : users_) {
        if (row.UserName == name)  // exact, whatever the column's collation
            return &row;
    }
    return nullptr;
}

void LoginService::Prepare(int databaseVersion)
{
    loadUsers();
    firstStart_ = false;
    restart_ = false;
    selectedName_.clear();
    selected_ = nullptr;

    // Consumed before anything else, so a secret never outlives the next login.
    std::string secretReason;
    // Runs even when the product key is missing or no restart was requested; the result counts
    // only together with "Restart" below.
    const std::optional<std::int32_t> secretUser = ConsumeRestartSecret(&secretReason, productKey_);

    if (productKey_.exists()) {
        selectedName_ = productKey_.text(kDefaultLogonName).value_or("");
        // Only the presence of the value counts, not its content. It stays until rememberUser
        // deletes it after a login.
        if (productKey_.value(kFirstTime)) {
            log("Login::Login_Create - first start of rur.rorov after installation", 4);
            firstStart_ = true;
        }
        SelectUser(selectedName_);

        // The request is deleted before it is judged, so a refused one is not meant to be met
        // again at the next start. Any value other than "1" is left alone.
        if (productKey_.text(kRestart) == "1") {
            productKey_.deleteValue(kRestart);
            // The preselected user must exist and be the one the secret names: with user 7
            // preselected, a secret for 7 is accepted, while one for 9 leads to the password
            // prompt.
            if (selected_ && secretUser && *secretUser == selected_->UserId) {
                restart_ = true;
            } else {
                log("Login::Login_Create - restart request refused, the password is asked for: " +
                        (secretUser ? std::string("the restart secret names another user") : secretReason),
                    2);
            }
        }
    }
    // Starts again from the bare statement, so a second Prepare does not append the ORDER BY
    // twice.
    groupsStatement_ = kGroupsStatement;
    if (databaseVersion >= kFirstOrderedVersion)
        groupsStatement_ += kGroupsOrder;
}

std::vector<std::string> LoginService::UserNames() const
{
    std::vector<std::string> names;
    for (const UserRow& row : users_)
        names.push_back(row.UserName);
    return names;
}

void LoginService::SelectUser(const std::string& name)
{
    selected_ = findUser(name);
    // Prepare passes selectedName_ itself as name, so the lookup has to come before this
    // assignment.
    selectedName_ = selected_ ? name : std::string();
}

bool LoginService::loadGroups(std::int32_t userId, std::array<std::int32_t, kMaxGroups>& groups) const
{
    // Clearing first leaves 0 in the unused slots, and in all of them when the query fails.
    groups.fill(0);
    WQuery query(transaction_);
    query.SetSQL(groupsStatement_);
    query.SetParameter(1, userId);
    if (!query.Open())
        return false;
    std::size_t slot = 0;
    // Rows beyond kMaxGroups are dropped; the first row lands in slot 0, which DefaultGroupId
    // reads.
    for (bool onRow = !query.IsEOF(); onRow && slot < kMaxGroups; onRow = query.MoveNext())
        groups[slot++] = static_cast<std::int32_t>(query.GetLong(1));
    query.Close();
    return true;
}

void LoginService::rememberUser(const std::string& name) const
{
    if (productKey_.create() != win::RegStatus::Ok) {
        log("Login::btn_login_ok_Click - could not create registry folder", 1);
        return;
    }
    if (productKey_.setText(kDefaultLogonName, name) != win::RegStatus::Ok)
        log("Login::btn_login_ok_Click - could not write UserName in Registry", 1);
    // Reached only when the key could be created; otherwise the first-start mark survives to the
    // next start.
    productKey_.deleteValue(kFirstTime);
}

LoginResult LoginService::Login(std::string_view password, LoginInfo& login)
{
    // The log names the user, never what was typed.
    if (selectedName_.empty() || !selected_) {
        log("Login::btn_login_ok_Click - login refused: no user selected", 2);
        return LoginResult::NoUserSelected;
    }
    // A restart hand-over skips the password check, which is why restart_ is cleared right after
    // this step.
    if (!restart_ && !secret::CheckPassword(password, selected_->PasswordHash)) {
        log("Login::btn_login_ok_Click - login refused: wrong password for user " + selectedName_, 2);
        return LoginResult::WrongPassword;
    }
    const bool handOver = restart_;
    restart_ = false;  // the hand-over logs in once

    // Filled aside and assigned in one go, so the refusals above leave the caller's login
    // untouched. A failed group query does not refuse the login: the user gets the rights but no
    // groups, and DefaultGroupId is 0.
    LoginInfo filled;
    filled.UserName = selectedName_;
    filled.UserId = selected_->UserId;
    filled.Rights = selected_->Rights;
    if (!loadGroups(filled.UserId, filled.GroupIds))
        log("Login::btn_login_ok_Click - could not read the groups of the user", 1);
    login = filled;

    // A registry failure is only logged; the login stands, but the next preselection may not be
    // this user.
    rememberUser(login.UserName);
    log("Login::btn_login_ok_Click - user " + login.UserName + " logged in" +
            (handOver ? " by the restart hand-over" : ""),
        3);
    return LoginResult::LoggedIn;
}

}  // namespace apprights
