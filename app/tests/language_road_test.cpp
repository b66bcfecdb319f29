// The program's language through the main window, in German and in English: dates and times
// on the address and person pages, in the follow-up window and its list as the language writes
// them (stored as before), date masks with the language's separator, counts in the singular,
// the extended search's conditions and its file dialog, the progress window's button, Qt's own
// file dialog; and the language of a first start taken from the user's locale.
#include "app/menu_command.h"
#include "app/progress_cancel_form.h"
#include "app/tests/contact_fixture.h"
#include "base/core/contact_page.h"
#include "base/testsupport/program_run.h"
#include "base/ui/hfiledialog.h"
#include "base/ui/ui_text.h"
#include "history/followup/next_action.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wgrid.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtabcontrol.h"
#include "platform/forms/wtextbox.h"
#include "records/address/address_form.h"
#include "records/person/person_form.h"
#include "search/extended/search_extended2.h"
#include "search/extended/search_extended2_page.h"
#include "search/search_form.h"
#include "tests/support/screenshot_folder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

using testsupport::ContactTest;

namespace {

// Checks what the user reads in each language by running the real windows and comparing their
// texts with expected ones. The language is a number written to the registry before login; the
// parameterised tests run once per number, take their expectations from kShown and leave a
// screenshot for each language. Values from dialogs are copied into locals by scripts or timers
// set up before the dialog opens, and checked after it has closed. The last test stores no
// language and walks through environment variables, restoring them at the end.
constexpr int kGerman = 7;
constexpr int kEnglish = 9;
// Index of the extended search's report page, used both to select its tab and to fetch the page.
constexpr int kExtendedReportPage = 2;

// What each language shows for the stored values of the test's records.
struct Shown {
    const char* created;    // '2026-12-15 18:26:55.283'
    const char* birthdate;  // '1975-03-14'
    const char* due;        // '2024-03-14'
    const char* emptyDate;  // an empty date box
    const char* oneAction;  // the follow-up count for one
};
// The stored time 18:26:55.283 appears as 18:26: seconds and milliseconds are dropped. Both
// languages put the day first, so only the separator differs in dates. A language without an entry
// here makes shown() throw, because it looks up with at().
const std::map<int, Shown> kShown = {
    {kGerman, {"15.12.2026 18:26", "14.03.1975", "14.03.2024", "__.__.____", "1 Aktion in der Liste"}},
    {kEnglish, {"15/12/2026 18:26", "14/03/1975", "14/03/2024", "__/__/____", "1 action listed"}},
};

// Reads displayText rather than text, because only displayText includes the mask's blanks: an
// empty date box gives "__.__.____". A missing box, or one that is not a QLineEdit, gives "(no
// box)", which shows up as a plain mismatch in the caller's comparison.
std::string lineText(WControl* box)
{
    auto* edit = box ? qobject_cast<QLineEdit*>(box->GetWidget()) : nullptr;
    return edit ? edit->displayText().toStdString() : "(no box)";
}

// The texts the grid shows, row by row, cells joined by "|".
std::vector<std::string> shownRows(WGrid* grid)
{
    std::vector<std::string> rows;
    auto* view = grid ? qobject_cast<QTableView*>(grid->GetWidget()) : nullptr;
    if (!view)
        return rows;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        std::string line;
        for (int column = 0; column < model->columnCount(); ++column)
            line += (column ? "|" : "") + model->index(row, column).data().toString().toStdString();
        rows.push_back(line);
    }
    return rows;
}

// Events are processed first so that pending changes are painted before the grab. It takes the
// whole top-level window, even when the form is only a page inside it. A failed ASSERT here leaves
// just this helper; the calling test goes on.
void savePicture(WForm* form, const std::string& name)
{
    ProcessPendingEvents();
    ASSERT_NE(form, nullptr);
    const QPixmap picture = form->GetWidget()->window()->grab();
    ASSERT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(testsupport::screenshotFolder() + name + ".png"));
}

// Adds the language parameter to the shared contact fixture. A test first puts in any records it
// needs, then calls start(), then works on the pages of contact_.
class LanguageRoadTest : public ContactTest, public ::testing::WithParamInterface<int> {
protected:
    int language() const { return GetParam(); }
    std::string suffix() const { return language() == kGerman ? "_de" : "_en"; }
    const Shown& shown() const { return kShown.at(language()); }

