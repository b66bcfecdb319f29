// The status dialog offscreen: the counts and option captions on display, "na" and disabled
// options without a search result, and an executed change that recounts and marks "no change".
#include "records/address/admin/address_status_dialog.h"

#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wtextbox.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

namespace {

class AddressStatusDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        // Each option caption shows its count after a colon.
        SetUiTextLookup([](const std::string& tag) { return tag + ":%1"; });
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // Addresses 1 and 4 are set, 2 holds 0 and 3 holds NULL, so the dialog must show 4 in all,
        // 2 set and 2 reset.
        ASSERT_EQ(addresstest::runScript(db, "INSERT INTO ADDRESS (ADDRESSID, STATUSACTIVE) VALUES (1, 1), (2, 0), (3, NULL), (4, 1);"), "");
    }
    // The lookup is shared by the whole process, so it is cleared to keep it out of later tests.
    void TearDown() override { SetUiTextLookup({}); }

    addresstest::TempFolder folder;
    WTransaction db;
};

TEST_F(AddressStatusDialog, ShowsTheCountsAndExecutesTheChosenChange)
{
    admintest::ServicesStandIn services(db);
    // Of the found addresses 2, 3 and 4 only 4 is set, which leaves 2 to reset; the final 0 ends
    // the list.
    const std::int32_t found[] = {2, 3, 4, 0};
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* d = static_cast<AddressStatus*>(dialog);
        EXPECT_EQ(d->lbl_addrstat_fieldname->GetText(), "Active");
        EXPECT_EQ(d->tb_addrstat_all->GetText(), "4");
        EXPECT_EQ(d->tb_addrstat_all_set->GetText(), "2");
        EXPECT_EQ(d->tb_addrstat_selected_reset->GetText(), "2");
        EXPECT_EQ(d->rb_addrstat_selected_set->GetText(), "addrstat_selected_set:2");
        EXPECT_EQ(d->rb_addrstat_all_reset->GetText(), "addrstat_all_reset:2");
        TestDriver::Click(d->rb_addrstat_selected_set);
        TestDriver::Click(d->btn_addrstat_execute);
        // Setting 2 and 3 makes all three found addresses set. Address 1 was set before, so no
        // reset address remains in the whole database either.
        EXPECT_EQ(d->tb_addrstat_selected_set->GetText(), "3");
        EXPECT_EQ(d->tb_addrstat_all_reset->GetText(), "0");
        EXPECT_TRUE(d->rb_addrstat_nochange->GetChecked());
        // Executing again with "no change" writes nothing.
        TestDriver::Click(d->btn_addrstat_execute);
        TestDriver::Click(d->btn_addrstat_close);
    });
    // This replaces the fixture's lookup before the dialog opens, so that the field name reads
    // "Active" without a count placeholder.
    SetUiTextLookup([](const std::string& tag) { return tag == "contact_status_active" ? "Active" : tag + ":%1"; });
    RunAddressStatus(nullptr, services, "statusactive", found);
    // Two clicks on execute leave one statement: the second ran with "no change" checked.
    EXPECT_EQ(services.written, (std::vector<std::string>{
                                    "update address set statusactive = 1, datechanged = now() where (statusactive = "
                                    "0 or statusactive is null) and addressid in (2, 3, 4) "}));
    EXPECT_EQ(addresstest::rows(db, "select addressid from address where statusactive = 1 order by 1"),
              (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(AddressStatusDialog, WithoutASearchResultTheFoundHalfShowsNaAndIsDisabled)
{
    admintest::ServicesStandIn services(db);
    // A leading 0 means no ids, although the pointer itself is not null.
    const std::int32_t none[] = {0};
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* d = static_cast<AddressStatus*>(dialog);
        for (WTextBox* box : {d->tb_addrstat_selected, d->tb_addrstat_selected_set, d->tb_addrstat_selected_reset})
            EXPECT_EQ(box->GetText(), "na");
        EXPECT_FALSE(d->rb_addrstat_selected_set->IsEnabled());
        EXPECT_FALSE(d->rb_addrstat_selected_reset->IsEnabled());
        // The caption shows 0 where the text boxes show "na".
        EXPECT_EQ(d->rb_addrstat_selected_set->GetText(), "addrstat_selected_set:0");
        d->EndDialog(0);
    });
    RunAddressStatus(nullptr, services, "statusactive", none);
    EXPECT_TRUE(services.written.empty());
    ASSERT_FALSE(services.log.empty());
    // The log line has no mark for a missing selection; its three selection counts are simply 0.
    EXPECT_EQ(services.log.back(),
              "4 AddressStatus::Update - All = 4, AllSet = 2, AllReset = 2, Sel = 0, SelSet = 0, SelReset = 0");
}

}  // namespace
