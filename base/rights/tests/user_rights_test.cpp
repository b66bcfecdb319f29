// The rights test over the right flags, the record's owner user and group, and every
// operation code, with and without a logged-in user.
#include "base/rights/user_rights.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using apprights::CheckUserRight;
using apprights::LoginInfo;
using apprights::Right;
using apprights::RIGHT_ADMIN;
using apprights::RIGHT_CREATE;
using apprights::RIGHT_DELETE;
using apprights::RIGHT_EDIT;
using apprights::RIGHT_READ;

// Builds logins by hand, passes them to CheckUserRight and compares each answer with the expected
// one. The tests share these ids: the user is 7 and belongs to groups 20 and 21 unless a test
// passes other groups, while 8 and 30 are an owner and a group that are not the user's. A table
// covers the flags and the operation codes. Two further tests cover the admin code and a login
// without a user id.
constexpr std::int32_t kMe = 7;
constexpr std::int32_t kOther = 8;
constexpr std::int32_t kMyGroup = 20;
constexpr std::int32_t kMySecondGroup = 21;
constexpr std::int32_t kForeignGroup = 30;

// Fills the group slots from the first one in the order given and leaves the others as a new
// LoginInfo has them. The slot index is not checked, so the list must not be longer than GroupIds.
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

// The list in rights does not own its elements. It stays valid because the rows are
// brace-initialised directly inside the table, which keeps the lists alive as long as the table; a
// Case copied out must not outlive it.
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
    // Rows with few flags show which column decided. With only GroupRead, a record of user 7 in
    // group 20 is refused: the owner matches first, so the OWN flag is asked and the group is
    // never looked at. Owner group 0 means no group and matches no slot, so only the ALL flag
    // opens such a record to another user.
    const Case cases[] = {
        // read, edit and delete: the owner test comes first
        {"own read", {Right::OwnRead}, RIGHT_READ, kMe, kForeignGroup, true},
        {"own read, other's record", {Right::OwnRead}, RIGHT_READ, kOther, kForeignGroup, false},
        {"group read, own record in own group", {Right::GroupRead}, RIGHT_READ, kMe, kMyGroup, false},
        {"group read, other's record in second group", {Right::GroupRead}, RIGHT_READ, kOther, kMySecondGroup, true},
        {"group read, foreign group", {Right::GroupRead}, RIGHT_READ, kOther, kForeignGroup, false},
        {"all read", {Right::AllRead}, RIGHT_READ, kOther, kForeignGroup, true},
        {"all read, own record", {Right::AllRead}, RIGHT_READ, kMe, kMyGroup, true},
        {"own edit", {Right::OwnEdit}, RIGHT_EDIT, kMe, kMyGroup, true},
        {"group edit does not cover own record", {Right::GroupEdit}, RIGHT_EDIT, kMe, kMyGroup, false},
        {"group edit", {Right::GroupEdit}, RIGHT_EDIT, kOther, kMyGroup, true},
        {"all edit, group 0", {Right::AllEdit}, RIGHT_EDIT, kOther, 0, true},
        {"group edit, group 0", {Right::GroupEdit, Right::OwnEdit}, RIGHT_EDIT, kOther, 0, false},
        {"read does not allow edit", {Right::OwnRead, Right::GroupRead, Right::AllRead}, RIGHT_EDIT, kMe, kMyGroup, false},
        {"own delete", {Right::OwnDelete}, RIGHT_DELETE, kMe, 0, true},
        {"group delete", {Right::GroupDelete}, RIGHT_DELETE, kOther, kMyGroup, true},
        {"all delete", {Right::AllDelete}, RIGHT_DELETE, kOther, kForeignGroup, true},
        {"edit does not allow delete", {Right::OwnEdit, Right::GroupEdit, Right::AllEdit}, RIGHT_DELETE, kMe, kMyGroup, false},
        {"extract flags grant nothing", {Right::OwnExtract, Right::GroupExtract, Right::AllExtract}, RIGHT_READ, kMe, kMyGroup, false},
        // create: a record with an owner is allowed, a new one needs the own-create flag
        {"create, record has an owner", {}, RIGHT_CREATE, kOther, kForeignGroup, true},
        {"create, new record, own create", {Right::OwnCreate}, RIGHT_CREATE, 0, 0, true},
        {"create, new record, only group and all create", {Right::GroupCreate, Right::AllCreate}, RIGHT_CREATE, 0, 0, false},
        // unknown codes
        {"code 5", {Right::AllRead, Right::AllEdit, Right::AllCreate, Right::AllDelete, Right::AllExtract}, 5, kMe, kMyGroup, false},
        {"code 0", {Right::AllRead}, 0, kMe, kMyGroup, false},
        {"code 7", {Right::AllRead}, 7, kMe, kMyGroup, false},
        {"code -1", {Right::AllRead}, -1, kMe, kMyGroup, false},
    };
    // All rows share this one check, so the row's text is added to tell which one failed.
    // EXPECT_EQ lets the remaining rows run after a failure.
    for (const Case& c : cases)
        EXPECT_EQ(CheckUserRight(userWith(c.rights), c.operation, c.ownerUser, c.ownerGroup), c.allowed) << c.what;
}

