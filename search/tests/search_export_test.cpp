// The two exports of the search result run from the page as the main window's menu commands run
// them: the file dialog, the written file, the closing message, and after the serial-letter
// export the history question (ExportReport) with its type list, its refusal of an empty entry
// and the entries it leads to; and pictures of the question in German and English.
#include "search/tests/search_page_fixture.h"

#include "base/text/list_separator.h"
#include "base/ui/ui_text.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wfiledialog.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "search/export/outlook_export.h"
#include "search/export_report.h"

#include <QPixmap>
#include <QWidget>

namespace searchtest {
namespace {

// The tests answer the file dialog, message boxes and history question in advance, run
// ExportOutlook() or ExportText(), and then compare the written file, the recorded messages and
// the rows of the report table. Expected counts are taken from the database or from the file
// itself, so they follow the test data.
class SearchExportTest : public SearchPageTest {
protected:
    // The page after a search over every address, with the history question of the program.
    SearchForm& OpenWithResult(bool editAll = true)
    {
        SearchForm& page = OpenPage();
        SearchPageHooks hooks;
        // Connects the page to the real question dialog. The lambda looks page_ up when it is
        // called, so the dialog belongs to the page open at that time.
        hooks.askExportHistory = [this](std::int64_t persons, std::string& text, std::int64_t& typeId) {
            return AskExportHistory(page_.get(), *services_, persons, text, typeId);
        };
        page.SetHooks(std::move(hooks));
        LogIn(3, true, false, true);
        // The two rights are set after LogIn(), on top of what it grants. With editAll false just
        // the user's own addresses may be edited, which decides who gets a history entry.
        services_->login.Set(apprights::Right::OwnEdit, true);
        services_->login.Set(apprights::Right::AllEdit, editAll);
        EXPECT_TRUE(TestDriver::Click(page.btn_search_search));
        EXPECT_GT(page.GetResultCount(), 0);
        return page;
    }

    // Runs the statement and returns how many rows it has. A statement that cannot be opened is
    // reported as a failure here.
    std::int64_t Rows(const std::string& statement)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(statement)) << statement;
        return query.GetRowCount();
    }

    // Counts the CRLF pairs, including those inside a quoted field, so a record whose note holds a
    // break counts as two lines. The result equals the number of records plus header only where no
    // field contains a break.
    static std::size_t LineCount(const std::string& text)
    {
        std::size_t lines = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
            ++lines;
        return lines;
    }

    // Runs a statement that prepares data. Its assertion leaves this helper alone, so after a
    // failure the calling test still goes on.
    void exec(const std::string& sql)
    {
        WQuery query(&connection_);
        ASSERT_TRUE(query.Execute(sql)) << sql;
    }

    // Reads in binary mode so that each "\r\n" arrives as it was written. A file that does not
    // exist gives an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SearchExportTest, OutlookExportWritesTheHeaderAndOneLinePerFoundPerson)
{
    SearchForm& page = OpenWithResult();
    // The export builds its statement from the SQL of the current search; running the same
    // statement here gives the expected number of persons.
    const std::string statement = *searchexport::OutlookExportStatement(page.query_search.GetSQL());
    const std::int64_t persons = Rows(statement);
    WQuery first(&connection_);
    ASSERT_TRUE(first.Open(statement) && first.MoveFirst());
    // Gives the first exported person a note of two lines. Column 16 of the export statement holds
    // the person's id.
    exec("update person set info = 'erste' || char(13, 10) || 'zweite' where personid = " +
         std::to_string(first.GetLong(16)));
    // Ends the read before the export starts its own work on the database.
    first.Close();
    // Chosen without an extension: the export adds ".csv", as the path read below shows.
    const std::string chosen = (dir_ / "kontakte").string();
    TestDriver::QueueFileDialogAnswer({{chosen}, 1});
    EXPECT_TRUE(page.ExportOutlook(*services_));
    const std::string text = ReadFile(chosen + ".csv");
    // The header names its fields with the list separator the lines use.
    std::string header = GetUiText("search_expol_header") + "\r\n";
    // The header text has semicolons between its quoted names. The match starts at a closing
    // quote, so at + 1 is the separator: with a comma as list separator "A";"B" becomes "A","B".
    // Semicolons inside a name are left alone.
    for (std::size_t at = header.find("\";\""); at != std::string::npos; at = header.find("\";\"", at + 1))
        header[at + 1] = apptext::GetListSeparator()[0];
    EXPECT_EQ(text.substr(0, header.size()), header);
    // The line break of the note stays inside its quotes.
    EXPECT_NE(text.find("erste\r\nzweite\"\r\n"), std::string::npos);
    // The last record is closed by a quote and a line break like the others.
    EXPECT_EQ(text.substr(text.size() - 3), "\"\r\n");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{win::formatMessage(GetUiText("search_expol_ok"), {persons})});
}

