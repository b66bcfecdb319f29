// The grant dialogs offscreen: the scope question names the current address and the result
// count, the owner dialog lists the users and shows the chosen user's groups in PRIMGROUP
// order, and the grant command hands the search page's operation one address or all found.
#include "records/address/admin/grant_address_dialog.h"
#include "records/address/admin/grant_all_single_address_dialog.h"

#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

namespace {

class GrantDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        // The text shows both inserts between brackets, so a check sees which value went to which
        // place, as in "grantall_info[12|Acme]".
        SetUiTextLookup([](const std::string& tag) { return tag + "[%1|%2]"; });
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // Zora (22) is in Sales and, as her first group, Office.
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (7, 'Sales'), (9, 'Office');
            INSERT INTO KONTAKTUSER (USERID, USERNAME) VALUES (21, 'anton'), (22, 'Zora');
            INSERT INTO GROUP_USER_REL (GROUPID, USERID, PRIMGROUP) VALUES (7, 22, 2), (9, 22, 1);
            INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME, USERID, GROUPID) VALUES (1, '', 1, 1), (2, 'Acme', 1, 1);
            INSERT INTO PERSON (PERSONID, ADDRESSID, SURNAME, FIRSTNAME, DEFAULTPERSON) VALUES (1, 1, 'Smith', 'John', 1), (2, 2, 'Miller', 'Ann', 1);
        )"),
                  "");
    }
    // Clears the process-wide lookup, so that the next test does not inherit it.
    void TearDown() override { SetUiTextLookup({}); }

    // Collects the entries in display order, which lets one comparison check both content and
    // sorting.
    static std::vector<std::string> texts(WListBox* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back(list->GetItemText(i));
        return out;
    }

    addresstest::TempFolder folder;
    WTransaction db;
};

TEST_F(GrantDialogs, TheScopeQuestionNamesTheCurrentAddressOrOffersOnlyAllFound)
{
    admintest::ServicesStandIn services(db);
    struct Case {
        int addressId;
        const char* clicked;  // "all", "ok" or "cancel"
        std::string info;
        bool selectedEnabled;
        int end;
    };
    // Address 1 has an empty company name and so appears as "Smith, John"; address 2 appears by
    // its company. With id 0 there is no current address: the name is empty, the single choice is
    // disabled, and a plain OK means all found.
    const Case cases[] = {
        {1, "ok", "grantall_info[12|Smith, John]", true, addressadmin::kGrantCurrentAddress},
        {2, "all", "grantall_info[12|Acme]", true, addressadmin::kGrantAllFound},
        {0, "ok", "grantall_info[12|]", false, addressadmin::kGrantAllFound},
        {2, "cancel", "grantall_info[12|Acme]", true, addressadmin::kGrantCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addressId);
        // Must be set before the dialog is built and created, since the dialog takes the current
        // address from the services.
        services.addressId = c.addressId;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto* d = static_cast<GrantAllSingleAdressDialog*>(dialog);
            EXPECT_EQ(d->lbl_info->GetText(), c.info);
            EXPECT_EQ(d->rb_selected->IsEnabled(), c.selectedEnabled);
            // The popup counter is 1 while the dialog is open and must be back at 0 after Create,
            // also when the user cancels.
            EXPECT_EQ(services.popups, 1);
            if (std::string(c.clicked) == "all")
                TestDriver::Click(d->rb_all);
            TestDriver::Click(std::string(c.clicked) == "cancel" ? d->btn_cancel : d->btn_ok);
        });
        GrantAllSingleAdressDialog dialog(services);
        // Has to come before Create, because the script already finds the 12 in the info text.
        dialog.SetResultCount(12);
        EXPECT_EQ(dialog.Create(nullptr), c.end);
        EXPECT_EQ(services.popups, 0);
    }
}

