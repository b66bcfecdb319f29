// The address picker offscreen: the grid shows the configured statement's columns from the
// fifth on, typed letters jump to the next longer value that begins with them, OK returns the
// row's address id, and an empty result ends at once with 0.
#include "records/address/admin/select_address_dialog.h"

#include "base/testsupport/services_stand_in.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wgrid.h"
#include "records/address/core/tests/address_test_support.h"

#include <gtest/gtest.h>

namespace {

// Runs the address picker from queued scripts. Each test queues a script first and then calls
// RunSelectAddress, which returns the chosen address id or 0 once the dialog has ended. The
// picker's statement comes from the text lookup under the tag seladr_sql, so a test changes what
// the grid shows by installing another lookup. ServicesStandIn supplies the database and records
// the popup count and log lines that the tests read afterwards.
constexpr const char* kPickerStatement =
    "SELECT address.addressid, address.userid, address.groupid, address.ccodeid, address.companyname AS Company, "
    "address.street AS Street, address.city AS City FROM address WHERE address.addressid > 0 "
    "order by address.companyname";

class SelectAddressDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        // Any other tag comes back unchanged, so a message shown by the dialog can be recognised
        // by its tag.
        SetUiTextLookup([](const std::string& tag) { return tag == "seladr_sql" ? kPickerStatement : tag; });
        addresstest::createAddressDatabase(folder.path() + "address.db");
        db.SetDatabaseFile(folder.path() + "address.db");
        ASSERT_TRUE(db.Connect());
        // Ordered by company without regard to case, the rows are Acme, Me, meyer, Mezger and Zeta
        // at 0 to 4. A byte-wise order would put meyer last and break the row numbers used below.
        ASSERT_EQ(addresstest::runScript(db, R"(
            INSERT INTO ADDRESS (ADDRESSID, COMPANYNAME, CITY) VALUES
                (11, 'Acme', 'Bern'), (12, 'Me', 'Chur'), (13, 'meyer', 'Basel'), (14, 'Mezger', 'Thun'), (15, 'Zeta', 'Sion');
        )"),
                  "");
    }
    // The lookup is set through a free function and not held by the fixture, so it is cleared here
    // to keep it from reaching later tests.
    void TearDown() override { SetUiTextLookup({}); }

    addresstest::TempFolder folder;
    WTransaction db;
};

TEST_F(SelectAddressDialog, TypeAheadFindsTheNextLongerMatchAndOkReturnsItsAddressId)
{
    admintest::ServicesStandIn services(db);
    // The script captures services by reference and runs inside RunSelectAddress below, so what it
    // checks is the state while the dialog is open.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* d = static_cast<SelectAddress*>(dialog);
        WGrid* grid = d->grid_seladr;
        EXPECT_EQ(d->GetText(), "Move");
        EXPECT_EQ(services.popups, 1);
        // The statement selects seven columns; the first four are ids and stay out of the grid,
        // which leaves three.
        ASSERT_EQ(grid->GetColumnCount(), 3);
        EXPECT_EQ(grid->GetColumnTitle(0), "Company");
        EXPECT_EQ(grid->GetColumnTitle(2), "City");
        // Ten units are taken off the grid's width before the integer division by the three
        // columns, so a width of 310 would give 100 each.
        EXPECT_EQ(grid->GetColumnWidth(0), (grid->GetRect().width - 10) / 3);
        EXPECT_EQ(grid->GetColumnWidth(2), grid->GetColumnWidth(0));
        ASSERT_EQ(grid->GetRowCount(), 5);
        EXPECT_EQ(grid->GetCurrentRow(), 0);

        // "ME" passes over "Me" (not longer) and stops at "meyer".
        TestDriver::PressKey(grid, 'M');
        TestDriver::PressKey(grid, 'E');
        EXPECT_EQ(d->GetTypeAheadText(), "ME");
        EXPECT_TRUE(d->timer_seladr.IsRunning());
        // Calling the handler directly saves waiting for the timer. It searches for the collected
        // letters and then empties them, so the next key starts a new word.
        d->timer_seladr_Timer(nullptr, nullptr);
        EXPECT_EQ(grid->GetCurrentRow(), 2);
        EXPECT_EQ(d->GetTypeAheadText(), "");
        // The search starts after the current row.
        TestDriver::PressKey(grid, 'M');
        // From row 2 the single letter M leads to row 3; a search from the top would have stopped
        // at "Me" in row 1.
        d->timer_seladr_Timer(nullptr, nullptr);
        EXPECT_EQ(grid->GetCell(grid->GetCurrentRow(), 0), "Mezger");
        TestDriver::PressKey(grid, 36);  // Home
        EXPECT_EQ(grid->GetCurrentRow(), 0);
        TestDriver::PressKey(grid, 35);  // End
        EXPECT_EQ(grid->GetCurrentRow(), 4);
        // Row 3 is Mezger with address id 14, the value RunSelectAddress must return after OK.
        grid->SetCurrentRow(3);
        TestDriver::Click(d->btn_seladr_ok);
    });
    EXPECT_EQ(RunSelectAddress(nullptr, services, "Move", "Pick the new address"), 14);
    // The count was 1 inside the script, so opening and closing the dialog must balance.
    EXPECT_EQ(services.popups, 0);
}

