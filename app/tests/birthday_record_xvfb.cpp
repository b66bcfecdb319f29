// A person chosen in the birthday list over a page, in a real window on an X server: Beta is the
// record on the page, Kontakte > Geburtstagsliste is opened, the period "Alle" ("All") and
// then Alpha's person Ant are clicked, and "Schließen". The page on screen shows Alpha at once,
// and a command of the page acts on Alpha, the record it shows; the database is read back once
// the program has ended. Runs under xvfb-run (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/tests/stored_address.h"
#include "app/tests/xvfb_contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "history/birthday/birthdate_list.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "search/search_form.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::kXvfbBoundMs;
using testsupport::XvfbContactTest;

namespace {

class BirthdayRecordXvfbTest : public XvfbContactTest {
public:
    using XvfbContactTest::control;  // for the commands of the table below

protected:
    // Beta (address 2), reached with F8 from Alpha, is the record on the page, shown by a click
    // on its tab.
    void startOnBeta(int page)
    {
        ASSERT_NO_FATAL_FAILURE(startOnAlpha());
        press(Qt::Key_F8);
        ASSERT_EQ(contact_->GetAddressId(), 2);
        clickTab(page);
        ProcessPendingEvents();
    }

    // Kontakte > Geburtstagsliste; in the list the period "Alle", then the rows of
    // Cat (Beta) and Ant (Alpha), so that Ant's row is chosen wherever the list puts it; then
    // "Schließen".
    void chooseAntInTheBirthdayList()
    {
        bool shown = false;
        onDialog<Birthdate>([&shown](Birthdate& list) {
            clickEntry(list.cb_daterange, 13);
            ASSERT_EQ(list.cb_daterange->GetText(), GetUiText("birthdate_month13"));
            clickRowShowing(list.grid_birthdate, "Cat");
            clickRowShowing(list.grid_birthdate, "Ant");
            shown = true;
            click(list.btn_close);
        });
        ASSERT_TRUE(chooseByMouse(MenuCommand::BirthdayList));  // Kontakte > Geburtstagsliste
        ProcessPendingEvents();
        ASSERT_TRUE(shown) << "the birthday list was opened and used";
        ASSERT_EQ(contact_->GetAddressId(), 1);
        ASSERT_EQ(contact_->GetPersonId(), 11);
    }

    // The text the control shows, without the blanks around it, once the page has taken up the
    // record (the history page names its company after a short delay).
    std::string shownText(int page, const char* name, const std::string& expected)
    {
        WControl* shown = control(page, name);
        if (!shown)
            return "<no control>";
        const auto text = [shown] {
            const std::string all = shown->GetText();
            const std::size_t first = all.find_first_not_of(' ');
            return first == std::string::npos ? std::string() : all.substr(first, all.find_last_not_of(' ') - first + 1);
        };
        (void)QTest::qWaitFor([&text, &expected] { return text() == expected; }, kXvfbBoundMs);
        return text();
    }
};

// Each page shows the chosen address and its command acts on it: the text typed on the
// address page, the person added on the person page and the entry added on the history page
// belong to Alpha, and Beta stays as it was.
TEST_F(BirthdayRecordXvfbTest, ThePageOnScreenShowsThePersonChosenInTheBirthdayListAndActsOnIt)
{
    struct Case {
        const char* name;
        int page;
        const char* shows;    // the control that names the record
        const char* expected;
        std::function<void(BirthdayRecordXvfbTest&)> command;
        const char* read;     // after the program has ended
        const char* stored;
    };
    const Case cases[] = {
        {"address page, customer no. typed", PAGE_ADDRESS, "tb_address_companyname", "Alpha",
         [](BirthdayRecordXvfbTest& t) {
             t.typeAtEnd(t.control(PAGE_ADDRESS, "tb_address_customerno"), "Z7");
             t.clickInto(t.control(PAGE_ADDRESS, "tb_address_companyname"));
         },
         "select group_concat(addressid || '=' || customerno, ' ') from address", "1=K-100Z7 2=K-200"},
        {"person page, Neu", PAGE_PERSON, "tb_person_surname", "Ant",
         [](BirthdayRecordXvfbTest& t) { t.click(t.control(PAGE_PERSON, "btn_person_new")); },
         "select group_concat(addressid || '=' || n, ' ') from "
         "(select addressid, count(*) n from person group by addressid order by addressid)",
         "1=2 2=1"},
        {"history page, Neu", PAGE_REPORT, "lbl_report_company_value", "Alpha",
         [](BirthdayRecordXvfbTest& t) { t.click(t.control(PAGE_REPORT, "btn_report_new")); },
         "select group_concat(addressid || '/' || personid, ' ') from report where reportid not in (5, 6)",
         "1/11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!contact_)
            contact_ = std::make_unique<Contact>();
        ASSERT_NO_FATAL_FAILURE(startOnBeta(c.page));
        ASSERT_NO_FATAL_FAILURE(chooseAntInTheBirthdayList());
        EXPECT_EQ(contact_->GetTabControl()->GetSelected(), c.page) << "Schließen stays on the page";
        EXPECT_EQ(shownText(c.page, c.shows, c.expected), c.expected);
        c.command(*this);
        ProcessPendingEvents();
        contact_.reset();
        EXPECT_EQ(value(c.read), c.stored);
    }
}

// On the search page the cursor moves to the chosen person's row, so Enter there shows Alpha on
// the address page, the row the page highlights.
TEST_F(BirthdayRecordXvfbTest, TheSearchPagePutsItsCursorOnThePersonChosenInTheBirthdayList)
{
    ASSERT_NO_FATAL_FAILURE(startOnBeta(PAGE_SEARCH));
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_NE(search, nullptr);
    const auto highlighted = [search] {
        const int row = search->grid_search_address->GetCurrentRow();
        std::string cells;
        for (int c = 0; row >= 0 && c < search->grid_search_address->GetColumnCount(); ++c)
            cells += search->grid_search_address->GetCell(row, c) + "|";
        return cells;
    };
    ASSERT_NE(highlighted().find("Beta"), std::string::npos) << highlighted();
    ASSERT_NO_FATAL_FAILURE(chooseAntInTheBirthdayList());
    EXPECT_NE(highlighted().find("Alpha"), std::string::npos) << highlighted();
    EXPECT_EQ(highlighted().find("Beta"), std::string::npos) << highlighted();
}

}  // namespace
