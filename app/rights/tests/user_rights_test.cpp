// The rights test over the right flags, the record's owner user and group, and every
// operation code, with and without a logged-in user.
#include "app/rights/user_rights.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using apprights::CheckUserRight;
using apprights::LoginInfo;
using apprights::Right;

// Asks CheckUserRight about made-up logins and compares its answers with the expected ones. The
// ids differ from one another, so a record belongs to the user or to one of the user's groups only
// where a case says so. userWith builds the usual login, the table varies flags, operation and
// owner, and the later tests change the login by hand for group gaps, a full group array and a
// missing user id.
constexpr std::int32_t kMe = 7;
constexpr std::int32_t kOther = 8;
constexpr std::int32_t kMyGroup = 20;
constexpr std::int32_t kMySecondGroup = 21;
constexpr std::int32_t kForeignGroup = 30;

// Groups fill GroupIds from slot 0 without a bounds check, so the list must not be longer than
// that array.
LoginInfo userWith(std::initializer_list<Right> rights, std::initializer_list<std::int32_t> groups = {kMyGroup, kMySecondGroup})
{
    LoginInfo login;
    login.UserName = "me";
    login.UserId = kMe;
    for (Right right : rights)
        login.Set(right, true);
    std::size_t slot = 0;
    for (std::int32_t group : groups)
        login.GroupIds[slot++] = group;
    return login;
}

// The rights list only refers to its elements. They live as long as the table entry whose braces
// created them; a copied Case would not keep them alive.
struct Case {
    const char* what;
    std::initializer_list<Right> rights;
    int operation;
    std::int32_t ownerUser;
    std::int32_t ownerGroup;
    bool allowed;
};

