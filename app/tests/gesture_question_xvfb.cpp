// The question about a text that cannot be stored, raised from inside a gesture of the user, in
// real windows on an X server: a double click on a row of the search list of another address
// while a text typed on the person page is kept because its journal file cannot be written. The
// first press chooses the row and so asks; the rest of the double click (the release, the second
// press and its release) follows as the window system delivers it, to the window under the
// pointer, with the times of a double click: the question has opened there, its discard button
// under the pointer. The question takes nothing of the gesture; it stays open until it is
// answered afterwards. Discarding goes on with the double click (the address page opens on the
// row's record); staying keeps the text and the record. And the extended search's search with
// such a text: staying keeps the dialog with its condition and the person choice as it was.
// The database and the settings are read back once the program has ended. Runs under xvfb-run
// (app/CMakeLists.txt).
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/journal_refusal_fixture.h"
#include "app/tests/shown_boxes.h"
#include "base/core/contact_page.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/registry.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using testsupport::JournalRefusalXvfbTest;
using testsupport::RefusedJournal;
using testsupport::ShownBoxes;

namespace {

// Forty more addresses of Berlin, Firma 03 to Firma 42, each with its default person, so that the
// search list fills the page under the question.
std::string FortyBerlinAddresses()
{
    std::string sql;
    for (int id = 3; id <= 42; ++id) {
        const std::string n = std::to_string(id);
        const std::string name = (id < 10 ? "Firma 0" : "Firma ") + n;
        sql += "insert into address (addressid, userid, groupid, companyname, city, typeid) values (" + n +
               ", 1, 1, '" + name + "', 'Berlin', 1001);"
               "insert into person (personid, addressid, defaultperson, refid, surname) values (" +
               std::to_string(100 + id) + ", " + n + ", 1, 1001, 'P" + n + "');";
    }
    return sql;
}

// The message box shown in the window.
QMessageBox* boxOf(QWindow* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

// The middle of the box's button with the caption, on the screen.
std::optional<QPoint> buttonOnScreen(QMessageBox* box, const std::string& caption)
{
    for (QAbstractButton* button : box ? box->buttons() : QList<QAbstractButton*>())
        if (button->text().toStdString() == caption)
            return button->mapToGlobal(button->rect().center());
    return std::nullopt;
}

// A mouse event of the left button as the window system hands it to the window, at the point of
// the screen, with its own time.
void mouseAt(QWindow* window, QPoint onScreen, QEvent::Type type, int time)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    qt_handleMouseEvent(window, window->mapFromGlobal(onScreen), onScreen, held, Qt::LeftButton, type,
                        Qt::NoModifier, time);
}

class GestureQuestionTest : public JournalRefusalXvfbTest {
protected:
    WGrid* searchList() { return dynamic_cast<WGrid*>(control(PAGE_SEARCH, "grid_search_address")); }
    SearchForm* searchPage() { return dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH)); }

    // Alpha current, the person page's Telefon 2 typed and left while the journal is refused
    // (its refusal told), then the search page shown: the text is kept.
    void keepATextOnThePersonPage()
    {
        WControl* box = control(PAGE_PERSON, "tb_person_phone2");
        ASSERT_NE(box, nullptr);
        typeAtEnd(box, "T2-KEPT");
        {
            ShownBoxes told;
            press(Qt::Key_Tab);
            ASSERT_EQ(told.Shown().size(), 1u) << listed(told.Shown());
        }
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_SEARCH));
        ASSERT_EQ(box->GetText(), "T2-KEPT");
    }

    // Where the question's discard button stands: a click on the row of another address asks, and
    // the question is answered by staying.
    std::optional<QPoint> whereDiscardStands(WGrid* list)
    {
        std::optional<QPoint> discard;
        ShownBoxes boxes;
        boxes.Answer(GetUiText("contact_leave_stay"));
        boxes.TypeIntoNext([](QWindow*) {},
                           [&discard](QWindow* window) {
                               discard = buttonOnScreen(boxOf(window), GetUiText("contact_leave_discard"));
                               return false;
                           });
        clickRow(list, rowShowing(list, "Beta"));
        EXPECT_EQ(boxes.Shown().size(), 1u) << listed(boxes.Shown());
        EXPECT_EQ(contact_->GetAddressId(), 1) << "the user stayed";
        return discard;
    }
};

