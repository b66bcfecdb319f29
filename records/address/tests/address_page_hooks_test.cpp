// The address page's side of what the main window carries out: the splash line at creation,
// the dial buttons that follow the dial program, the check marks of the clipboard menu (with its
// picture in both languages), the edit-list command with its field number, and the commands
// whose work is not part of the program yet, which log one line each and show nothing.
#include "address_page_fixture.h"

#include "platform/forms/wmenu.h"
#include "tests/support/screenshot_folder.h"

#include <QAction>
#include <QMenu>

using namespace addresstest;

namespace {

constexpr const char* kNotAvailable = " is not available in this program";

std::vector<std::string> linesAfter(const std::vector<std::string>& lines, std::size_t from)
{
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

// The lines above the trace level (4): a menu command's save of the box with the focus traces.
std::vector<std::string> untraced(std::vector<std::string> lines)
{
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("4 "); });
    return lines;
}

}  // namespace

class AddressPageHooksTest : public AddressPageTest {
protected:
    AddressPageHooks hooks() override
    {
        AddressPageHooks hooks = AddressPageTest::hooks();
        hooks.editList = [this](int queryId) { editedLists.push_back(queryId); };
        return hooks;
    }

    WPopupMenu* menu(const char* resource) { return page_.GetPopupMenu(resource); }

