// Every page of the main window in a maximised window on a 1920 x 1080 screen, showing one
// address with long values (company name, phone numbers, a mail with a long subject and many
// Cc addresses, a follow-up action), in German and English and in the normal and the large
// font as a user chooses them from the menu: no grid column cuts a value while its grid has
// room to spare, no label, caption or button text is cut, and a picture of each page is written
// (tests/support/screenshot_folder.h) for a person to look at; and a dialog opened then shows the
// chosen font size.
#include "app/admin/kontakt_user_form.h"
#include "app/contact.h"
#include "app/menu_command.h"
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "email/email_form.h"
#include "platform/forms/tests/page_layout_check.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wtabcontrol.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using testsupport::ContactTest;

namespace {

// As long as the company field takes (64 characters).
const std::string kCompany = "Internationale Gesellschaft f\xc3\xbcr Holzbau und Dachsanierung mbH";
const std::string kSubject =
    "Angebot Nr. 2026-4711 f\xc3\xbcr die Sanierung des Dachstuhls im Verwaltungsgeb\xc3\xa4ude Nord, "
    "Termine und Unterlagen";

// One address with three persons, two history entries, a follow-up action for the
// administrator, and a mail to and from its persons with a long subject and twelve Cc addresses.
std::string recordStatements()
{
    std::string sql =
        "insert into address (addressid, userid, groupid, companyname, addressline2, street, zip_street, city, "
        "www) values (1, 1, 1, '" + kCompany + "', 'Niederlassung S\xc3\xbc" "d', 'Industriestra\xc3\x9f" "e 117', "
        "'80939', 'M\xc3\xbcnchen', 'www.holzbau-zimmerei-dachdecker.example');"
        "insert into person (personid, addressid, defaultperson, firstname, surname, phone1, phone2, mobile, fax, "
        "email) values (11, 1, 1, 'Maximiliane', 'Fink-Oberhuber', '+49 89 123456-7890', '+49 89 123456-7891', "
        "'+49 171 98765432', '+49 89 123456-7899', 'maximiliane.fink-oberhuber@holzbau-zimmerei.example');"
        "insert into person (personid, addressid, defaultperson, firstname, surname, phone1, mobile, email) values "
        "(12, 1, 0, 'Johann-Sebastian', 'Brandst\xc3\xa4tter', '+49 89 123456-7801', '+49 160 1234567890', "
        "'j.brandstaetter@holzbau-zimmerei.example');"
        "insert into person (personid, addressid, defaultperson, firstname, surname, phone1, email) values "
        "(13, 1, 0, 'Anna', 'Lindqvist', '+49 89 123456-7802', 'anna.lindqvist@holzbau-zimmerei.example');"
        "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext, "
        "nextactiontext, nextactiondate) values (1, 1, 11, 1001, 1, '2026-12-01 09:15:00', '2026-12-02 14:30:00', "
        "'Anruf wegen des Angebots', 'Unterlagen zum Dachstuhl nachreichen', '2026-12-16');"
        "insert into report (reportid, addressid, personid, typeid, userid, datecreated, datechanged, reporttext) "
        "values (2, 1, 12, 1002, 1, '2026-11-20 11:00:00', '2026-11-20 11:05:00', 'Brief mit dem Angebot');"
        "insert into nextactions (actionid, addressid, rythm, kontaktuser, dateaction, datecreated, actiontext) "
        "values (1, 1, 1, 1, '2026-12-16', '2026-12-01', 'Unterlagen zum Dachstuhl nachreichen');"
        "insert into EmailHeaderField values (1, 'FROM');"
        "insert into EmailHeaderField values (2, 'TO');"
        "insert into EmailHeaderField values (3, 'CC');"
        "insert into EmailAdr values (1, 'maximiliane.fink-oberhuber@holzbau-zimmerei.example');"
        "insert into EmailAdr values (2, 'j.brandstaetter@holzbau-zimmerei.example');"
        "insert into email (emailid, createdate, text_ascii, subject) values (1, '2026-12-03 16:45:00', "
        "'Sehr geehrte Damen und Herren,\r\nanbei das Angebot.', '" + kSubject + "');"
        "insert into email (emailid, createdate, text_ascii, subject) values (2, '2026-11-28 08:05:00', "
        "'Kurz', 'Terminbest\xc3\xa4tigung');"
        "insert into EmailAdrRel values (1, 1, 1);"
        "insert into EmailAdrRel values (1, 2, 2);"
        "insert into EmailAdrRel values (2, 2, 1);"
        "insert into EmailAdrRel values (2, 1, 2)";
    for (int i = 0; i < 12; ++i) {
        const std::string id = std::to_string(10 + i);
        sql += ";insert into EmailAdr values (" + id + ", 'projektbeteiligter.nummer" + std::to_string(i + 1) +
               "@planungsbuero-dachsanierung.example');insert into EmailAdrRel values (1, " + id + ", 3)";
    }
    return sql;
}

struct ShowCase {
    MenuCommand language;  // German or English
    MenuCommand font;      // NormalFont or LargeFont
};

std::string caseName(const ShowCase& c)
{
    return std::string(c.language == MenuCommand::German ? "de" : "en") +
           (c.font == MenuCommand::LargeFont ? "_large" : "_normal");
}

void pump()
{
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

// Runs the events until `done` holds; false after a generous limit (a guard against a hanging
// test, not a measure of speed).
template <class Done>
bool waitFor(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    pump();
    return true;
}

// No value or title of the grid is cut while its columns leave part of the grid empty;
// returns the number of cells looked at.
int expectGridUncut(WGrid* grid, const std::string& where)
{
    auto* table = qobject_cast<QTableView*>(grid->GetWidget());
    if (!table || !table->isVisible())
        return 0;
    int used = 0;
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        used += table->columnWidth(c);
    const bool spare = used < table->viewport()->width() - 1;
    const std::string name = where + " " + grid->GetName();
    int looked = 0;
    for (int c = 0; c < grid->GetColumnCount(); ++c) {
        EXPECT_FALSE(spare && table->horizontalHeader()->sectionSizeHint(c) > table->columnWidth(c))
            << name << ": the title \"" << grid->GetColumnTitle(c) << "\" is cut while the grid has room";
        for (int r = 0; r < grid->GetRowCount() && r < 50; ++r) {
            ++looked;
            EXPECT_FALSE(spare && grid->IsCellCut(r, c))
                << name << ": \"" << grid->GetCell(r, c) << "\" is cut while the grid has room";
        }
    }
    return looked;
}

// Every shown label, button and frame title inside the page (the captions inside buttons too)
// shows its whole text in its contents rectangle; returns the number looked at.
int expectTextsUncut(QWidget* page, const std::string& where)
{
    int looked = 0;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        const QString text = QString(label->text()).remove('&');
        if (!label->isVisibleTo(page) || text.isEmpty() || label->pixmap().toImage().width() > 0)
            continue;
        ++looked;
        const QRect room = label->contentsRect();
        const std::string name = where + " label \"" + text.toStdString() + "\"";
        const bool oneLine = QFontMetrics(label->font()).horizontalAdvance(text) <= room.width();
        if (label->wordWrap() && !oneLine) {
            EXPECT_LE(label->heightForWidth(room.width()), room.height()) << name << " is cut";
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(word), room.width())
                    << name << ": the word \"" << word.toStdString() << "\" is cut";
        } else {
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), room.width()) << name << " is cut";
            EXPECT_LE(QFontMetrics(label->font()).height(), room.height()) << name << " is cut at the bottom";
        }
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // The head-office check box is drawn as a box only; the label beside it is its caption.
        if (!button->isVisibleTo(page) || button->text().isEmpty() || button->objectName() == "ch_address_headquarter")
            continue;
        ++looked;
        EXPECT_LE(formstest::neededWidth(button), button->width())
            << where << " button \"" << button->text().toStdString() << "\" is cut";
    }
    for (QGroupBox* frame : page->findChildren<QGroupBox*>()) {
        if (!frame->isVisibleTo(page) || frame->title().isEmpty())
            continue;
        ++looked;
        EXPECT_LE(QFontMetrics(frame->font()).horizontalAdvance(QString(frame->title()).remove('&')) + 8,
                  frame->width())
            << where << " frame \"" << frame->title().toStdString() << "\" is cut";
    }
    return looked;
}

