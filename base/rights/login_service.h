// The login without its window: the users of KONTAKTUSER with their password hashes and
// rights, the preselected user ("DefaultLogonName"), the first-start mark ("FirstTime"), the
// restart hand-over ("Restart" together with the restart secret), the password check and the
// filling of LoginInfo with the user's rights and groups. The Login dialog shows its lists and
// messages from this object; one object serves one showing of the dialog.
#pragma once

#include "base/rights/login_info.h"
#include "base/text/log_sink.h"
#include "platform/win/registry.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class WTransaction;

namespace apprights {

// The product key (HKEY_LOCAL_MACHINE) with the login's registry values.
inline constexpr const char* kProductKeyPath = "Software\\RUR\\rur.rorov";

enum class LoginResult {
    LoggedIn,
    NoUserSelected,  // UI text "login_seluser"
    WrongPassword,   // UI text "login_wrongpwd"
};

// The UI-text tag of the message a result shows; empty for LoggedIn.
const char* MessageTagOf(LoginResult result);

class LoginService {
public:
    LoginService(WTransaction* transaction, apptext::LogSink log,
                 win::RegistryKey productKey = win::RegistryKey(win::Hive::LocalMachine, kProductKeyPath));
    LoginService(const LoginService&) = delete;
    LoginService& operator=(const LoginService&) = delete;

    // The steps of the dialog's creation: reads the users, consumes the restart secret, reads
    // the preselection, the first-start mark and a restart request (deleting "Restart" when it
    // reads "1"), and prepares the group query for the database version.
    void Prepare(int databaseVersion);

    // The user names in the order of the login query, for the list.
    std::vector<std::string> UserNames() const;
    const std::string& SelectedName() const { return selectedName_; }
    // A new selection in the list; a name no user bears selects nobody.
    void SelectUser(const std::string& name);

    bool IsFirstStart() const { return firstStart_; }
    // True when this login is the restart hand-over: the dialog then logs in at once.
    bool IsRestart() const { return restart_; }

    // The OK step: checks the password of the selected user (not on a restart hand-over), then
    // fills login with the user's name, id, rights and groups and records the user as the next
    // preselection. login is changed only on LoggedIn.
    LoginResult Login(std::string_view password, LoginInfo& login);

    const std::string& GroupsStatement() const { return groupsStatement_; }

private:
    struct UserRow {
        std::string UserName;
        std::string PasswordHash;
        std::array<std::int32_t, kRightCount> Rights{};
        std::int32_t UserId = 0;
    };

    void loadUsers();
    const UserRow* findUser(const std::string& name) const;
    bool loadGroups(std::int32_t userId, std::array<std::int32_t, kMaxGroups>& groups) const;
    void rememberUser(const std::string& name) const;
    void log(std::string_view text, int level) const;

    WTransaction* transaction_;
    apptext::LogSink log_;
    win::RegistryKey productKey_;
    std::vector<UserRow> users_;
    std::string selectedName_;
    const UserRow* selected_ = nullptr;
    bool firstStart_ = false;
    bool restart_ = false;
    std::string groupsStatement_;
};

}  // namespace apprights