    // Logs in with the language chosen and makes the address of Berlin the current record.
    void start()
    {
        // The language has to be stored before the login on the next line, since the login takes
        // place in the language found there. The ASSERT below it ends only start(), which is why
        // each caller checks HasFatalFailure() straight afterwards.
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").setNumber("Language", language());
        ASSERT_NE(openFirstOfCity("Berlin"), nullptr);
        ProcessPendingEvents();
    }

    template <class Page>
    Page* showPage(int index)
    {
        // EXPECT is used because gtest's ASSERT macros can't stand in a function that returns a
        // value. A page of another type comes back as null from the cast, so callers test the
        // result.
        EXPECT_TRUE(contact_->GetTabControl()->SetSelected(index));
        ProcessPendingEvents();
        return dynamic_cast<Page*>(contact_->GetContactPage(index));
    }
};

// One address, one person and one follow-up, all linked by address 1. The single follow-up is what
// calls for the singular in the count, and its due date (14 March) and creation date (1 March)
// differ so that mixing up the two boxes would be noticed.
const char* const kRecords =
    "insert into address (addressid, userid, groupid, companyname, city, datecreated, datechanged) "
    "values (1, 1, 1, 'Alpha', 'Berlin', '2026-12-15 18:26:55.283', '2026-12-15 18:26:55.283');"
    "insert into person (personid, addressid, defaultperson, firstname, surname, birthdate) "
    "values (11, 1, 1, 'Anna', 'Ant', '1975-03-14');"
    "insert into nextactions (actionid, addressid, rythm, kontaktuser, dateaction, datecreated, actiontext) "
    "values (1, 1, 1, 1, '2024-03-14', '2024-03-01', 'anrufen')";

}  // namespace

TEST_P(LanguageRoadTest, DatesShowAsTheLanguageWritesThemAndAreStoredAsBefore)
{
    // The records go in before the login, so that the address of Berlin is there when start()
    // looks for it.
    execute(kRecords);
    start();
    if (HasFatalFailure())
        return;

    auto* address = showPage<AddressForm>(PAGE_ADDRESS);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->FindControl("tb_address_created")->GetText(), shown().created);
    EXPECT_EQ(address->FindControl("tb_address_changed")->GetText(), shown().created);
    // The follow-up button names the due date of the earliest open follow-up.
    WControl* nextAction = address->FindControl("btn_address_nextaction");
    ASSERT_NE(nextAction, nullptr);
    // The due date may reach the button only after further events, so the text is polled while
    // events are processed instead of being read once.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        ProcessPendingEvents();
        return nextAction->GetText().find(shown().due) != std::string::npos;
    })) << nextAction->GetText();
    savePicture(address, "language_address_page" + suffix());

    auto* person = showPage<PersonForm>(PAGE_PERSON);
    ASSERT_NE(person, nullptr);
    WControl* birthdate = person->FindControl("tb_person_birthdate");
    ASSERT_NE(birthdate, nullptr);
    EXPECT_EQ(lineText(birthdate), shown().birthdate);
    savePicture(person, "language_person_page" + suffix());
    // A date typed in the language's form is stored as the database keeps dates.
    TestDriver::FocusIn(birthdate);
    // Only digits are typed; the mask supplies the separators. 01021980 is 1 February 1980, stored
    // as 1980-02-01; reading the month first would give 1980-01-02, so the check also proves the
    // order of day and month.
    TestDriver::SetText(birthdate, "01021980");
    TestDriver::FocusOut(birthdate);
    ProcessPendingEvents();
    // Only the first ten characters are compared, which leaves out any time part after the date.
    EXPECT_EQ(value("select birthdate from person where personid = 11").substr(0, 10), "1980-02-01");
    // The expected birthdate is ten characters long, so replace(0, 10, ...) swaps all of it for
    // the new date.
    EXPECT_EQ(lineText(birthdate), std::string(shown().birthdate).replace(0, 10, language() == kGerman ? "01.02.1980" : "01/02/1980"));

    std::vector<std::string> rows;
    std::string due, created, count;
    // The script is queued before the menu command that opens the window. The outer step only
    // passes on to the inner one, which does the reading. If an ASSERT ends the inner step early,
    // rows stays empty and the check of its size fails the test.
    TestDriver::QueueDialogScript([&](WDialog*) {
        TestDriver::ContinueDialogScript([&](WDialog* dialog) {
            ProcessPendingEvents();
            auto* window = dynamic_cast<NextAction*>(dialog);
            ASSERT_NE(window, nullptr);
            rows = shownRows(window->grid_nextaction);
            due = lineText(window->tb_nextaction_dateaction);
            created = lineText(window->tb_nextaction_datecreated);
            count = window->lbl_nextaction_count->GetText();
            savePicture(window, "language_followup" + suffix());
            window->EndDialog(0);
        });
    });
    ASSERT_TRUE(TestDriver::ChooseMenuCommand(contact_.get(), MenuId(MenuCommand::FollowUpList)));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find(shown().due), std::string::npos) << rows[0];
    // The stored form must not appear anywhere in the row, so a second column showing the raw date
    // would fail too.
    EXPECT_EQ(rows[0].find("2024-03-14"), std::string::npos) << rows[0];
    EXPECT_EQ(due, shown().due);
    // The creation date differs from the due date only in its day: replacing the first two
    // characters turns 14.03.2024 into 01.03.2024, or 14/03/2024 into 01/03/2024.
    EXPECT_EQ(created, std::string(shown().due).replace(0, 2, "01"));
    EXPECT_EQ(count, shown().oneAction);
    // Showing the date in the language's form must leave the stored value as it was.
    EXPECT_EQ(value("select dateaction from nextactions where actionid = 1"), "2024-03-14");
}