    void choose(WPopupMenu* popup, int id)
    {
        ASSERT_NE(popup, nullptr);
        WMenuItem* item = popup->FindItem(id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(TestDriver::ChooseMenuItem(item));
        pump();
    }

    std::vector<int> editedLists;
};

TEST_F(AddressPageHooksTest, CreatingThePageAddsItsSplashLine)
{
    EXPECT_EQ(splashLines, (std::vector<std::string>{"Creating address page"}));
}

TEST_F(AddressPageHooksTest, DialButtonsShowOnlyWhileADialProgramIsSet)
{
    const win::RegistryKey product(services_->GetRegistryRoot(), services_->GetProductKey());
    const char* buttons[] = {"btn_address_phone1", "btn_address_phone2", "btn_address_mobile"};
    for (const char* name : buttons)
        EXPECT_FALSE(page_.FindControl(name)->IsVisible()) << name << " without a dial program";

    product.setText("ExtTools_TAPI_Application", "dialer");
    page_.EnableDialButtons();
    for (const char* name : buttons)
        EXPECT_TRUE(page_.FindControl(name)->IsVisible()) << name << " with a dial program";

    product.setText("ExtTools_TAPI_Application", "");
    page_.EnableDialButtons();
    for (const char* name : buttons)
        EXPECT_FALSE(page_.FindControl(name)->IsVisible()) << name << " with an empty dial program";
}

TEST_F(AddressPageHooksTest, ClipboardMenuMarksTheStoredDefaultLayout)
{
    const win::RegistryKey settings(services_->GetRegistryRoot(), services_->GetSettingsKey());
    WControl* button = page_.FindControl("btn_address_clipboard");
    WPopupMenu* popup = menu("ID_AddressForm_menu_address_copyclipboard");
    ASSERT_NE(popup, nullptr);
    struct Case {
        std::optional<win::RegValue> stored;
        int checkedItem;
    };
    // A missing or unknown number is the street layout, as the plain copy command takes it.
    const Case cases[] = {
        {win::RegValue::ofText("2"), 10001}, {win::RegValue::ofText("1"), 10000},
        {win::RegValue::ofNumber(3), 10002}, {win::RegValue::ofText("7"), 10000},
        {std::nullopt, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? (c.stored->type == win::RegType::Text ? c.stored->text
                                                                      : std::to_string(c.stored->number))
                              : std::string("missing"));
        if (c.stored)
            win::regSetValue(settings.hive(), settings.path(), "CopyClipboardDefault", *c.stored);
        else
            win::regDeleteValue(settings.hive(), settings.path(), "CopyClipboardDefault");
        ASSERT_TRUE(button->OpenContextMenu());
        for (int id : {10000, 10001, 10002})
            EXPECT_EQ(popup->FindItem(id)->GetChecked(), id == c.checkedItem) << id;
        popup->Close();
    }
    // Opening the menu is the page's own work: nothing is handed on or logged as missing.
    for (const std::string& line : services_->LogLines())
        EXPECT_EQ(line.find(kNotAvailable), std::string::npos) << line;
}

// Without a stored default the menu shows the street layout checked, in both languages of the
// page; the pictures are saved for a person to look at.
TEST_F(AddressPageHooksTest, ClipboardMenuPictureShowsTheStreetLayoutCheckedWithoutAStoredDefault)
{
    const win::RegistryKey settings(services_->GetRegistryRoot(), services_->GetSettingsKey());
    win::regDeleteValue(settings.hive(), settings.path(), "CopyClipboardDefault");
    WControl* button = page_.FindControl("btn_address_clipboard");
    WPopupMenu* popup = menu("ID_AddressForm_menu_address_copyclipboard");
    ASSERT_NE(popup, nullptr);
    for (const auto& [language, name] : {std::pair{7, "de"}, std::pair{9, "en"}}) {
        SCOPED_TRACE(name);
        services_->language = language;
        loadTexts(language);
        page_.UpdateLanguageText(language);
        ASSERT_TRUE(button->OpenContextMenu());
        ASSERT_TRUE(popup->IsOpen());
        QMenu* shown = popup->GetQMenu();
        const QList<QAction*> actions = shown->actions();
        ASSERT_GE(actions.size(), 3);
        EXPECT_TRUE(actions[0]->isChecked());
        EXPECT_FALSE(actions[1]->isChecked());
        EXPECT_FALSE(actions[2]->isChecked());
        // Every item fits the menu's width.
        for (QAction* action : actions)
            EXPECT_LE(shown->actionGeometry(action).right(), shown->width()) << action->text().toStdString();
        ASSERT_TRUE(shown->grab().save(
            QString::fromStdString(testsupport::screenshotFolder() + "address_copy_menu_" + name + ".png")));
        popup->Close();
    }
}

TEST_F(AddressPageHooksTest, EditListOpensTheListOfTheFieldAndUsesUpTheFieldNumber)
{
    // Both interest boxes stand for the same list.
    TestDriver::RightClick(page_.FindControl("cb_address_interest2"));
    ASSERT_EQ(page_.GetPopupCaller(), 5);
    choose(menu("ID_AddressForm_GerEditList"), 10000);
    EXPECT_EQ(editedLists, std::vector<int>{5});
    EXPECT_EQ(page_.GetPopupCaller(), 0);

    // A label's field has no list: the value is logged, no editor opens.
    TestDriver::RightClick(page_.FindControl("lbl_address_phone1"));
    ASSERT_EQ(page_.GetPopupCaller(), 15);
    const std::size_t before = services_->LogLines().size();
    choose(menu("ID_AddressForm_EngEditList"), 10000);
    EXPECT_EQ(editedLists, std::vector<int>{5});
    EXPECT_EQ(page_.GetPopupCaller(), 0);
    EXPECT_EQ(untraced(linesAfter(services_->LogLines(), before)),
              std::vector<std::string>{"1 AddressForm::EngEditList_EditList_Click - illegal value for popup_caller: 15"});
}

TEST_F(AddressPageHooksTest, CommandsWithoutTheirSubsystemLogOneLineAndShowNothing)
{
    const win::RegistryKey product(services_->GetRegistryRoot(), services_->GetProductKey());
    product.setText("ExtTools_TAPI_Application", "dialer");
    page_.EnableDialButtons();
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* function;
    };
    const auto click = [this](const char* name) {
        return [this, name] {
            ASSERT_TRUE(TestDriver::Click(page_.FindControl(name))) << name;
            pump();
        };
    };
    const Case cases[] = {
        {"phone 1", click("btn_address_phone1"), "AddressForm::btn_address_phone_Click"},
        {"phone 2", click("btn_address_phone2"), "AddressForm::btn_address_phone_Click"},
        {"mobile", click("btn_address_mobile"), "AddressForm::btn_address_phone_Click"},
        {"follow-up", click("btn_address_nextaction"), "AddressForm::btn_address_nextaction_Click"},
        {"new follow-up", click("btn_address_newnextaction"), "AddressForm::btn_address_newnextaction_Click"},
        {"rename", [this] {
             TestDriver::RightClick(page_.FindControl("cb_address_branch"));
             choose(menu("ID_AddressForm_GerEditBranch"), 10001);
         },
         "AddressForm::RenameField_Click"},
        {"print", click("btn_address_print"), "AddressForm::ForwardCommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = services_->LogLines().size();
        c.act();
        const std::vector<std::string> lines = linesAfter(services_->LogLines(), before);
        std::vector<std::string> unavailable;
        for (const std::string& line : lines)
            if (line.find(kNotAvailable) != std::string::npos)
                unavailable.push_back(line);
        ASSERT_EQ(unavailable.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_EQ(unavailable[0].rfind(std::string("2 ") + c.function + " - ", 0), 0u) << unavailable[0];
    }
    EXPECT_TRUE(TestDriver::GetMessageBoxes().empty());
    EXPECT_TRUE(services_->written.empty());
}