// A case of the questions pictured: the answer given and the language the question is shown in.
struct Case {
    bool stay;
    MenuCommand language;
    const char* suffix;  // of the question's picture
};

// A double click on a row of another address whose second click lands where the question's
// discard button opened: the question stays open after the gesture and is answered afterwards.
// Discarding goes on with the double click: the address page shows the row's record. Staying
// keeps the text and Alpha.
TEST_F(GestureQuestionTest, TheSecondClickOfADoubleClickDoesNotAnswerTheQuestionItRaised)
{
    for (const Case& c : {Case{false, MenuCommand::German, "de"}, Case{true, MenuCommand::English, "en"}}) {
        const bool stay = c.stay;
        SCOPED_TRACE(stay ? "stay" : "discard");
        begin(PAGE_PERSON, FortyBerlinAddresses());
        const std::string folder = journalFolder();
        WGrid* list = searchList();
        ASSERT_NE(list, nullptr);
        // The language chosen leaves the list empty: the search of every address fills it, and
        // Alpha, its first row, is current.
        ASSERT_TRUE(choose(c.language));
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_SEARCH));
        click(searchPage()->btn_search_search);
        ASSERT_EQ(contact_->GetAddressId(), 1);
        ASSERT_NO_FATAL_FAILURE(clickTab(PAGE_PERSON));
        auto* table = qobject_cast<QTableView*>(list->GetWidget());
        std::string company;
        {
            const RefusedJournal refused(folder);
            ASSERT_NO_FATAL_FAILURE(keepATextOnThePersonPage());
            const std::optional<QPoint> at = whereDiscardStands(list);
            ASSERT_TRUE(at) << "the question shows its discard button";
            // The row under the pointer there is another address's.
            const int row = table->rowAt(table->viewport()->mapFromGlobal(*at).y());
            ASSERT_GE(row, 0) << "the list lies under the question";
            company = list->GetCell(row, 0);
            ASSERT_NE(company, "Alpha");
            ASSERT_EQ(contact_->GetAddressId(), 1);

            QWindow* main = contact_->GetWidget()->window()->windowHandle();
            // The times of the double click, after those of every click made so far.
            const int first = QTest::lastMouseTimestamp + 10000;
            bool upAfterTheGesture = false;
            ShownBoxes boxes;
            boxes.Answer(GetUiText(stay ? "contact_leave_stay" : "contact_leave_discard"));
            boxes.PictureNext(std::string("gesture_question_after_double_click_") + c.suffix);
            boxes.TypeIntoNext(
                [&](QWindow* question) {
                    // The release goes to the window pressed; the second click to the window the
                    // pointer is over, which is now the question.
                    mouseAt(main, *at, QEvent::MouseButtonRelease, first + 60);
                    QWindow* under = QGuiApplication::topLevelAt(*at);
                    EXPECT_EQ(under, question) << "the question opened under the pointer";
                    if (!under)
                        under = question;
                    mouseAt(under, *at, QEvent::MouseButtonPress, first + 150);
                    mouseAt(under, *at, QEvent::MouseButtonRelease, first + 210);
                    // Each event was handled as it was delivered; the question is answered later.
                    upAfterTheGesture = question->isVisible();
                },
                [](QWindow*) { return false; });
            mouseAt(main, *at, QEvent::MouseButtonPress, first);
            ProcessPendingEvents();
            QTest::lastMouseTimestamp = first + 10000;
            ASSERT_EQ(boxes.Shown().size(), 1u) << "one question:\n" << listed(boxes.Shown());
            EXPECT_TRUE(isQuestion(boxes.Shown()[0])) << boxes.Shown()[0].text;
            EXPECT_TRUE(upAfterTheGesture) << "the gesture answered the question";
            EXPECT_TRUE(boxes.Shown()[0].frame.isValid()) << "the question took the keys and was answered afterwards";
        }
        if (stay) {
            EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_SEARCH);
            EXPECT_EQ(contact_->GetAddressId(), 1);
            EXPECT_EQ(control(PAGE_PERSON, "tb_person_phone2")->GetText(), "T2-KEPT");
            // With the right back, the next record key stores the text without a box.
            ShownBoxes none;
            press(Qt::Key_F8);
            EXPECT_TRUE(none.Shown().empty()) << listed(none.Shown());
        } else {
            EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_ADDRESS) << "the double click went on";
            EXPECT_EQ(control(PAGE_ADDRESS, "tb_address_companyname")->GetText(), company);
            EXPECT_NE(contact_->GetAddressId(), 1);
        }
        contact_.reset();
        // The text kept was stored; a discarded one never is.
        EXPECT_EQ(value("select coalesce(phone2, '') from person where personid = 11"), stay ? "T2-KEPT" : "");
    }
}

