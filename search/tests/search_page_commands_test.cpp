// The search page's buttons, grid and list menu as a user meets them: every button shows a
// picture, every command reaches the main window's hook, and a command whose hook the main
// window left empty leaves one log line instead of vanishing.
#include "search/tests/search_page_fixture.h"

#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"

#include <QAbstractButton>

#include <functional>

namespace searchtest {
namespace {

// Drives the search page with simulated clicks, keys and menu choices and checks what reaches the
// main window. Commands() is a table of user actions shared by two tests: one runs it with
// recording hooks and compares the order of the calls, the other runs it with empty hooks and
// compares the growth of the services' log. Both go through OpenWithResult first, because the
// actions on a grid row need a row to act on. The picture test needs no search, only the opened
// page.
class SearchPageCommandsTest : public SearchPageTest {
protected:
    // The page after a search, so that the grid has a current row and the cursor an address.
    SearchForm& OpenWithResult(SearchPageHooks hooks = {})
    {
        SearchForm& page = OpenPage();
        // OpenPage makes a new page with an empty set of hooks, so the caller's set can only go in
        // afterwards.
        page.SetHooks(std::move(hooks));
        LogIn(3, false, false, true);
        EXPECT_TRUE(TestDriver::Click(page.btn_search_search));
        EXPECT_GT(page.GetResultCount(), 0);
        // The services start with address 0, so another value shows that the search has passed its
        // current record on.
        EXPECT_NE(services_->GetAddressId(), 0);
        return page;
    }

    struct Command {
        const char* name;
        std::function<void(SearchForm&)> run;
    };

    // The expected list in EachCommandReachesItsHook follows this order entry by entry, so a
    // command added or moved here has to be added or moved there too.
    static std::vector<Command> Commands()
    {
        return {
            {"extended search", [](SearchForm& p) { TestDriver::Click(p.btn_search_extended); }},
            {"birthday list", [](SearchForm& p) { TestDriver::Click(p.btn_search_birthdate); }},
            {"follow-up list", [](SearchForm& p) { TestDriver::Click(p.btn_search_nextaction); }},
            {"new address", [](SearchForm& p) { TestDriver::Click(p.btn_search_newaddress); }},
            {"double click on a row", [](SearchForm& p) { TestDriver::DoubleClick(p.grid_search_address); }},
            {"Enter on a row", [](SearchForm& p) { TestDriver::PressKey(p.grid_search_address, 13); }},
            {"edit the country list",
             [](SearchForm& p) {
                 // The right click comes before the menu is asked for its item; the click is then
                 // fired on the item itself.
                 TestDriver::RightClick(p.cb_search_LKZ);
                 p.cb_search_LKZ->GetContextMenu()->FindItem(10000)->FireEvent(WEvent::Click);
             }},
        };
    }
};

TEST_F(SearchPageCommandsTest, EveryButtonShowsAPicture)
{
    SearchForm& page = OpenPage();
    for (WPictureButton* button : {page.btn_search_search, page.btn_search_extended, page.btn_search_birthdate,
                                   page.btn_search_nextaction, page.btn_search_newaddress}) {
        // The cast gives null for a widget of another kind, and the assertion then ends the test
        // before icon() is called on it.
        auto* widget = qobject_cast<QAbstractButton*>(button->GetWidget());
        ASSERT_NE(widget, nullptr);
        EXPECT_FALSE(widget->icon().isNull()) << widget->objectName().toStdString();
    }
}

TEST_F(SearchPageCommandsTest, EachCommandReachesItsHook)
{
    // The hooks hold references to this vector, so the commands have to run while the test body is
    // still active.
    std::vector<std::string> reached;
    SearchPageHooks hooks;
    hooks.extendedSearch = [&] { reached.push_back("extended search"); };
    hooks.birthdayList = [&] { reached.push_back("birthday list"); };
    hooks.followUpList = [&] { reached.push_back("follow-up list"); };
    hooks.newAddress = [&] { reached.push_back("new address"); };
    hooks.selectPage = [&](int index) { reached.push_back("page " + std::to_string(index)); };
    hooks.editList = [&](int queryId) { reached.push_back("list " + std::to_string(queryId)); };
    SearchForm& page = OpenWithResult(std::move(hooks));
    for (const Command& command : Commands())
        command.run(page);
    // Seven commands give seven entries: the double click and Enter both ask for page 1, and the
    // menu item reports list 1.
    EXPECT_EQ(reached, (std::vector<std::string>{"extended search", "birthday list", "follow-up list", "new address",
                                                 "page 1", "page 1", "list 1"}));
}

TEST_F(SearchPageCommandsTest, ACommandWithoutHookLeavesOneLogLine)
{
    SearchForm& page = OpenWithResult();
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        // Opening and searching may have logged already. With 5 lines before the command and 6
        // after it, only the line at index 5 is looked at.
        const std::size_t before = services_->log.size();
        command.run(page);
        std::vector<std::string> added(services_->log.begin() + static_cast<std::ptrdiff_t>(before),
                                       services_->log.end());
        // The grid's own trace lines are not the command's.
        std::erase_if(added, [](const std::string& line) { return line.find("grid_search_address_Select") != std::string::npos; });
        // Exactly one line must be left; the assertion also guards the access to added[0] below.
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(added[0].find(" - not available in this program"), std::string::npos) << added[0];
    }
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
}

}  // namespace
}  // namespace searchtest
