// The e-mail page in real windows on an X server: its attachment list's "Kopieren ..." over a
// file that is there asks first, as a real box, and No keeps the file while Yes replaces it
// with the mode it had; its grid keeps the sort mark of the column chosen by a click on its
// title through a change of the language, both ways, and shows its dates in the language chosen
// at once; after a mail deleted by clicks the line under the grid counts the rows left. Runs
// under xvfb-run (app/CMakeLists.txt).
#include "app/tests/mail_of_fink.h"
#include "app/tests/process_until.h"
#include "app/tests/shown_boxes.h"
#include "app/tests/xvfb_keys_fixture.h"
#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmenu.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/win/registry.h"
#include "tests/support/screenshot_folder.h"

#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using testsupport::kActivationBoundMs;
using testsupport::kMailOfFink;
using testsupport::processUntil;
using testsupport::ShownBoxes;
using testsupport::XvfbKeysTest;

namespace {

constexpr const char* kAttachmentBytes = "Angebot 2024\r\n";

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

unsigned fileMode(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class EmailFilesXvfbTest : public XvfbKeysTest {
protected:
    // Fink's one mail has one attachment in the program's own attachment folder.
    void layOutProgramFolder() override
    {
        std::filesystem::create_directories(program_ + "Attachments/1");
        std::ofstream(program_ + "Attachments/1/angebot.txt", std::ios::binary) << kAttachmentBytes;
    }

    EmailForm* page() { return dynamic_cast<EmailForm*>(contact_->GetContactPage(PAGE_EMAIL)); }
    WGrid* grid() { return dynamic_cast<WGrid*>(page()->FindControl("grid_email")); }

    // Logged in in German, the e-mail page shown by a click on its tab with Fink's mail
    // current; `more` adds mails of Fink to the one, `mails` in all.
    void showFinksMail(const std::string& more = {}, int mails = 1)
    {
        execute(kMailOfFink);
        if (!more.empty())
            execute(more);
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setNumber("Language", 7);
        ASSERT_NO_FATAL_FAILURE(start());
        contact_->SetAddressId(1, 11, 1, 1);
        auto* tabs = qobject_cast<QTabWidget*>(contact_->GetTabControl()->GetWidget());
        ASSERT_NE(tabs, nullptr);
        click(tabs->tabBar(), tabs->tabBar()->tabRect(PAGE_EMAIL).center());
        ASSERT_TRUE(processUntil([&] { return contact_->GetTabControl()->GetSelected() == PAGE_EMAIL; }));
        ASSERT_NE(grid(), nullptr);
        ASSERT_TRUE(processUntil([&] { return !page()->IsLoading() && grid()->GetRowCount() == mails; }));
        auto* table = qobject_cast<QTableView*>(grid()->GetWidget());
        click(table->viewport(), table->visualRect(table->model()->index(0, 0)).center());
        ASSERT_TRUE(processUntil([&] { return page()->CurrentMailId() == 1u && !page()->IsResolving(); }));
        auto* list = dynamic_cast<WListView*>(page()->FindControl("lv_attachments"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(processUntil([&] { return list->GetCount() == 1; }));
    }

    // "Kopieren ..." chosen in the attachment list's menu, opened by the right mouse button on
    // the attachment, with a click on its line.
    void copyByMenu()
    {
        auto* list = qobject_cast<QTreeWidget*>(page()->FindControl("lv_attachments")->GetWidget());
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem* item = list->topLevelItem(0);
        ASSERT_NE(item, nullptr);
        click(list->viewport(), list->visualItemRect(item).center());
        const QPoint at = list->viewport()->mapTo(list->window(), list->visualItemRect(item).center());
        QTest::mouseClick(list->window()->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
        ProcessPendingEvents();
        QMenu* menu = openPopup();
        ASSERT_NE(menu, nullptr);
        QAction* copy = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().startsWith(QStringLiteral("&Kopieren")) || action->text().startsWith(QStringLiteral("&Copy")))
                copy = action;
        ASSERT_NE(copy, nullptr);
        clickItem(menu, copy);
    }

    // The text the grid shows in a cell, as its view reads it.
    std::string shownCell(int row, int column)
    {
        auto* table = qobject_cast<QTableView*>(grid()->GetWidget());
        return table->model()->data(table->model()->index(row, column)).toString().toStdString();
    }
    std::string countLine() { return page()->FindControl("lbl_email_emailcount")->GetText(); }
    // The main window pictured into the tests' picture folder as <name>.png.
    void picture(const std::string& name)
    {
        std::filesystem::create_directories(testsupport::screenshotFolder());
        contact_->GetWidget()->grab().save(QString::fromStdString(testsupport::screenshotFolder() + name + ".png"));
    }

    // A click on the title of the grid's column.
    void clickTitle(int column)
    {
        auto* table = qobject_cast<QTableView*>(grid()->GetWidget());
        QHeaderView* header = table->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        click(header->viewport(), at);
    }
};

TEST_F(EmailFilesXvfbTest, CopyOverAFileThatIsThereAsksAndNoKeepsItWhileYesReplacesItWithItsMode)
{
    ASSERT_NO_FATAL_FAILURE(showFinksMail());
    struct Case {
        MenuCommand language;
        unsigned mode;
        const char* answer;
        bool replaced;
        const char* said;     // of the question's text
        const char* picture;  // of the question, or none
    };
    const Case cases[] = {{MenuCommand::German, 0644, "&Nein", false, "existiert bereits", "email_copy_question_de"},
                          {MenuCommand::German, 0664, "&Nein", false, "existiert bereits", nullptr},
                          {MenuCommand::German, 0644, "&Ja", true, "existiert bereits", nullptr},
                          {MenuCommand::German, 0664, "&Ja", true, "existiert bereits", nullptr},
                          {MenuCommand::English, 0664, "&No", false, "already exists", "email_copy_question_en"},
                          {MenuCommand::English, 0664, "&Yes", true, "already exists", nullptr}};
    MenuCommand language = MenuCommand::German;
    int index = 0;
    for (const Case& c : cases) {
        const std::string target = program_ + "copies/kunde" + std::to_string(index++) + ".txt";
        SCOPED_TRACE(target + " " + c.answer);
        if (c.language != language) {
            ASSERT_TRUE(choose(c.language));
            language = c.language;
        }
        std::filesystem::create_directories(program_ + "copies");
        std::ofstream(target, std::ios::binary) << "vorher";
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        TestDriver::Reset();
        ShownBoxes boxes;
        boxes.Answer(c.answer);
        if (c.picture)
            boxes.PictureNext(c.picture);
        TestDriver::QueueFileDialogAnswer({{target}, 1});
        // No chooses again: the dialog shown anew is left without a file.
        TestDriver::QueueFileDialogAnswer({{}, 1});
        ASSERT_NO_FATAL_FAILURE(copyByMenu());
        ASSERT_TRUE(processUntil([&] { return !boxes.Shown().empty(); }));
        ProcessPendingEvents();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_NE(boxes.Shown()[0].text.find(target), std::string::npos) << boxes.Shown()[0].text;
        EXPECT_NE(boxes.Shown()[0].text.find(c.said), std::string::npos) << boxes.Shown()[0].text;
        EXPECT_EQ(TestDriver::GetFileDialogs().size(), c.replaced ? 1u : 2u);
        EXPECT_EQ(fileBytes(target), c.replaced ? std::string(kAttachmentBytes) : std::string("vorher"));
        EXPECT_EQ(fileMode(target), c.mode);
    }
}

TEST_F(EmailFilesXvfbTest, TheSortMarkStaysOnItsColumnThroughALanguageSwitch)
{
    ASSERT_NO_FATAL_FAILURE(showFinksMail());
    clickTitle(1);
    ASSERT_TRUE(processUntil([&] { return page()->GetSortCode() == 4; }));
    EXPECT_EQ(grid()->GetColumnTitle(1), "Von >>");
    EXPECT_EQ(grid()->GetColumnTitle(0), "Datum");
    struct Step {
        MenuCommand language;
        const char* sorted;
        const char* other;
        const char* picture;
    };
    const Step steps[] = {{MenuCommand::English, "From >>", "Date", "email_sort_mark_en"},
                          {MenuCommand::German, "Von >>", "Datum", "email_sort_mark_de"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        ASSERT_TRUE(choose(step.language));
        ASSERT_TRUE(processUntil([&] { return grid()->GetColumnTitle(0) == step.other; }));
        EXPECT_EQ(grid()->GetColumnTitle(1), step.sorted);
        EXPECT_EQ(page()->GetSortCode(), 4);
        auto* table = qobject_cast<QTableView*>(grid()->GetWidget());
        EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal).toString().toStdString(), step.sorted);
        picture(step.picture);
    }
}

// Two more mails of Fink, older than the first: the grid lists the newest first.
constexpr const char* kTwoOlderMailsOfFink =
    "insert into email (emailid, createdate, text_ascii, subject) values (2, '2023-11-20 08:05:00', '', 'Zweite'),"
    " (3, '2023-06-02 17:45:00', '', 'Dritte');"
    "insert into EmailAdrRel values (2, 1, 1), (3, 1, 1)";

// The dates of the grid speak the language chosen at once, both ways, with no other page opened
// in between.
TEST_F(EmailFilesXvfbTest, TheGridsDatesFollowTheLanguageAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(showFinksMail(kTwoOlderMailsOfFink, 3));
    EXPECT_EQ(shownCell(0, 0), "05.01.2024 10:00");
    struct Step {
        MenuCommand language;
        std::vector<std::string> dates;
        const char* picture;
    };
    const Step steps[] = {
        {MenuCommand::English, {"05/01/2024 10:00", "20/11/2023 08:05", "02/06/2023 17:45"}, "email_dates_en"},
        {MenuCommand::German, {"05.01.2024 10:00", "20.11.2023 08:05", "02.06.2023 17:45"}, "email_dates_de"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.picture);
        ASSERT_TRUE(choose(step.language));
        ProcessPendingEvents();
        std::vector<std::string> dates;
        for (int row = 0; row < grid()->GetRowCount(); ++row)
            dates.push_back(shownCell(row, 0));
        EXPECT_EQ(dates, step.dates);
        EXPECT_EQ(contact_->GetTabControl()->GetSelected(), PAGE_EMAIL);
        picture(step.picture);
    }
}

// A mail deleted by a click on the page's delete button, the question answered with a click:
// the line under the grid counts the rows left, in the page's language. The oldest mails go,
// which keep no attachment folder.
TEST_F(EmailFilesXvfbTest, TheCountLineCountsTheRowsLeftAfterADelete)
{
    ASSERT_NO_FATAL_FAILURE(showFinksMail(kTwoOlderMailsOfFink, 3));
    EXPECT_EQ(countLine(), "3 E-Mails");
    struct Step {
        MenuCommand language;
        const char* yes;
        const char* count;
        const char* picture;
    };
    const Step steps[] = {{MenuCommand::German, "&Ja", "2 E-Mails", "email_count_after_delete_de"},
                          {MenuCommand::English, "&Yes", "1 email", "email_count_after_delete_en"}};
    int rows = 3;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        ASSERT_TRUE(choose(step.language));
        auto* table = qobject_cast<QTableView*>(grid()->GetWidget());
        click(table->viewport(), table->visualRect(table->model()->index(rows - 1, 0)).center());
        ASSERT_TRUE(processUntil([&] { return page()->CurrentMailId() > 1u; }));
        const std::uint32_t deleted = page()->CurrentMailId();
        {
            ShownBoxes boxes;
            boxes.Answer(step.yes);
            click(page()->FindControl("btn_email_delete"));
            ASSERT_TRUE(processUntil([&] { return grid()->GetRowCount() == rows - 1; }));
            ASSERT_EQ(boxes.Shown().size(), 1u) << "the question only";
        }
        --rows;
        EXPECT_EQ(countLine(), step.count);
        EXPECT_EQ(value("select count(*) from email where emailid = " + std::to_string(deleted)), "0");
        picture(step.picture);
    }
}

}  // namespace