// The extended search's search with a text kept: staying keeps the dialog open with its
// condition, and the search page's person choice as it was, also in the settings; discarding
// runs the search of the condition.
TEST_F(GestureQuestionTest, StayingAtTheExtendedSearchKeepsTheDialogAndItsCondition)
{
    for (const Case& c : {Case{true, MenuCommand::German, "de"}, Case{false, MenuCommand::English, "en"}}) {
        const bool stay = c.stay;
        SCOPED_TRACE(stay ? "stay" : "discard");
        begin(PAGE_PERSON);
        ASSERT_TRUE(choose(c.language));
        ProcessPendingEvents();
        const std::string folder = journalFolder();
        SearchForm* search = searchPage();
        ASSERT_NE(search, nullptr);
        std::vector<ShownBoxes::Box> asked;
        bool openAfter = false;
        std::string conditionAfter;
        const QWidget* dialogWindow = nullptr;
        QRect dialogFrame;
        {
            const RefusedJournal refused(folder);
            ASSERT_NO_FATAL_FAILURE(keepATextOnThePersonPage());
            // Only the default person of each address, as chosen before.
            click(search->rb_search_defaultperson);
            ASSERT_FALSE(search->ShowsAllPersons());
            onDialog<SearchExtended2>([&](SearchExtended2& dialog) {
                WControl* company = dialog.GetPage(0)->FindControl("tb_searchext2addr_company");
                ASSERT_NE(company, nullptr);
                clickInto(company);
                type("Beta");
                dialogWindow = dialog.GetWidget();
                dialogFrame = dialog.GetWidget()->frameGeometry();
                {
                    ShownBoxes boxes;
                    boxes.PictureNext(std::string("extended_search_question_") + c.suffix);
                    boxes.Answer(GetUiText(stay ? "contact_leave_stay" : "contact_leave_discard"));
                    click(dialog.btn_searchext2_search);
                    ProcessPendingEvents();
                    asked = boxes.Shown();
                }
                openAfter = dialog.GetWidget() && dialog.GetWidget()->isVisible();
                conditionAfter = company->GetText();
                if (openAfter)
                    click(dialog.btn_searchext2_close);
            });
            click(search->btn_search_extended);
            ProcessPendingEvents();
        }
        ASSERT_EQ(asked.size(), 1u) << "one question:\n" << listed(asked);
        EXPECT_TRUE(isQuestion(asked[0])) << asked[0].text;
        // A box stands over its owner: the dialog that asked, not the main window under it.
        EXPECT_EQ(asked[0].owner, dialogWindow) << "the question's owner is the dialog";
        EXPECT_EQ(asked[0].ownerFrame, dialogFrame);
        EXPECT_TRUE(dialogFrame.contains(asked[0].frame.center())) << "the question stands over the dialog";
        EXPECT_EQ(openAfter, stay) << "staying keeps the dialog open";
        if (stay) {
            EXPECT_EQ(conditionAfter, "Beta") << "with its condition";
            EXPECT_FALSE(search->ShowsAllPersons()) << "the person choice is kept";
            EXPECT_EQ(contact_->GetAddressId(), 1);
        } else {
            EXPECT_TRUE(search->ShowsAllPersons());
            EXPECT_EQ(contact_->GetAddressId(), 2) << "the search of Beta ran";
        }
        const win::RegistryKey settings(contact_->GetRegistryRoot(), contact_->GetSettingsKey());
        EXPECT_EQ(settings.text("ShowAllPersons").value_or(""), stay ? "0" : "1") << "the choice stored";
        contact_.reset();
    }
}

}  // namespace