TEST(CheckUserRight, AdminIsMembershipOfGroupOneWhateverTheFlags)
{
    // Group 1 sits in the second slot and no flag is set, so membership alone must decide.
    EXPECT_TRUE(CheckUserRight(userWith({}, {kMyGroup, 1}), RIGHT_ADMIN, 0, 0));
    // The 1 here is the record's owner group, not one of the user's. The user is in 20 and 21, so
    // the answer stays no.
    EXPECT_FALSE(CheckUserRight(userWith({Right::AllRead, Right::AllEdit, Right::AllDelete}), RIGHT_ADMIN, kMe, 1));
    EXPECT_FALSE(CheckUserRight(userWith({}, {}), RIGHT_ADMIN, kMe, kMyGroup));

    // Every slot counts for the admin test; the group column stops at the first empty slot.
    LoginInfo gap = userWith({Right::GroupRead}, {kMyGroup});
    // Slots 1 to 4 stay empty between group 20 and these two entries. The admin search passes over
    // the gap and finds 1 in slot 5, while the group search ends at slot 1 and never reaches 30 in
    // slot 6.
    gap.GroupIds[5] = 1;
    gap.GroupIds[6] = kForeignGroup;
    EXPECT_TRUE(CheckUserRight(gap, RIGHT_ADMIN, 0, 0));
    EXPECT_FALSE(CheckUserRight(gap, RIGHT_READ, kOther, kForeignGroup));

    // Without any empty slot the group search has to run to the very end: the only match, 20, is
    // in the last slot.
    LoginInfo full = userWith({Right::GroupRead}, {});
    full.GroupIds.fill(kForeignGroup);
    full.GroupIds.back() = kMyGroup;
    EXPECT_TRUE(CheckUserRight(full, RIGHT_READ, kOther, kMyGroup));
}

TEST(CheckUserRight, NobodyLoggedInMayDoNothing)
{
    // With every flag set and group 1 present, all five operations must pass first. The refusals
    // further down can then be put down to the missing user id.
    LoginInfo everything = userWith({}, {1, kMyGroup});
    everything.Rights.fill(1);
    for (int operation : {RIGHT_READ, RIGHT_EDIT, RIGHT_CREATE, RIGHT_DELETE, RIGHT_ADMIN})
        EXPECT_TRUE(CheckUserRight(everything, operation, kMe, kMyGroup)) << operation;

    everything.Clear();
    EXPECT_FALSE(everything.IsLoggedIn());
    EXPECT_EQ(everything.DefaultGroupId(), 0);
    // Flags and groups stay complete here, so only the test for user id 0 can refuse. Without it
    // the ALL flags would grant read, edit and delete, and group 1 would grant admin.
    LoginInfo loggedOff = userWith({}, {1, kMyGroup});
    loggedOff.Rights.fill(1);
    loggedOff.UserId = 0;  // what remains of a login when only the id is gone
    // 5 is no operation and is refused as well.
    for (int operation : {RIGHT_READ, RIGHT_EDIT, RIGHT_CREATE, RIGHT_DELETE, 5, RIGHT_ADMIN}) {
        // Owner 0 equals the cleared user id 0, so a record without an owner must not pass as the
        // user's own.
        EXPECT_FALSE(CheckUserRight(everything, operation, 0, 0)) << operation;
        EXPECT_FALSE(CheckUserRight(loggedOff, operation, 0, kMyGroup)) << operation;
    }
}

}  // namespace