TEST(CheckUserRight, FollowsOwnerThenGroupThenAll)
{
    // For a record of user 7 the group flag does not count: GroupRead alone is refused even in
    // group 20, while AllRead still allows it. For user 8's record in group 21 GroupRead suffices,
    // as 21 is the login's second group. A record in group 0 belongs to no group of the user, so
    // only the all flag helps there.
    const Case cases[] = {
        // read, edit and delete: the owner test comes first
        {"own read", {Right::OwnRead}, 1, kMe, kForeignGroup, true},
        {"own read, other's record", {Right::OwnRead}, 1, kOther, kForeignGroup, false},
        {"group read, own record in own group", {Right::GroupRead}, 1, kMe, kMyGroup, false},
        {"group read, other's record in second group", {Right::GroupRead}, 1, kOther, kMySecondGroup, true},
        {"group read, foreign group", {Right::GroupRead}, 1, kOther, kForeignGroup, false},
        {"all read", {Right::AllRead}, 1, kOther, kForeignGroup, true},
        {"all read, own record", {Right::AllRead}, 1, kMe, kMyGroup, true},
        {"own edit", {Right::OwnEdit}, 2, kMe, kMyGroup, true},
        {"group edit does not cover own record", {Right::GroupEdit}, 2, kMe, kMyGroup, false},
        {"group edit", {Right::GroupEdit}, 2, kOther, kMyGroup, true},
        {"all edit, group 0", {Right::AllEdit}, 2, kOther, 0, true},
        {"group edit, group 0", {Right::GroupEdit, Right::OwnEdit}, 2, kOther, 0, false},
        {"read does not allow edit", {Right::OwnRead, Right::GroupRead, Right::AllRead}, 2, kMe, kMyGroup, false},
        {"own delete", {Right::OwnDelete}, 4, kMe, 0, true},
        {"group delete", {Right::GroupDelete}, 4, kOther, kMyGroup, true},
        {"all delete", {Right::AllDelete}, 4, kOther, kForeignGroup, true},
        {"edit does not allow delete", {Right::OwnEdit, Right::GroupEdit, Right::AllEdit}, 4, kMe, kMyGroup, false},
        {"extract flags grant nothing", {Right::OwnExtract, Right::GroupExtract, Right::AllExtract}, 1, kMe, kMyGroup, false},
        // create: a record with an owner is allowed, a new one needs the own-create flag
        {"create, record has an owner", {}, 3, kOther, kForeignGroup, true},
        {"create, new record, own create", {Right::OwnCreate}, 3, 0, 0, true},
        {"create, new record, only group and all create", {Right::GroupCreate, Right::AllCreate}, 3, 0, 0, false},
        // unknown codes
        {"code 5", {Right::AllRead, Right::AllEdit, Right::AllCreate, Right::AllDelete, Right::AllExtract}, 5, kMe, kMyGroup, false},
        {"code 0", {Right::AllRead}, 0, kMe, kMyGroup, false},
        {"code 7", {Right::AllRead}, 7, kMe, kMyGroup, false},
        {"code -1", {Right::AllRead}, -1, kMe, kMyGroup, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserRight(userWith(c.rights), c.operation, c.ownerUser, c.ownerGroup), c.allowed) << c.what;
}

TEST(CheckUserRight, AdminIsMembershipOfGroupOneWhateverTheFlags)
{
    EXPECT_TRUE(CheckUserRight(userWith({}, {kMyGroup, 1}), apprights::RIGHT_ADMIN, 0, 0));
    // The 1 here is the record's group, which makes nobody an admin; the login itself must hold
    // group 1.
    EXPECT_FALSE(CheckUserRight(userWith({Right::AllRead, Right::AllEdit, Right::AllDelete}), apprights::RIGHT_ADMIN, kMe, 1));
    EXPECT_FALSE(CheckUserRight(userWith({}, {}), apprights::RIGHT_ADMIN, kMe, kMyGroup));

    // Every slot counts for the admin test; the group column stops at the first empty slot.
    LoginInfo gap = userWith({Right::GroupRead}, {kMyGroup});
    // Slots 1 to 4 stay empty between group 20 and these two. The admin test still finds the 1 in
    // slot 5, but the group search ends at slot 1 and misses group 30 in slot 6.
    gap.GroupIds[5] = 1;
    gap.GroupIds[6] = kForeignGroup;
    EXPECT_TRUE(CheckUserRight(gap, apprights::RIGHT_ADMIN, 0, 0));
    EXPECT_FALSE(CheckUserRight(gap, apprights::RIGHT_READ, kOther, kForeignGroup));

    LoginInfo full = userWith({Right::GroupRead}, {});
    // Without an empty slot to stop at, the search must reach the last element and still compare
    // it.
    full.GroupIds.fill(kForeignGroup);
    full.GroupIds.back() = kMyGroup;
    EXPECT_TRUE(CheckUserRight(full, apprights::RIGHT_READ, kOther, kMyGroup));
}

TEST(CheckUserRight, NobodyLoggedInMayDoNothing)
{
    LoginInfo everything = userWith({}, {1, kMyGroup});
    everything.Rights.fill(1);
    // Establishes that this login is allowed everything while its id is set. Code 5 is left out
    // because it is refused even with flags, as the table shows.
    for (int operation : {1, 2, 3, 4, 6})
        EXPECT_TRUE(CheckUserRight(everything, operation, kMe, kMyGroup)) << operation;

    everything.Clear();
    EXPECT_FALSE(everything.IsLoggedIn());
    EXPECT_EQ(everything.DefaultGroupId(), 0);
    LoginInfo loggedOff = userWith({}, {1, kMyGroup});
    loggedOff.Rights.fill(1);
    loggedOff.UserId = 0;  // what remains of a login when only the id is gone
    // Owner 0 equals the user id of both logins, and loggedOff still holds all flags and group 1.
    // Without a check for a logged-in user ahead of the other tests, it would pass as owner and as
    // admin.
    for (int operation : {1, 2, 3, 4, 5, 6}) {
        EXPECT_FALSE(CheckUserRight(everything, operation, 0, 0)) << operation;
        EXPECT_FALSE(CheckUserRight(loggedOff, operation, 0, kMyGroup)) << operation;
    }
}

}  // namespace