class MaximisedPagesTest : public ContactTest, public ::testing::WithParamInterface<ShowCase> {
protected:
    void SetUp() override
    {
        // The whole test program runs on one screen of 1920 x 1080 pixels.
        const std::string config = dir_.path() + "screen.json";
        std::ofstream(config) << R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920, )"
                                 R"("height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        EnsureGuiApplication();
        ContactTest::SetUp();
        execute(recordStatements());
        createLoggedIn();
        contact_->GetWidget()->showMaximized();
        pump();
        const ShowCase& c = GetParam();
        contact_->ExecuteCommand(MenuId(c.language));
        contact_->ExecuteCommand(MenuId(c.font));
        pump();
        contact_->SetAddressId(1, 11, 1, 1);
        pump();
    }

    WForm* showPage(int page)
    {
        contact_->GetTabControl()->SetSelected(page);
        pump();
        return contact_->GetPageForm(page);
    }

    // Checks the page's grids and texts, and writes its picture as <name>_<case>.png.
    void lookAt(int page, const std::string& name)
    {
        WForm* form = contact_->GetPageForm(page);
        ASSERT_NE(form, nullptr);
        pump();
        const std::string where = name + " " + caseName(GetParam());
        int cells = 0;
        for (WControl* control : form->GetControls())
            if (auto* grid = dynamic_cast<WGrid*>(control))
                cells += expectGridUncut(grid, where);
        EXPECT_GT(expectTextsUncut(form->GetWidget(), where), 2) << where;
        formstest::saveScreenshot(contact_.get(), name + "_" + caseName(GetParam()));
        RecordProperty(name, cells);
    }

    template <class T>
    T* control(int page, const char* name)
    {
        return dynamic_cast<T*>(contact_->GetPageForm(page)->FindControl(name));
    }

    // The page shows the address's company once its timer has run.
    void waitForCompany(int page, const char* name)
    {
        auto* label = control<WControl>(page, name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(waitFor([&] { return label->GetText().find("Holzbau") != std::string::npos; }))
            << name << " shows \"" << label->GetText() << "\"";
    }
};