TEST_F(SelectAddressDialog, AStatementTurnedToTheUsersShowsNoPasswordHash)
{
    admintest::ServicesStandIn services(db);
    ASSERT_EQ(addresstest::runScript(db, "UPDATE KONTAKTUSER SET PASSWORD = 'pbkdf2-sha256$1$c2FsdA==$aGFzaA=='"), "");
    // The four userid columns fill the places the grid leaves out, which puts the password column
    // among the visible ones, where its text would show up.
    SetUiTextLookup([](const std::string& tag) {
        return tag == "seladr_sql" ? "SELECT userid, userid, userid, userid, username AS Company, password AS Street, "
                                     "username AS City FROM kontaktuser"
                                   : tag;
    });
    std::string shown;
    // The cells are copied into a string outside the script, so the check after the dialog also
    // holds when the script never ran.
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* d = static_cast<SelectAddress*>(dialog);
        for (int row = 0; row < d->grid_seladr->GetRowCount(); ++row)
            for (int column = 0; column < d->grid_seladr->GetColumnCount(); ++column)
                shown += d->grid_seladr->GetCell(row, column) + ";";
        // The dialog may already have ended, so only a running one gets the cancel click.
        if (d->IsRunning())
            TestDriver::Click(d->btn_seladr_cancel);
    });
    EXPECT_EQ(RunSelectAddress(nullptr, services, "Move", "info"), 0);
    EXPECT_EQ(shown.find("pbkdf2"), std::string::npos) << shown;
    ASSERT_FALSE(services.log.empty());
    // The refusal shows up as a failed open of the query, and the picker then returns 0 as it does
    // for a cancel.
    EXPECT_NE(services.log.back().find("query open failed"), std::string::npos) << services.log.back();

    // The statement as shipped still lists the addresses under the guard. (A dialog that ends
    // while it is created leaves its script unused.)
    TestDriver::Reset();
    SetUiTextLookup([](const std::string& tag) { return tag == "seladr_sql" ? kPickerStatement : tag; });
    TestDriver::QueueDialogScript([](WDialog* dialog) {
        auto* d = static_cast<SelectAddress*>(dialog);
        EXPECT_EQ(d->grid_seladr->GetRowCount(), 5);
        d->grid_seladr->SetCurrentRow(0);
        TestDriver::Click(d->btn_seladr_ok);
    });
    EXPECT_EQ(RunSelectAddress(nullptr, services, "Move", "info"), 11);
}

TEST_F(SelectAddressDialog, AnEmptyResultOrCancelYieldsZero)
{
    admintest::ServicesStandIn services(db);
    // Persons go first because they refer to their address by addressid.
    ASSERT_EQ(addresstest::runScript(db, "DELETE FROM PERSON; DELETE FROM ADDRESS;"), "");
    // A script so that the dialog is created; it ends itself while being created.
    TestDriver::QueueDialogScript([](WDialog* dialog) { EXPECT_FALSE(dialog->IsRunning()); });
    EXPECT_EQ(RunSelectAddress(nullptr, services, "Move", "info"), 0);
    const auto boxes = TestDriver::GetMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The text equals the tag because the fixture's lookup has no entry for it.
    EXPECT_EQ(boxes[0].text, "seladr_nodata");
    ASSERT_FALSE(services.log.empty());
    // rfind with position 0 tests only the beginning of the line, so the statement after "SQL = "
    // may change freely.
    EXPECT_EQ(services.log.back().rfind("2 SelectAddress::SelectAddress_Create - no data: SQL = ", 0), 0u);

    TestDriver::QueueDialogScript([](WDialog* dialog) {
        TestDriver::Click(static_cast<SelectAddress*>(dialog)->btn_seladr_cancel);
    });
    EXPECT_EQ(RunSelectAddress(nullptr, services, "Move", "info"), 0);
}

}  // namespace