// The rows are read on a thread of their own: while another program holds the database, the
// page's events keep running (here the one that lets the other program finish), and the export
// then reads the rows and writes the file. Until it ends, the chosen file keeps what it held,
// so an export killed on the way loses nothing.
TEST_F(SearchExportTest, OutlookExportReadsOnAThreadAndReplacesTheFileOnlyAtItsEnd)
{
    SearchForm& page = OpenWithResult();
    const std::int64_t persons = Rows(*searchexport::OutlookExportStatement(page.query_search.GetSQL()));
    const std::string chosen = (dir_ / "kontakte.csv").string();
    const std::string before = "\"Kunden vom M\xC3\xA4rz\"\r\n";
    std::ofstream(chosen, std::ios::binary) << before;
    sqlite3* other = nullptr;
    // A second connection plays the other program. Its exclusive transaction keeps the export
    // waiting until the posted function commits it.
    ASSERT_EQ(sqlite3_open((dir_ / "address.DB").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    bool released = false;
    std::string whileExporting;
    // Posted before the export starts, so it can run only when the page's thread handles events.
    // If the export waited on that thread, the commit would not come while it waits. The file is
    // read before the commit, at a time when the export cannot have finished.
    PostToGuiThread([&] {
        whileExporting = ReadFile(chosen);
        released = sqlite3_exec(other, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    });
    TestDriver::QueueFileDialogAnswer({{chosen}, 1});
    // The box comes after the file dialog, because the chosen file exists already.
    TestDriver::QueueMessageBoxAnswer(IDYES);  // the file there is replaced
    const bool exported = page.ExportOutlook(*services_);
    // Runs the posted function now if the export did not let it run, while the variables it refers
    // to and the other connection are still there.
    ProcessPendingEvents();
    sqlite3_close(other);
    EXPECT_TRUE(released);
    EXPECT_EQ(whileExporting, before);
    EXPECT_TRUE(exported);
    // One line for the header and two per person, one break inside the note and one at the end of
    // the record: 3 persons would give 7.
    EXPECT_EQ(LineCount(ReadFile(chosen)), 1 + 2 * static_cast<std::size_t>(persons));  // notes hold a break
    // Exactly two boxes in this order: the question before the file is replaced, then the success
    // message.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{win::formatMessage(GetUiText("file_replace"), {chosen}),
                                                        win::formatMessage(GetUiText("search_expol_ok"), {persons})}));
}

// Both exports are checked for the same rules: one save dialog that asks before overwriting, then
// a single message whose icon tells success from failure.
TEST_F(SearchExportTest, BothExportsChooseTheirFileWithASaveDialogAndTellTheOutcomeByItsIcon)
{
    struct Case {
        const char* name;
        bool outlook;
        std::string file;      // the chosen file, below the test folder
        std::string expected;  // the message
        unsigned icon;
    };
    SearchForm& page = OpenWithResult();
    const std::int64_t persons = Rows(*searchexport::OutlookExportStatement(page.query_search.GetSQL()));
    // The folder "fehlt" is not created, so a file below it cannot be opened. Each export has its
    // own text for that.
    const Case cases[] = {
        {"address export", true, "kontakte.csv", win::formatMessage(GetUiText("search_expol_ok"), {persons}),
         MB_ICONINFORMATION},
        {"address export into no folder", true, "fehlt/kontakte.csv", GetUiText("search_expol_fileopenerror"),
         MB_ICONERROR},
        {"serial letter into no folder", false, "fehlt/brief.csv", GetUiText("search_expol_filewriteerror"),
         MB_ICONERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case recorded; otherwise the counts of exactly one dialog and
        // one box would fail from the second case on.
        TestDriver::Reset();
        TestDriver::QueueFileDialogAnswer({{(dir_ / c.file).string()}, 1});
        if (c.outlook)
            page.ExportOutlook(*services_);
        else
            page.ExportText(*services_);
        const auto dialogs = TestDriver::GetFileDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_TRUE(dialogs[0].save);
        EXPECT_TRUE(dialogs[0].flags & OFN_OVERWRITEPROMPT);
        const auto boxes = TestDriver::GetMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.expected);
        EXPECT_EQ(MessageBoxIcon(boxes[0].flags), c.icon);
    }
}