// Dates are typed into the extended search's masks with the language's separator; its
// conditions name the captions the dialog shows; its first file dialog starts in the program's
// folder of files, with the type written once.
TEST_P(LanguageRoadTest, ExtendedSearchSpeaksTheLanguageInMasksConditionsAndItsFileDialog)
{
    execute(kRecords);
    start();
    if (HasFatalFailure())
        return;
    auto* search = dynamic_cast<SearchForm*>(contact_->GetContactPage(PAGE_SEARCH));
    ASSERT_TRUE(contact_->GetTabControl()->SetSelected(PAGE_SEARCH));
    std::vector<std::string> lines;
    std::string emptyMask, typedDate;
    TestDriver::Reset();
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto* extended = dynamic_cast<SearchExtended2*>(dialog);
        ASSERT_NE(extended, nullptr);
        extended->tabctrl->SetSelected(kExtendedReportPage);
        SearchExtended2Page* reports = extended->GetPage(kExtendedReportPage);
        TestDriver::SetText(extended->GetPage(0)->FindControl("tb_searchext2addr_company"), "Alpha");
        TestDriver::SetText(reports->FindControl("tb_searchext2rep_reportinfo"), "Angebot");
        // This box is left untouched so that its empty mask can be read; the date goes into the
        // "before" box instead.
        WControl* after = reports->FindControl("tb_searchext2rep_createafter");
        emptyMask = lineText(after);
        TestDriver::SetText(reports->FindControl("tb_searchext2rep_createbefore"), "31122026");
        typedDate = lineText(reports->FindControl("tb_searchext2rep_createbefore"));
        // The list is read after the refresh, so that it reflects the values just set on both
        // pages.
        extended->RefreshTermList();
        for (int i = 0; i < extended->lb_searchext2_terms->GetCount(); ++i)
            lines.push_back(extended->lb_searchext2_terms->GetItemText(i));
        savePicture(extended, "language_extended_search" + suffix());
        // The answer is queued before the click that asks for a file. It is empty because the test
        // needs only the record of the request, which it examines below.
        TestDriver::QueueFileDialogAnswer({});
        TestDriver::Click(extended->btn_searchext2_save);
        extended->EndDialog(0);
    });
    ASSERT_TRUE(TestDriver::Click(search->btn_search_extended));

    EXPECT_EQ(emptyMask, shown().emptyDate);
    EXPECT_EQ(typedDate, language() == kGerman ? "31.12.2026" : "31/12/2026");
    // Three values were entered but two conditions are expected: the company gives one, while the
    // report text and its date share the other.
    ASSERT_EQ(lines.size(), 2u);
    const std::string company = GetUiText("searchext2addr_company");
    const std::string secondLine = GetUiText("searchext2addr_company2");
    EXPECT_NE(lines[0].find(company + " "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(secondLine + " "), std::string::npos) << lines[0];
    // The second company field must appear under its own caption, not as the first caption with a
    // "2" added.
    EXPECT_EQ(lines[0].find(company + "2"), std::string::npos) << lines[0];
    // One verb before the report's caption: "hat Bericht: (...)".
    const std::string has = GetUiText("searchterm_has");
    const std::string report = GetUiText("searchext2rep_report");
    EXPECT_NE(lines[1].find(has + " " + report + ": ("), std::string::npos) << lines[1];
    EXPECT_EQ(lines[1].find(has + " " + has), std::string::npos) << lines[1];
    // The date typed shows in the condition as the language writes it.
    EXPECT_NE(lines[1].find(typedDate), std::string::npos) << lines[1];
    // The condition puts the verb in front of the caption itself, so a caption that already began
    // with it would say it twice.
    for (const char* tag : {"searchext2rep_report", "searchext2next_nextaction"})
        EXPECT_NE(GetUiText(tag).substr(0, has.size()), has) << tag;

    const auto dialogs = TestDriver::GetFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].filterNames, std::vector<std::string>{GetUiText("searchext2_filetype")});
    EXPECT_EQ(dialogs[0].filterNames[0].find("(*.stc) (*.stc)"), std::string::npos);
    EXPECT_EQ(dialogs[0].initialDirectory, program_ + "Files");
    EXPECT_TRUE(std::filesystem::is_directory(dialogs[0].initialDirectory));
}

