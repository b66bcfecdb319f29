// Every entry of a lookup list is a value, in a real window on an X server: a rank "-1
// Praktikant" added in the rank editor (Einstellungen > Personen Einstellungen > Rang) sorts
// before the empty rank, first in the lists; picked with a click and the keys on the person page
// it is stored, and picked in the extended search it finds only the persons of that rank. The
// empty entry still stands for no value and shows as chosen, so the arrow keys go on from it. The
// database is read back once the program has ended.
// Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "records/person/lists/person_rang.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using testsupport::XvfbContactTest;

namespace {

constexpr int kPersonTab = 1;  // of the extended search

class LookupEntryXvfbTest : public XvfbContactTest {
protected:
    // The rank added in the rank editor, opened by its menu command.
    void addRank(const std::string& number, const std::string& text)
    {
        bool opened = false;
        onDialog<PersonRang>([&](PersonRang& editor) {
            opened = true;
            typeAtEnd(editor.tb_lbset, number);
            typeAtEnd(editor.tb_lbset_description, text);
            click(editor.btn_lbset_add);
            click(editor.btn_Close);
        });
        ASSERT_TRUE(choose(MenuCommand::Ranks));  // Einstellungen > Personen Einstellungen > Rang
        ProcessPendingEvents();
        ASSERT_TRUE(opened);
        ASSERT_EQ(value("select rangvalue from rang where rangtext = '" + text + "'"), number);
    }

    // The entry of the list showing the text, picked with the mouse.
    static void pick(WComboBox* list, const std::string& text)
    {
        const int index = list->FindText(text);
        ASSERT_GE(index, 0) << text;
        clickEntry(list, index);
    }

    // The extended search run on the rank picked on its person page; the number of rows found.
    int searchByRank(const std::string& rank)
    {
        auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
        EXPECT_NE(search, nullptr);
        if (!search)
            return -1;
        bool searched = false;
        onDialog<SearchExtended2>([&](SearchExtended2& extended) {
            clickTab(extended.tabctrl, kPersonTab);
            auto* list = dynamic_cast<WComboBox*>(extended.GetPage(kPersonTab)->FindControl("cb_searchext2pers_rank"));
            ASSERT_NE(list, nullptr);
            pick(list, rank);
            searched = true;
            click(extended.btn_searchext2_search);
        });
        clickTab(PAGE_SEARCH);
        click(search->btn_search_extended);
        ProcessPendingEvents();
        EXPECT_TRUE(searched);
        return search->GetResultCount();
    }
};

TEST_F(LookupEntryXvfbTest, ARankSortedBeforeTheEmptyRankIsStoredAndFound)
{
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    ASSERT_NO_FATAL_FAILURE(addRank("-1", "Praktikant"));
    const std::string rankId = value("select rangid from rang where rangtext = 'Praktikant'");

    clickTab(PAGE_PERSON);
    auto* rank = dynamic_cast<WComboBox*>(control(PAGE_PERSON, "cb_person_rang"));
    ASSERT_NE(rank, nullptr);
    ASSERT_EQ(rank->FindText("Praktikant"), 0) << "the rank of value -1 comes first";
    pick(rank, "Praktikant");
    EXPECT_EQ(rank->GetText(), "Praktikant");

    // Only Ant has the rank.
    EXPECT_EQ(searchByRank("Praktikant"), 1);

    contact_.reset();
    EXPECT_EQ(value("select rangid from person where personid = 11"), rankId);
    EXPECT_EQ(value("select rangid from person where personid = 21"), "<null>");
}

// The empty entry, wherever it stands, stores no value and asks for none; it then shows as the
// chosen entry, so Down goes on to the entries after it, each stored in turn.
TEST_F(LookupEntryXvfbTest, TheEmptyEntryStoresNoValueAndAsksForNone)
{
    execute("insert into rang (rangid, rangvalue, rangtext) values (1001, -1, 'Praktikant'), "
            "(1002, 5, 'Leiter'), (1003, 9, 'Chef')");
    ASSERT_NO_FATAL_FAILURE(startOnAlpha());
    execute("update person set rangid = 1001");
    clickTab(PAGE_PERSON);
    auto* rank = dynamic_cast<WComboBox*>(control(PAGE_PERSON, "cb_person_rang"));
    ASSERT_NE(rank, nullptr);
    ASSERT_EQ(rank->GetText(), "Praktikant");
    pick(rank, " ");
    EXPECT_EQ(rank->GetSelected(), rank->FindText(" ")) << "no rank is stored, the empty entry is shown";
    EXPECT_EQ(value("select rangid from person where personid = 11"), "<null>");
    ASSERT_TRUE(hasFocus(rank));
    press(Qt::Key_Down);
    EXPECT_EQ(rank->GetText(), "Leiter");
    EXPECT_EQ(value("select rangid from person where personid = 11"), "1002");
    press(Qt::Key_Down);
    EXPECT_EQ(rank->GetText(), "Chef");
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(rank->GetText(), " ");

    // No condition: both persons are found.
    EXPECT_EQ(searchByRank(" "), 2);

    contact_.reset();
    EXPECT_EQ(value("select rangid from person where personid = 11"), "<null>");
    EXPECT_EQ(value("select rangid from person where personid = 21"), "1001");
}

}  // namespace