// Checks what each answer to the history question leaves in the report table, and that the
// exported file is written whatever the answer is.
TEST_F(SearchExportTest, SerialLetterExportRecordsTheChosenHistoryEntry)
{
    struct Case {
        const char* name;
        int typeIndex;        // entry of the type list; -1: Cancel
        std::string text;
        std::string expectedType;  // of every entry, "NULL" for none
        std::string expectedText;  // as an SQL literal's content
    };
    // The list: "(no type)", then Besuch (2), E-Mail (3), Letter (4), Telefonat (1).
    const Case cases[] = {
        {"first type", 1, "  Brief an O'Neil  ", "2", "Brief an O''Neil"},
        {"no type", 0, "Rundbrief", "NULL", "Rundbrief"},
        {"type without text", 4, "", "1", ""},
        {"cancelled", -1, "unused", "", ""},
    };
    SearchForm& page = OpenWithResult();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table so that the counts below belong to this case alone.
        exec("delete from report");
        TestDriver::Reset();
        const std::string path = (dir_ / (std::string(c.name) + ".txt")).string();
        TestDriver::QueueFileDialogAnswer({{path}, 3});
        std::vector<std::string> types;
        std::string info;
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            auto& report = *static_cast<ExportReport*>(dialog);
            // The question and the type list are copied before a button is clicked, as the dialog
            // is to be used only while it runs. They are compared after the export.
            info = report.lbl_exportreport_info->GetText();
            for (int i = 0; i < report.cb_exportreport_type->GetCount(); ++i)
                types.push_back(report.cb_exportreport_type->GetItemText(i));
            if (c.typeIndex < 0) {
                TestDriver::Click(report.btn_exportreport_cancel);
                return;
            }
            TestDriver::SetText(report.tb_exportreport_info, c.text);
            TestDriver::PickComboEntry(report.cb_exportreport_type, c.typeIndex);
            TestDriver::Click(report.btn_exportreport_ok);
        });
        EXPECT_TRUE(page.ExportText(*services_));
        const std::string text = ReadFile(path);
        // One line is the header, the others are one person each.
        const std::size_t rows = LineCount(text) - 1;
        EXPECT_GT(rows, 0u);
        EXPECT_EQ(text.substr(0, text.find(apptext::GetListSeparator())), "PERSONID");
        EXPECT_EQ(info, win::formatMessage(GetUiText("exportreport_info"), {static_cast<std::uint64_t>(rows)}));
        EXPECT_EQ(types, (std::vector<std::string>{GetUiText("exportreport_notype"), "Besuch", "E-Mail", "Letter",
                                                   "Telefonat"}));
        // Cancel refers to the history alone: the export has returned true and written its file,
        // but no entry is recorded.
        if (c.typeIndex < 0) {
            EXPECT_EQ(Count("select count(*) from report"), 0);
            continue;
        }
        EXPECT_EQ(Count("select count(*) from report"), static_cast<std::int64_t>(rows));
        // Missing values are turned into text so that they can be compared: no type reads as
        // "NULL" and no text as an empty string. Every row has to match, so the count equals the
        // number of persons exported.
        EXPECT_EQ(Count("select count(*) from report where userid = 3 and ifnull(reporttext, '') = '" + c.expectedText +
                        "' and ifnull(cast(typeid as text), 'NULL') = '" + c.expectedType + "'"),
                  static_cast<std::int64_t>(rows));
    }
}

// A progress window that the user cancels in the history recording after a number of rows.
class HistoryCancel : public SearchProgress {
public:
    // A negative number of rows means that the window is not cancelled.
    explicit HistoryCancel(int afterRows) : afterRows_(afterRows) {}
    void SetCaptionText(const std::string&) override {}
    // The info text tells which phase is running. A cancel is thus reported during the history
    // recording and not while the file is written.
    void SetInfoText(const std::string& text) override { history_ = text == GetUiText("search_progress_info2"); }
    void SetActionText(const std::string&) override {}
    void SetRange(std::int32_t, std::int32_t) override {}
    void SetPosition(std::int32_t position) override { position_ = position; }
    // With 25 rows, position 24 goes on and position 25 cancels. The position is not reset by a
    // new info text; it holds the last value reported.
    bool IsCancelled() override { return history_ && afterRows_ >= 0 && position_ >= afterRows_; }
    void Finish() override {}

private:
    int afterRows_;
    bool history_ = false;
    std::int32_t position_ = 0;
};

