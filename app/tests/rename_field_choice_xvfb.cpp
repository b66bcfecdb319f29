// The field list of the renaming dialog, driven by keys and the mouse as the window system
// delivers them: letters typed into the closed list search it ("Fi" finds "Firmengröße"), and
// like the arrow keys and the wheel they leave the focus in the list, while the field's caption is
// offered in the box of the new caption; a field picked from the open list, or the one the dialog
// was opened for, moves the focus on to that box. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/tests/xvfb_contact_fixture.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "tools/settings/rename_db_field.h"

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using testsupport::XvfbContactTest;

namespace {

class RenameFieldChoiceTest : public XvfbContactTest {
public:
    using XvfbContactTest::clickEntry;
    using XvfbContactTest::hasFocus;
    using XvfbContactTest::press;
    using XvfbContactTest::tabTo;
    using XvfbContactTest::type;

    void SetUp() override
    {
        XvfbContactTest::SetUp();
        // The letters of a search count as one word however long the machine takes between
        // them; the pause that starts a new word is no part of these roads.
        previousInterval_ = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(24 * 60 * 60 * 1000);
    }
    void TearDown() override
    {
        QApplication::setKeyboardInputInterval(previousInterval_);
        XvfbContactTest::TearDown();
    }

    // The wheel turned one notch towards the user over the closed list, as the window system
    // hands it to the dialog's window.
    static void wheelDown(WComboBox* list)
    {
        QWidget* box = list->GetWidget();
        QWindow* window = box->window()->windowHandle();
        const QPointF at = box->mapTo(box->window(), box->rect().center());
        QWheelEvent wheel(at, box->mapToGlobal(box->rect().center()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        ProcessPendingEvents();
    }

    bool startInGerman()
    {
        start();
        return !HasFatalFailure() && choose(MenuCommand::German);
    }

private:
    int previousInterval_ = 0;
};

// A way to a field of the list, begun with the focus in the list; the field it reaches and
// whether the focus then stays in the list.
struct ChoiceRoad {
    const char* name;
    std::function<void(RenameDbField&)> run;
    const char* field;
    bool focusStays;
};

void PrintTo(const ChoiceRoad& road, std::ostream* out) { *out << road.name; }

const ChoiceRoad kRoads[] = {
    {"TwoLettersFindTheField", [](RenameDbField&) { RenameFieldChoiceTest::type("Fi"); }, "Firmengröße", true},
    {"ThreeLettersFindTheField", [](RenameDbField&) { RenameFieldChoiceTest::type("Fre"); }, "Freies Feld 1", true},
    {"CapitalLettersFindTheField", [](RenameDbField&) { RenameFieldChoiceTest::type("AU"); }, "Auswahl 1", true},
    {"ArrowDown", [](RenameDbField&) { RenameFieldChoiceTest::press(Qt::Key_Down); }, "Telefon 1", true},
    {"End", [](RenameDbField&) { RenameFieldChoiceTest::press(Qt::Key_End); }, "2. Adresszeile", true},
    {"Wheel", [](RenameDbField& d) { RenameFieldChoiceTest::wheelDown(d.cb_rename_qorfields); }, "Telefon 1", true},
    {"PickedFromTheOpenList", [](RenameDbField& d) { RenameFieldChoiceTest::clickEntry(d.cb_rename_qorfields, 4); },
     "Fax", false},
};

class RenameFieldChoiceRoadTest : public RenameFieldChoiceTest, public ::testing::WithParamInterface<ChoiceRoad> {};

TEST_P(RenameFieldChoiceRoadTest, TheFocusMovesOnOnlyForAFieldPicked)
{
    const ChoiceRoad& road = GetParam();
    ASSERT_TRUE(startInGerman());
    bool ran = false;
    std::string chosen, offered;
    bool listKeptFocus = false, boxGotFocus = false;
    onDialog<RenameDbField>([&](RenameDbField& dialog) {
        ASSERT_TRUE(tabTo(dialog.cb_rename_qorfields));
        road.run(dialog);
        chosen = dialog.cb_rename_qorfields->GetText();
        offered = dialog.tb_rename_newname->GetText();
        listKeptFocus = hasFocus(dialog.cb_rename_qorfields);
        boxGotFocus = hasFocus(dialog.tb_rename_newname);
        ran = true;
    });
    ASSERT_TRUE(choose(MenuCommand::RenameFieldNames));
    ASSERT_TRUE(ran);
    EXPECT_EQ(chosen, road.field);
    EXPECT_EQ(offered, road.field);
    EXPECT_EQ(listKeptFocus, road.focusStays);
    EXPECT_EQ(boxGotFocus, !road.focusStays);
}

INSTANTIATE_TEST_SUITE_P(Roads, RenameFieldChoiceRoadTest, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<ChoiceRoad>& info) { return std::string(info.param.name); });

// After a search by letters, Tab takes the focus to the new caption, which the next letters
// replace; the rename is then listed.
TEST_F(RenameFieldChoiceTest, TabAfterTheSearchGoesToTheNewCaption)
{
    ASSERT_TRUE(startInGerman());
    bool ran = false;
    std::string caption, listed;
    onDialog<RenameDbField>([&](RenameDbField& dialog) {
        ASSERT_TRUE(tabTo(dialog.cb_rename_qorfields));
        type("Mo");
        press(Qt::Key_Tab);
        ASSERT_TRUE(hasFocus(dialog.tb_rename_newname));
        type("Funk");
        caption = dialog.tb_rename_newname->GetText();
        click(dialog.btn_rename_rename);
        listed = dialog.lb_rename_renames->GetCount() == 1 ? dialog.lb_rename_renames->GetItemText(0) : "";
        ran = true;
    });
    ASSERT_TRUE(choose(MenuCommand::RenameFieldNames));
    ASSERT_TRUE(ran);
    EXPECT_EQ(caption, "Funk");
    EXPECT_NE(listed.find("Mobil"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Funk"), std::string::npos) << listed;
}

// The dialog opened for a field (a page's rename command) offers that field's caption with the
// focus in its box, ready to be typed over.
TEST_F(RenameFieldChoiceTest, TheFieldTheDialogIsOpenedForTakesTheFocusToItsCaption)
{
    ASSERT_TRUE(startInGerman());
    bool ran = false;
    std::string chosen;
    bool boxGotFocus = false;
    onDialog<RenameDbField>([&](RenameDbField& dialog) {
        chosen = dialog.cb_rename_qorfields->GetText();
        boxGotFocus = hasFocus(dialog.tb_rename_newname);
        ran = true;
    });
    constexpr int kFaxField = 17;
    RunRenameDbField(contact_.get(), *contact_, kFaxField);
    ASSERT_TRUE(ran);
    EXPECT_EQ(chosen, "Fax");
    EXPECT_TRUE(boxGotFocus);
}

}  // namespace