TEST_P(LanguageRoadTest, TheProgressWindowsButtonSpeaksTheLanguage)
{
    start();
    if (HasFatalFailure())
        return;
    ProgressCancelForm* progress = ProgressCancelForm::Start();
    progress->MainWindow = contact_.get();
    progress->SetCaptionText(GetUiText("contact_caption").c_str());
    progress->SetInfoText("PrintData.CSV");
    // The window isn't open at once after Start(), so events are processed until it is; its
    // controls are looked up only then.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        ProcessPendingEvents();
        return progress->IsWindowOpen();
    }));
    WControl* cancel = progress->FindControl("btn_progress_cancel");
    ASSERT_NE(cancel, nullptr);
    // The ampersand marks the letter used as keyboard shortcut and belongs to the button's text.
    EXPECT_EQ(cancel->GetText(), language() == kGerman ? "&Abbrechen" : "&Cancel");
    savePicture(progress, "language_progress" + suffix());
    // At the end of a stage the whole percentage stands beside the full bar, none of it cut off.
    progress->SetActionText(GetUiText("contact_epd_progress2").c_str());
    // Using the form's own maximum gives 100 % whatever range it counts in. That is also the
    // longest percentage, hence the right one for the width check below.
    progress->SetPosition(progress->RangeMaximum);
    ProcessPendingEvents();
    auto* percentage = qobject_cast<QLabel*>(progress->FindControl("lbl_progress_progress")->GetWidget());
    ASSERT_NE(percentage, nullptr);
    EXPECT_EQ(percentage->text().toStdString(), "100 %");
    EXPECT_GE(percentage->contentsRect().width(), percentage->fontMetrics().horizontalAdvance(percentage->text()));
    savePicture(progress, "language_progress_full" + suffix());
    progress->End();
    // The form holds a plain pointer to the main window, so the test waits until the popup is gone
    // before the fixture can take that window down.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        ProcessPendingEvents();
        return contact_->GetPopups().empty();
    }));
}

// Qt's own file dialog, shown: its buttons in the language, the dates of its files in the
// language's form, and each type named with its pattern once.
TEST_P(LanguageRoadTest, QtsFileDialogSpeaksTheLanguage)
{
    start();
    if (HasFatalFailure())
        return;
    const std::string folder = program_ + "Files";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the modification time read
    // next is that of the finished file.
    std::ofstream(folder + "/adressen.csv") << "Firma\r\n";
    const QDateTime modified = QFileInfo(QString::fromStdString(folder + "/adressen.csv")).lastModified();
    // English means the United Kingdom here, with the day first; the default English locale would
    // put the month first.
    const QLocale expected(language() == kGerman ? QLocale::German : QLocale::English,
                           language() == kGerman ? QLocale::Germany : QLocale::UnitedKingdom);

    std::string cancelText, dateText;
    QStringList types;
    // Waits for the dialog and its list of files, reads them and closes the dialog.
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
        const QAbstractItemModel* model = view ? view->model() : nullptr;
        const int rows = model ? model->rowCount(view->rootIndex()) : 0;
        if (rows == 0) {
            QTimer::singleShot(10, look);
            return;
        }
        // The detail view is the one with columns; column 3 of Qt's file model is the modification
        // date.
        dialog->setViewMode(QFileDialog::Detail);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex name = model->index(row, 0, view->rootIndex());
            if (name.data().toString() == QLatin1String("adressen.csv"))
                dateText = model->index(row, 3, view->rootIndex()).data().toString().toStdString();
        }
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel))
                cancelText = cancel->text().toStdString();
        types = dialog->nameFilters();
        dialog->grab().save(QString::fromStdString(testsupport::screenshotFolder() + "language_file_dialog" +
                                                   suffix() + ".png"));
        // Rejecting ends the dialog's loop and makes OpenFile return false, as expected below.
        dialog->reject();
    };
    ::setenv("RUR_UNATTENDED", "0", 1);
    // RUR_UNATTENDED is 0 while the chooser is open, so that look finds a real dialog, and 1 again
    // afterwards.
    HFileDialog chooser;
    chooser.SetOwner(contact_.get());
    chooser.SetFilters({{GetUiText("import_filter_csv"), "*.csv"}});
    chooser.SetInitialDirectory(folder);
    // The timer is started before OpenFile, which blocks; it fires once the dialog's event loop
    // runs.
    QTimer::singleShot(0, look);
    EXPECT_FALSE(chooser.OpenFile());
    ::setenv("RUR_UNATTENDED", "1", 1);

    EXPECT_EQ(cancelText, language() == kGerman ? "Abbrechen" : "Cancel");
    EXPECT_EQ(dateText, expected.toString(modified, QLocale::ShortFormat).toStdString());
    EXPECT_EQ(types, QStringList{QString::fromStdString(GetUiText("import_filter_csv"))});
}