// The history entries of the exported persons are committed together, not one commit each; a
// cancel keeps the entries of the persons gone through and says how many they are.
TEST_F(SearchExportTest, SerialLetterHistoryIsCommittedInBatchesAndACancelSaysHowManyWereWritten)
{
    struct Case {
        const char* name;
        int cancelAfter;  // -1: not cancelled
    };
    for (const Case c : {Case{"whole", -1}, Case{"cancelled", 25}}) {
        SCOPED_TRACE(c.name);
        SearchForm& page = OpenWithResult();
        SearchPageHooks hooks;
        // Replaces the question dialog set by OpenWithResult() with a fixed answer, so no dialog
        // script is needed.
        hooks.askExportHistory = [](std::int64_t, std::string& text, std::int64_t& typeId) {
            text = "Rundbrief";
            typeId = 0;
            return true;
        };
        hooks.startProgress = [&c] { return std::make_unique<HistoryCancel>(c.cancelAfter); };
        page.SetHooks(std::move(hooks));
        exec("delete from report");
        TestDriver::Reset();
        const std::string path = (dir_ / (std::string(c.name) + ".csv")).string();
        TestDriver::QueueFileDialogAnswer({{path}, 1});
        // Taken after the search and the delete, so that their commits do not count towards the
        // export.
        const std::uint32_t before = CommitCount();
        EXPECT_TRUE(page.ExportText(*services_));
        const std::int64_t rows = static_cast<std::int64_t>(LineCount(ReadFile(path))) - 1;
        // The cancel has to come before the last person, or the cancelled case would end like the
        // whole one.
        ASSERT_GT(rows, c.cancelAfter);
        const std::int64_t written = Count("select count(*) from report where reporttext = 'Rundbrief'");
        if (c.cancelAfter < 0) {
            EXPECT_EQ(written, rows);
            EXPECT_TRUE(MessageTexts().empty());
        } else {
            // The entry count equals the position at which the window reported the cancel, so the
            // entries made up to there were kept.
            EXPECT_EQ(written, c.cancelAfter);
            EXPECT_EQ(MessageTexts(), std::vector<std::string>{win::formatMessage(
                                          GetUiText("search_expser_history_cancelled"), {written})});
        }
        // One commit covers the history in both cases; a commit for each entry would give 25 in
        // the cancelled one.
        EXPECT_EQ(CommitCount() - before, 1u) << rows << " persons";
    }
}

// Combines two refusals: the dialog does not accept an entry with neither text nor type, and
// persons at addresses the user may not edit get no entry although they are in the file.
TEST_F(SearchExportTest, EmptyEntryIsRefusedAndRefusedAddressesAreCounted)
{
    // Without the right to edit all addresses, so that part of the result is refused.
    SearchForm& page = OpenWithResult(false);
    exec("delete from report");
    TestDriver::QueueFileDialogAnswer({{(dir_ / "serienbrief.csv").string()}, 1});
    bool stayedOpen = false;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& report = *static_cast<ExportReport*>(dialog);
        TestDriver::SetText(report.tb_exportreport_info, "   ");
        TestDriver::Click(report.btn_exportreport_ok);
        // The click on OK neither ended the dialog nor set a result, so the same dialog can be
        // filled in and confirmed below.
        stayedOpen = report.IsRunning() && report.GetEndValue() == 0;
        TestDriver::SetText(report.tb_exportreport_info, "Angebot");
        TestDriver::Click(report.btn_exportreport_ok);
    });
    EXPECT_TRUE(page.ExportText(*services_));
    EXPECT_TRUE(stayedOpen);
    const std::int64_t rows = static_cast<std::int64_t>(LineCount(ReadFile((dir_ / "serienbrief.csv").string()))) - 1;
    const std::int64_t written = Count("select count(*) from report where reporttext = 'Angebot'");
    EXPECT_GT(written, 0);
    // Both groups must occur in the data, or the refused count in the message would prove nothing.
    EXPECT_LT(written, rows);
    // Only the user's own addresses got an entry.
    EXPECT_EQ(Count("select count(*) from report r join address a on a.addressid = r.addressid where a.userid = 3"),
              written);
    // The refusal of the blank entry comes first, then the summary. With 10 persons exported and 4
    // entries written its numbers would be 4, 6 and 0.
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{GetUiText("exportreport_noreport"),
                                                        win::formatMessage(GetUiText("search_expser_history"),
                                                                           {written, rows - written, 0})}));
}