TEST_P(MaximisedPagesTest, EveryPageShowsTheLongRecordWhole)
{
    // The window stays as large as the screen, in the large font too.
    const QRect window = contact_->GetWidget()->frameGeometry();
    const QRect screen = contact_->GetWidget()->screen()->availableGeometry();
    EXPECT_GE(window.width(), 1900);
    EXPECT_GE(window.height(), 1000);
    EXPECT_TRUE(screen.contains(window)) << window.width() << " x " << window.height();
    // The tab captions follow the chosen font with the pages.
    auto* tabs = qobject_cast<QTabWidget*>(contact_->GetTabControl()->GetWidget());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabBar()->font().pointSize(), GetParam().font == MenuCommand::LargeFont ? 10 : 8);

    showPage(PAGE_SEARCH);
    auto* search = control<WControl>(PAGE_SEARCH, "btn_search_search");
    ASSERT_NE(search, nullptr);
    TestDriver::Click(search);
    auto* results = control<WGrid>(PAGE_SEARCH, "grid_search_address");
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(waitFor([&] { return results->GetRowCount() >= 1; }));
    pump();
    // Where the grid is short of room only the widest column, the company, gives way; phone
    // numbers, post codes and names stay whole.
    for (int c = 0; c < results->GetColumnCount(); ++c) {
        if (results->GetCell(0, c) != kCompany) {
            EXPECT_FALSE(results->IsCellCut(0, c)) << results->GetCell(0, c);
        }
    }
    lookAt(PAGE_SEARCH, "search_page");

    contact_->SetAddressId(1, 11, 1, 1);
    showPage(PAGE_ADDRESS);
    auto* followUp = control<WControl>(PAGE_ADDRESS, "btn_address_nextaction");
    ASSERT_NE(followUp, nullptr);
    ASSERT_TRUE(waitFor([&] { return followUp->IsVisible(); })) << "the follow-up button never showed";
    EXPECT_NE(followUp->GetText().find("Admin"), std::string::npos) << followUp->GetText();
    lookAt(PAGE_ADDRESS, "address_page");

    showPage(PAGE_PERSON);
    auto* persons = control<WGrid>(PAGE_PERSON, "grid_person");
    ASSERT_NE(persons, nullptr);
    ASSERT_TRUE(waitFor([&] { return persons->GetRowCount() == 3; }));
    waitForCompany(PAGE_PERSON, "lbl_person_company_value");
    lookAt(PAGE_PERSON, "person_page");

    showPage(PAGE_REPORT);
    auto* history = control<WGrid>(PAGE_REPORT, "grid_report");
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitFor([&] { return history->GetRowCount() == 2; }));
    waitForCompany(PAGE_REPORT, "lbl_report_company_value");
    lookAt(PAGE_REPORT, "history_page");

    showPage(PAGE_EMAIL);
    auto* page = dynamic_cast<EmailForm*>(contact_->GetContactPage(PAGE_EMAIL));
    ASSERT_NE(page, nullptr);
    auto* mails = control<WGrid>(PAGE_EMAIL, "grid_email");
    ASSERT_NE(mails, nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->IsLoading() && mails->GetRowCount() == 2; }));
    // The mail with the long subject and its twelve Cc addresses is shown.
    int row = mails->GetCell(0, 3) == kSubject ? 0 : 1;
    ASSERT_TRUE(TestDriver::ClickGridRow(mails, row));
    auto* cc = control<WControl>(PAGE_EMAIL, "lb_email_cc");
    ASSERT_NE(cc, nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->IsResolving(); }));
    auto* subject = control<WControl>(PAGE_EMAIL, "tb_email_subject");
    ASSERT_NE(subject, nullptr);
    EXPECT_EQ(subject->GetText(), kSubject);
    auto* subjectBox = qobject_cast<QAbstractScrollArea*>(subject->GetWidget());
    ASSERT_NE(subjectBox, nullptr);
    EXPECT_EQ(subjectBox->verticalScrollBar()->maximum(), 0) << "the shown mail's subject is cut";
    // The address lists grow with the page: the Cc list shows several of its twelve lines.
    EXPECT_GE(cc->GetRect().height, 6 * QFontMetrics(cc->GetWidget()->font()).height());
    waitForCompany(PAGE_EMAIL, "lbl_email_company_value");
    for (int r = 0; r < mails->GetRowCount(); ++r)
        EXPECT_FALSE(mails->IsCellCut(r, 0)) << "the date and time " << mails->GetCell(r, 0) << " are cut";
    lookAt(PAGE_EMAIL, "email_page");
}

// A dialog opened from the main window shows the font size the user chose, its captions whole.
TEST_P(MaximisedPagesTest, DialogsShowTheChosenFontSize)
{
    const int chosen = GetParam().font == MenuCommand::LargeFont ? 10 : 8;
    bool opened = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        opened = true;
        EXPECT_EQ(dialog->GetFont().GetDescription().pointSize, chosen);
        EXPECT_GT(expectTextsUncut(dialog->GetWidget(), "user administration"), 20);
        formstest::saveScreenshot(dialog, "user_admin_" + caseName(GetParam()));
        dialog->EndDialog(0);
    });
    RunKontaktUser(contact_.get(), *contact_);
    EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndFonts, MaximisedPagesTest,
                         ::testing::Values(ShowCase{MenuCommand::German, MenuCommand::NormalFont},
                                           ShowCase{MenuCommand::English, MenuCommand::NormalFont},
                                           ShowCase{MenuCommand::German, MenuCommand::LargeFont},
                                           ShowCase{MenuCommand::English, MenuCommand::LargeFont}),
                         [](const ::testing::TestParamInfo<ShowCase>& info) { return caseName(info.param); });

}  // namespace