// The parameter is turned into a name, so test names end in German or English instead of an index.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageRoadTest, ::testing::Values(kGerman, kEnglish),
                         [](const auto& info) { return info.param == kGerman ? "German" : "English"; });

// With no language stored, the first start speaks the user's language: German for a German
// locale, English for every other; a C or POSIX locale names no language and leaves the choice
// to the next variable.
TEST_F(ContactTest, TheFirstStartTakesTheLanguageOfTheUsersLocale)
{
    // A variable missing from the map is unset for that case, not left as it was.
    struct Case {
        std::map<std::string, std::string> environment;
        int language;
    };
    // The cases fix the order of precedence. de_CH in LC_MESSAGES wins over en_GB in LANG; C.UTF-8
    // in LC_ALL is passed over and LANG decides; LANGUAGE, a list, is used when LANG is C.UTF-8.
    // If nothing names a language, English remains.
    const Case cases[] = {
        {{{"LANG", "de_DE.UTF-8"}}, kGerman},
        {{{"LANG", "de_AT.UTF-8"}}, kGerman},
        {{{"LANG", "en_US.UTF-8"}}, kEnglish},
        {{{"LANG", "fr_FR.UTF-8"}}, kEnglish},
        {{{"LC_MESSAGES", "de_CH.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, kGerman},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, kGerman},
        {{{"LC_ALL", "POSIX"}, {"LC_MESSAGES", "C"}, {"LANG", "de_DE.UTF-8"}}, kGerman},
        {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de_DE:de:en"}}, kGerman},
        {{{"LANG", "C.UTF-8"}}, kEnglish},
    };
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    // The optional keeps an unset variable apart from one set to an empty text. The values are
    // copied, since the pointer from getenv may not survive a later setenv.
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : names)
        if (const char* old = std::getenv(name))
            saved[name] = old;
        else
            saved[name] = std::nullopt;
    for (const Case& c : cases) {
        std::string trace;
        for (const char* name : names) {
            const auto it = c.environment.find(name);
            if (it == c.environment.end()) {
                ::unsetenv(name);
            } else {
                ::setenv(name, it->second.c_str(), 1);
                trace += std::string(name) + "=" + it->second + " ";
            }
        }
        SCOPED_TRACE(trace);
        // The old main window is destroyed first; assigning the new one directly would build it
        // while the old one still existed.
        contact_.reset();
        TestDriver::Reset();
        // Removed in every round, because a stored language would decide instead of the
        // environment.
        win::RegistryKey(win::Hive::LocalMachine, "Software\\RUR\\rur.rorov").deleteValue("Language");
        contact_ = std::make_unique<Contact>();
        createLoggedIn();
        // Both the language number and an actual caption are checked, so that the texts are known
        // to follow the number.
        EXPECT_EQ(contact_->GetPrimaryLanguage(), c.language);
        EXPECT_EQ(GetUiText("contact_searchtab"), c.language == kGerman ? "Suche" : "Search");
    }
    // Variables that were unset before are unset again, so later tests in the same process find
    // the environment as it was.
    for (const auto& [name, old] : saved)
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
}