// After a new layout of the grid the result is empty, whatever the last search found: the export
// says so before it asks for a file, and an existing file of that name keeps its content.
TEST_F(SearchExportTest, SerialLetterExportAfterANewLayoutLeavesTheChosenFileAlone)
{
    SearchForm& page = OpenWithResult();
    // Builds the grid anew, which drops the rows of the search made by OpenWithResult().
    page.UpdateGrid();
    EXPECT_EQ(page.GetResultCount(), 0);
    const std::string path = (dir_ / "serienbrief.csv").string();
    std::ofstream(path, std::ios::binary) << "letzter Serienbrief\r\n";
    // The answer is there in case the export asks after all: it would then receive this path and
    // could replace the file, which the comparison below would show.
    TestDriver::QueueFileDialogAnswer({{path}, 1});
    EXPECT_FALSE(page.ExportText(*services_));
    EXPECT_EQ(ReadFile(path), "letzter Serienbrief\r\n");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{GetUiText("search_expser_noresult")});
}

// The parameter is true for German and false for English.
class ExportReportLayout : public SearchExportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExportReportLayout, QuestionIsShownWhole)
{
    // Set before the page and its dialog are created, because their texts are taken in this
    // language.
    german_ = GetParam();
    SearchForm& page = OpenWithResult();
    TestDriver::QueueFileDialogAnswer({{(dir_ / "brief.csv").string()}, 1});
    bool saved = false;
    // Collects the names of controls whose text does not fit, so that a failure can name the first
    // of them.
    std::vector<std::string> cut;
    TestDriver::QueueDialogScript([&](WDialog* dialog) {
        auto& report = *static_cast<ExportReport*>(dialog);
        TestDriver::SetText(report.tb_exportreport_info, german_ ? "Rundschreiben Herbst" : "Autumn circular");
        TestDriver::PickComboEntry(report.cb_exportreport_type, 1);
        // Lets the layout settle first, since the sizes are measured and the picture is taken
        // right after.
        ProcessPendingEvents();
        for (WControl* control : report.GetControls()) {
            const QWidget* widget = control->GetWidget();
            // A button loses 8 pixels of its width to its frame; a label can use all of it.
            const int room = widget->width() - (dynamic_cast<WCommandButton*>(control) ? 8 : 0);
            // Labels and buttons are measured as one line of text. The question label is left out
            // because its text wraps; its height is checked instead.
            if ((dynamic_cast<WLabel*>(control) && control->GetName() != "lbl_exportreport_info") ||
                dynamic_cast<WCommandButton*>(control))
                if (widget->fontMetrics().horizontalAdvance(QString::fromStdString(control->GetText())) > room)
                    cut.push_back(control->GetName());
        }
        // The question of two lines fits its label.
        if (report.lbl_exportreport_info->GetWidget()->heightForWidth(report.lbl_exportreport_info->GetWidget()->width()) >
            report.lbl_exportreport_info->GetWidget()->height())
            cut.push_back("lbl_exportreport_info");
        const std::string folder = std::string(RUR_TEST_BIN_DIR) + "../screenshots/";
        std::filesystem::create_directories(folder);
        saved = report.GetWidget()->grab().save(
            QString::fromStdString(folder + "export_report_" + (german_ ? "de" : "en") + ".png"), "PNG");
        // Ends the dialog without a history entry. The export still returns true, since its file
        // has been written.
        TestDriver::Click(report.btn_exportreport_cancel);
    });
    EXPECT_TRUE(page.ExportText(*services_));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(cut.empty()) << cut.front();
    EXPECT_TRUE(saved);
}

// Names the two runs by language in the test report instead of by index.
INSTANTIATE_TEST_SUITE_P(Languages, ExportReportLayout, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("German") : std::string("English"); });

}  // namespace
}  // namespace searchtest
