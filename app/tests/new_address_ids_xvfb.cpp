// The ids of an installation taken as users take them in a real window on an X server: in one
// program folder account A makes a new address with the address page's New button, deletes it
// with the Delete button (the question answered by a click) and ends the program with File >
// Exit. Then the program starts again in the same folder, by account B with an empty registry of
// its own, or by account A after its whole registry was deleted, and a new address is made the
// same way. The database is read back once the program has ended: the new address and its person
// have ids above those of the deleted ones, so no id is handed out twice. Runs under xvfb-run
// (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using testsupport::ShownBoxes;
using testsupport::XvfbContactTest;
using testsupport::kXvfbBoundMs;

namespace {

// Who starts the program the second time.
enum class SecondStart {
    OtherAccount,     // account B, its registry folder empty
    RegistryDeleted,  // account A, its whole registry folder deleted
};

struct Ids {
    int address = 0;
    int person = 0;
};

class NewAddressIdsTest : public XvfbContactTest, public ::testing::WithParamInterface<SecondStart> {
protected:
    // The program started by the account whose registry folder is given, logged in, shown
    // active, with Alpha (address 1 of kTwoBerlinAddresses) current.
    void startAs(const std::string& account)
    {
        contact_.reset();
        ::setenv("RUR_REGISTRY_DIR", account.c_str(), 1);
        win::regCloseStores();
        contact_ = std::make_unique<Contact>();
        ASSERT_NO_FATAL_FAILURE(startOnBerlin());
        ASSERT_EQ(contact_->GetAddressId(), 1);
    }

    WControl* button(const char* name)
    {
        WControl* found = control(PAGE_ADDRESS, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A click on New: the new address with its person becomes the current record.
    void clickNew(Ids& made)
    {
        const int before = contact_->GetAddressId();
        WControl* newButton = button("btn_address_new");
        ASSERT_NE(newButton, nullptr);
        click(newButton);
        ASSERT_TRUE(QTest::qWaitFor([this, before] { return contact_->GetAddressId() != before; }, kXvfbBoundMs));
        made = {contact_->GetAddressId(), contact_->GetPersonId()};
        ASSERT_NE(made.address, 0);
        ASSERT_NE(made.person, 0);
    }

    // A click on Delete, its question answered with a click on Yes: the address is no longer
    // the current record.
    void clickDelete(ShownBoxes& boxes, int address)
    {
        WControl* deleteButton = button("btn_address_delete");
        ASSERT_NE(deleteButton, nullptr);
        boxes.Answer(GetUiText("msgbox_yes"));
        click(deleteButton);
        ASSERT_TRUE(QTest::qWaitFor([this, address] { return contact_->GetAddressId() != address; }, kXvfbBoundMs));
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown().front().buttons.size(), 2u);
    }

    // File > Exit chosen with the mouse; the program has ended when it returns.
    void exitProgram()
    {
        ASSERT_TRUE(chooseByMouse(MenuCommand::Exit));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !contact_->GetWidget() || !contact_->GetWidget()->isVisible(); }, kXvfbBoundMs));
        ProcessPendingEvents();
        contact_.reset();
    }

    std::string count(const std::string& table, const std::string& where)
    {
        return value("select count(*) from " + table + " where " + where);
    }
};

TEST_P(NewAddressIdsTest, TheIdsOfADeletedAddressAreNotHandedOutAgainAtTheNextStart)
{
    const std::string accountA = dir_.sub("accountA");
    const std::string accountB = dir_.sub("accountB");

    execute(testsupport::kTwoBerlinAddresses);
    Ids deleted;
    ASSERT_NO_FATAL_FAILURE(startAs(accountA));
    {
        ShownBoxes boxes;
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_ADDRESS));
        ASSERT_NO_FATAL_FAILURE(clickNew(deleted));
        ASSERT_NO_FATAL_FAILURE(clickDelete(boxes, deleted.address));
    }
    ASSERT_NO_FATAL_FAILURE(exitProgram());
    const std::string deletedAddress = "addressid = " + std::to_string(deleted.address);
    ASSERT_EQ(count("address", deletedAddress), "0");
    ASSERT_EQ(count("person", "personid = " + std::to_string(deleted.person)), "0");
    ASSERT_EQ(count("address", "1 = 1"), "2") << "only the new address is gone";

    std::string second = accountB;
    if (GetParam() == SecondStart::RegistryDeleted) {
        std::filesystem::remove_all(accountA);
        second = accountA;
    }
    Ids made;
    ASSERT_NO_FATAL_FAILURE(startAs(second));
    {
        ShownBoxes boxes;
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_ADDRESS));
        ASSERT_NO_FATAL_FAILURE(clickNew(made));
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    }
    ASSERT_NO_FATAL_FAILURE(exitProgram());

    SCOPED_TRACE("deleted address " + std::to_string(deleted.address) + " with person " +
                 std::to_string(deleted.person) + ", made address " + std::to_string(made.address) +
                 " with person " + std::to_string(made.person));
    EXPECT_GT(made.address, deleted.address);
    EXPECT_GT(made.person, deleted.person);
    EXPECT_EQ(count("address", deletedAddress), "0");
    EXPECT_EQ(count("address", "1 = 1"), "3") << "Alpha, Beta and the new address";
    EXPECT_EQ(count("address", "addressid = " + std::to_string(made.address)), "1");
    EXPECT_EQ(count("person", "personid = " + std::to_string(made.person) +
                                  " and addressid = " + std::to_string(made.address)),
              "1");
}

INSTANTIATE_TEST_SUITE_P(Starts, NewAddressIdsTest,
                         ::testing::Values(SecondStart::OtherAccount, SecondStart::RegistryDeleted),
                         [](const ::testing::TestParamInfo<SecondStart>& info) {
                             return info.param == SecondStart::OtherAccount ? std::string("OtherAccount")
                                                                            : std::string("RegistryDeleted");
                         });

}  // namespace