TEST_F(GrantDialogs, ThePresetUserIsSelectedWithHisGroupsInPrimaryOrder)
{
    admintest::ServicesStandIn services(db);
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* d = static_cast<GrantAddressDialog*>(dialog);
        // "anton" stands before "Zora", so the sorting ignores case; by character code the capital
        // Z would come first.
        EXPECT_EQ(texts(d->lb_users), (std::vector<std::string>{"Administrator", "anton", "Zora"}));
        // The preset "ZORA" matches regardless of case, and the box shows the spelling of the
        // database.
        EXPECT_EQ(d->tb_user->GetText(), "Zora");
        // Office has PRIMGROUP 1 and Sales 2, so Office leads although its group id is higher and
        // its row was inserted later.
        EXPECT_EQ(texts(d->lb_groups), (std::vector<std::string>{"Office", "Sales"}));
        EXPECT_TRUE(d->btn_ok->IsEnabled());
        d->lb_users->PickEntry(d->lb_users->FindText("anton"));
        // anton belongs to no group. The old entries must vanish, and OK still accepts him.
        EXPECT_TRUE(texts(d->lb_groups).empty());
        TestDriver::Click(d->btn_ok);
    });
    GrantAddressDialog dialog(services);
    dialog.UserName = "ZORA";
    EXPECT_EQ(dialog.Create(nullptr), 1);
    // UserName is both input and output: it preselected Zora and now holds the user who was
    // confirmed, together with the matching UserId.
    EXPECT_EQ(dialog.UserId, 21);
    EXPECT_EQ(dialog.UserName, "anton");

    // An unknown name selects nobody: OK stays disabled and does nothing.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* d = static_cast<GrantAddressDialog*>(dialog);
        EXPECT_EQ(d->lb_users->GetSelected(), -1);
        EXPECT_FALSE(d->btn_ok->IsEnabled());
        // The handler is called directly to show that it checks the selection itself and does not
        // rely on the disabled button.
        d->btn_ok_Click(nullptr, nullptr);
        EXPECT_TRUE(d->IsRunning());
        TestDriver::Click(d->btn_cancel);
    });
    GrantAddressDialog unknown(services);
    unknown.UserName = "Nobody";
    EXPECT_EQ(unknown.Create(nullptr), 0);
}

TEST_F(GrantDialogs, TheCommandGrantsOneAddressOrAllFoundToTheChosenUser)
{
    admintest::ServicesStandIn services(db);
    services.addressId = 2;
    // The search page's operation as it writes: the owner for one address, owner and first
    // group for each found address (here addresses 1 and 2).
    auto grant = [&](std::int32_t addressId, std::int32_t userId, const std::string&) {
        const std::string user = std::to_string(userId);
        // Address id 0 stands for all found addresses; any other id names a single one.
        if (addressId != 0)
            return services.UpdateDB("update address set userid = " + user + " where addressid = " +
                                     std::to_string(addressId));
        // The subselect takes the group with the lowest primgroup, which is 9 for Zora.
        return services.UpdateDB("update address set userid = " + user + ", groupid = (select groupid from "
                                 "group_user_rel where userid = " + user + " order by primgroup limit 1) "
                                 "where addressid in (1, 2)");
    };
    auto chooseZora = [](WDialog* dialog) {
        auto* d = static_cast<GrantAddressDialog*>(dialog);
        d->lb_users->PickEntry(d->lb_users->FindText("Zora"));
        TestDriver::Click(d->btn_ok);
    };

    // Not an administrator on the search page: no scope question, the current address only.
    TestDriver::QueueDialogScript(chooseZora);
    EXPECT_EQ(RunGrantAddress(nullptr, services, false, 0, grant), GrantOutcome::Granted);
    // Only the owner of address 2 changed. Its group is still 1, because the single grant does not
    // touch groupid.
    EXPECT_EQ(addresstest::rows(db, "select addressid, userid, groupid from address order by 1"),
              (std::vector<std::string>{"1|1|1", "2|22|1"}));

    // All found.
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<GrantAllSingleAdressDialog*>(dialog);
        TestDriver::Click(d->rb_all);
        TestDriver::Click(d->btn_ok);
    });
    // Queued second because the owner dialog opens after the scope question has been answered.
    TestDriver::QueueDialogScript(chooseZora);
    EXPECT_EQ(RunGrantAddress(nullptr, services, true, 2, grant), GrantOutcome::Granted);
    // Both addresses now belong to user 22 and to group 9, including address 2, which had kept
    // group 1 in the single grant.
    EXPECT_EQ(addresstest::rows(db, "select addressid, userid, groupid from address order by 1"),
              (std::vector<std::string>{"1|22|9", "2|22|9"}));

    // Cancelling either dialog, or no current address for a single grant, writes nothing.
    services.written.clear();
    TestDriver::QueueDialogScript([](WDialog* dialog) { dialog->EndDialog(0); });
    // Cancelling the scope question ends the command before the owner dialog, so one script is
    // enough.
    EXPECT_EQ(RunGrantAddress(nullptr, services, true, 2, grant), GrantOutcome::ScopeCancelled);
    TestDriver::QueueDialogScript([](WDialog* dialog) { dialog->EndDialog(0); });
    EXPECT_EQ(RunGrantAddress(nullptr, services, false, 0, grant), GrantOutcome::OwnerCancelled);
    services.addressId = 0;
    // No script is queued here: without a current address the command returns before it opens a
    // dialog.
    EXPECT_EQ(RunGrantAddress(nullptr, services, false, 0, grant), GrantOutcome::NoAddress);
    EXPECT_TRUE(services.written.empty());
}

}  // namespace
