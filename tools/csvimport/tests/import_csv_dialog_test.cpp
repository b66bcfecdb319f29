// The CSV import dialog driven offscreen as a user meets it, on a copy of the built address
// database with the shipped texts: choosing a file, assigning, saving and loading settings,
// the run with its progress window, questions and messages, the restart hint, and pictures of
// the dialog in German and English.
#include "tools/csvimport/import_csv.h"

#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/forms/tests/message_box_picture.h"
#include "tests/support/bytes_read.h"
#include "tests/support/named_pipe.h"
#include "tests/support/screenshot_folder.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wcontrol.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wmessagebox.h"
#include "platform/forms/wtextbox.h"
#include "platform/win/format_message.h"
#include "platform/win/registry.h"
#include "tools/csvimport/core/tests/import_fixture.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The memory the process holds now (resident pages).
std::int64_t ResidentBytes()
{
    // The first two numbers of statm are the total and the resident size in pages, hence the
    // multiplication by the page size. If the file cannot be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// A file of the size whose only data is its first line; the rest is a hole, which takes no disk.
std::string SparseFile(const std::string& path, const std::string& firstLine, std::int64_t size)
{
    // The temporary stream is closed at the end of this statement, so the line is on file before
    // truncate extends it.
    std::ofstream(path, std::ios::binary) << firstLine;
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
}

// A progress window that records what the run shows and cancels when told to.
struct ProgressRecord {
    // RunProgress sets an end of 1 before the records are counted and the real number afterwards;
    // the last one stays here.
    std::int32_t rangeEnd = 0;
    std::int32_t lastPosition = 0;
    // Compared with the last position: 6 cancels once six records are reported done.
    int cancelAfter = -1;  // -1: never
    // Counts looks instead of records, for a cancel before any position is reported.
    int cancelAtTest = -1;  // cancels from this look at Cancel on (1 the first); -1: never
    int cancelTests = 0;
    // Stays -1 when the run was never cancelled, so a test must rule that out before it calculates
    // with it.
    std::int64_t readAtCancel = -1;  // the bytes read by the process when it first cancelled
    bool finished = false;
    // Sampled when a position is reported, so a peak between two reports is not seen here;
    // PeakResidentSinceReset covers that.
    std::int64_t mostResident = 0;  // the most memory held at a step of the run
};

// Stands in for the main window's progress window. It writes into a record outside itself because
// RunProgress destroys the window at the end of the run, before the test looks at the results.
class RecordingProgress : public ImportProgress {
public:
    // The record is held by reference and must outlive the window; the fixture's progress_ does.
    explicit RecordingProgress(ProgressRecord& record) : record_(record) {}
    void SetCaptionText(const std::string&) override {}
    void SetInfoText(const std::string&) override {}
    void SetActionText(const std::string&) override {}
    void SetRange(std::int32_t, std::int32_t end) override { record_.rangeEnd = end; }
    void SetPosition(std::int32_t position) override
    {
        record_.lastPosition = position;
        record_.mostResident = std::max(record_.mostResident, ResidentBytes());
    }
    // Asking changes the state: each call counts as one look, and the answer depends on that count
    // as well as on the position.
    bool IsCancelled() override
    {
        ++record_.cancelTests;
        // Both conditions stay true once reached, so a cancelled run is told so at every later
        // look. With cancelAtTest = 2 the first look gives false, the second and all after it
        // true.
        const bool cancel = (record_.cancelAfter >= 0 && record_.lastPosition >= record_.cancelAfter) ||
                            (record_.cancelAtTest >= 0 && record_.cancelTests >= record_.cancelAtTest);
        // Only the first cancelling look records the bytes read; later looks would hide how soon
        // the run was stopped.
        if (cancel && record_.readAtCancel < 0)
            record_.readAtCancel = testsupport::BytesRead();
        return cancel;
    }
    void Finish() override { record_.finished = true; }

private:
    ProgressRecord& record_;
};

// Each test builds the dialog through RunDialog, drives it from a script and then compares the
// recorded boxes, the database and the files. The texts and the progress record belong to the
// fixture, so a test that loops over cases shares them between its rounds; TestDriver::Reset does
// not touch them.
class ImportDialogTest : public importtest::DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class comes first because the steps below already use its folder dir_.
        DatabaseTest::SetUp();
        EnsureGuiApplication();
        // Tests compare the whole list of message boxes, so none may be left over from an earlier
        // test.
        TestDriver::Reset();
        ::setenv("LC_ALL", "C", 1);  // the locale's list separator is ","
        // The registry of the test lives in its own folder, which keeps the paths the dialog
        // remembers out of the user's settings.
        std::filesystem::create_directories(dir_ / "registry");
        ::setenv("RUR_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
        // Done after the variable is set, so that stores opened from here on use the folder of
        // this test.
        win::regCloseStores();
        // English is the default; the language tests load their own texts over it.
        LoadTexts(apptext::DBMessage::kEnglish);
    }

    void TearDown() override
    {
        // The lookup holds a pointer to this fixture and would dangle once the test object is
        // gone.
        SetUiTextLookup({});
        TestDriver::Reset();
        // The stores lie in dir_, which belongs to the base class, so they are closed before its
        // own TearDown.
        win::regCloseStores();
        DatabaseTest::TearDown();
    }

    // May be called again in the same test to change the language. A failed ASSERT leaves only
    // this function, not the calling test, and the lookup is then not set anew.
    void LoadTexts(int language)
    {
        // The language tests arrive here with the connection from SetUp still open, so it is
        // closed before the file is set again.
        messageDb_.Disconnect();
        // The macro is joined to the literal with no slash in between, so it has to be a string
        // literal that ends in one.
        messageDb_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        ASSERT_TRUE(messageDb_.Connect());
        texts_.SetTransaction(&messageDb_);
        texts_.UpdateMessages(language);
        ASSERT_TRUE(texts_.IsLoaded());
        // The lookup reads texts_ at the time of each call, so the dialog and Ui() give the same
        // wording for a tag.
        SetUiTextLookup([this](const std::string& tag) { return texts_.GetMessage(tag); });
    }

    // Expected messages are built from the same texts the dialog shows, so most checks hold in
    // either language. They prove which text was chosen, not how it reads; tests of the wording
    // compare with literals.
    std::string Ui(const std::string& tag) { return texts_.GetMessage(tag); }

    // Runs the dialog with the script; the hooks record the progress window.
    void RunDialog(const std::function<void(ImportCSV&)>& script, ImportDialogHooks hooks = {})
    {
        // A caller that brings its own hooks for the restart hint still gets the recording window
        // unless it supplies one.
        if (!hooks.startProgress)
            hooks.startProgress = [this] { return std::make_unique<RecordingProgress>(progress_); };
        // The script is queued before Create because Create is modal and returns only when the
        // dialog closes. The captured references stay valid, since the script runs while this
        // function is still waiting.
        TestDriver::QueueDialogScript([&](WDialog* dialog) {
            // The cast is not checked: the dialog handed to the script has to be the ImportCSV
            // built below.
            script(*static_cast<ImportCSV*>(dialog));
            // Ends the modal loop after the script, also when a failed ASSERT left the script
            // early. A script that has closed the dialog itself reaches this line too.
            dialog->EndDialog(0);
        });
        ImportCSV dialog(*services_, std::move(hooks));
        dialog.Create(nullptr);
    }

    static void ChooseFile(ImportCSV& dialog, const std::string& path)
    {
        // The answer has to be waiting before the click, because the click opens the file dialog
        // and handles its result before it returns.
        TestDriver::QueueFileDialogAnswer({{path}, 1});
        TestDriver::Click(dialog.btn_import_selectfile);
    }

    // Assigns the column to the target field by its caption, with the mode where it has a list.
    void Assign(ImportCSV& dialog, const std::string& column, const std::string& captionTag, int mode = -1)
    {
        // The lists are sorted, so entries are found by their text and not by the place of the
        // column in the file.
        TestDriver::PickComboEntry(dialog.cb_import_csvfields, dialog.cb_import_csvfields->FindText(column));
        TestDriver::PickComboEntry(dialog.cb_import_qorfields, dialog.cb_import_qorfields->FindText(Ui(captionTag)));
        // The mode comes after the target field, since choosing a list field is what makes the
        // mode list appear. With -1 it is left alone, as plain fields have none.
        if (mode >= 0)
            TestDriver::PickComboEntry(dialog.cb_import_detailmode, mode);
        TestDriver::Click(dialog.btn_import_add);
    }

    // These are the five fields of the minimum check in btn_import_execute_Click, so a run after
    // this call is not held up by the import_minwarning question. The file must have columns with
    // these five names.
    void AssignStandard(ImportCSV& dialog)
    {
        Assign(dialog, "Firma", "import_address.companyname");
        Assign(dialog, "Strasse", "import_address.street");
        Assign(dialog, "Ort", "import_address.city");
        Assign(dialog, "Name", "import_person.surname");
        Assign(dialog, "Vorname", "import_person.firstname");
    }

    std::vector<std::string> Messages() const
    {
        // Questions count as boxes too, so a test lists them among the messages in the order they
        // appeared.
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // The icons the boxes showed, in the same order.
    std::vector<unsigned> Icons() const
    {
        std::vector<unsigned> icons;
        for (const auto& box : TestDriver::GetMessageBoxes())
            icons.push_back(MessageBoxIcon(box.flags));
        return icons;
    }

    std::string Registry(const std::string& name)
    {
        // A missing value reads as an empty string, so a test cannot tell the two apart through
        // this helper.
        return win::RegistryKey(services_->GetRegistryRoot(), services_->GetSettingsKey()).text(name).value_or("");
    }

    static std::vector<std::string> Lines(WListBox* list)
    {
        // The lines come in the order shown, which for the column list is alphabetical.
        std::vector<std::string> lines;
        for (int i = 0; i < list->GetCount(); ++i)
            lines.push_back(list->GetItemText(i));
        return lines;
    }

    // Six columns parted by semicolons, while the locale set in SetUp has the comma, so each file
    // with this header also exercises the choice of the separator. The line break is included and
    // records can be appended directly.
    const std::string kHeader = "Firma;Strasse;Ort;Name;Vorname;Gruppe\r\n";
    // Declared before texts_, which keeps a pointer to it, so it is destroyed after texts_.
    WTransaction messageDb_;
    apptext::DBMessage texts_;
    ProgressRecord progress_;
};

// The whole path once through: choose, assign, save, remove, load and run. What the dialog shows
// is copied out during the script and compared afterwards, because the controls belong to a dialog
// that is gone by then.
TEST_F(ImportDialogTest, ChosenFileIsAssignedSavedLoadedAndImported)
{
    const std::string csv = WriteFile("people.csv", kHeader + "Alpha;Weg 1;Bonn;Abel;Anna;Nord\r\n"
                                                               "Beta;Weg 2;Koeln;Berg;Bert;Nord\r\n");
    const std::string settings = (dir_ / "mapping.ini").string();
    std::vector<std::string> columnsShown, linesAfterAssign, linesAfterLoad;
    std::string separator, fileShown, settingsShown;
    bool modeShownForList = false, modeHiddenForPlain = false;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        columnsShown = Lines(dialog.lb_import_csvfields);
        separator = dialog.ListSeparator();
        fileShown = dialog.tb_import_csvfilename->GetText();
        AssignStandard(dialog);
        // Gruppe is assigned step by step instead of through Assign, so that the mode list can be
        // looked at between choosing the target and pressing the button.
        TestDriver::PickComboEntry(dialog.cb_import_csvfields, dialog.cb_import_csvfields->FindText("Gruppe"));
        TestDriver::PickComboEntry(dialog.cb_import_qorfields,
                                   dialog.cb_import_qorfields->FindText(Ui("import_address.interestgroupid1")));
        modeShownForList = dialog.cb_import_detailmode->IsVisible() && dialog.lbl_import_detailmode->IsVisible();
        TestDriver::PickComboEntry(dialog.cb_import_detailmode, csvimport::kDetailInsert);
        TestDriver::Click(dialog.btn_import_add);
        // After the assignment no list field is chosen any more, so the mode list has to be hidden
        // again.
        modeHiddenForPlain = !dialog.cb_import_detailmode->IsVisible();
        linesAfterAssign = Lines(dialog.lb_import_assigned);

        TestDriver::QueueFileDialogAnswer({{settings}, 1});
        TestDriver::Click(dialog.btn_import_save);
        settingsShown = dialog.tb_import_settings->GetText();
        // Remove the first assignment, then load the file: it comes back.
        dialog.lb_import_assigned->SetSelected(0);
        TestDriver::Click(dialog.btn_import_delete);
        // Six assignments less the removed one. Without this check a removal that did nothing
        // would make the reload below look right.
        EXPECT_EQ(dialog.lb_import_assigned->GetCount(), 5);
        TestDriver::QueueFileDialogAnswer({{settings}, 1});
        TestDriver::Click(dialog.btn_import_load);
        linesAfterLoad = Lines(dialog.lb_import_assigned);

        // No question is due: the five minimum fields are assigned and this dialog has not
        // imported the file before.
        TestDriver::Click(dialog.btn_import_execute);
    });
    // Alphabetical, not the order of the header, in which Strasse and Ort follow Firma.
    EXPECT_EQ(columnsShown, (std::vector<std::string>{"Firma", "Gruppe", "Name", "Ort", "Strasse", "Vorname"}));
    EXPECT_EQ(separator, ";") << "the header gives one field by \",\" and six by \";\"";
    EXPECT_EQ(fileShown, csv);
    EXPECT_TRUE(modeShownForList);
    EXPECT_TRUE(modeHiddenForPlain);
    ASSERT_EQ(linesAfterAssign.size(), 6u);
    // The name is padded to 18 characters, 5 for Firma and 13 blanks, and the arrow with its blank
    // makes 22.
    EXPECT_EQ(linesAfterAssign[0].substr(0, 22), "Firma             --> ");
    EXPECT_NE(linesAfterAssign[5].find("- " + Ui("import_detailmode0")), std::string::npos);
    // Comparing whole lines covers the target field and the mode of each assignment, not just the
    // number of lines.
    EXPECT_EQ(linesAfterLoad, linesAfterAssign);
    EXPECT_EQ(settingsShown, settings);
    EXPECT_EQ(Registry("ImportFilePath"), csv);
    EXPECT_EQ(Registry("ImportConfigPath"), settings);
    // A single box in all: neither saving nor loading the settings reports success.
    EXPECT_EQ(Messages(), std::vector<std::string>{win::formatMessage(Ui("import_resultsucc"), {2})});
    EXPECT_EQ(Icons(), std::vector<unsigned>{MB_ICONINFORMATION});  // a success is no error
    EXPECT_EQ(Count("select count(*) from address where companyname in ('Alpha', 'Beta')"), 2);
    // The join goes through the group's id, so it holds only if Nord was added to the list and
    // both addresses were linked to it.
    EXPECT_EQ(Count("select count(*) from person p join address a on a.addressid = p.addressid "
                    "join interestgroup g on g.interestgroupid = a.interestgroupid1 "
                    "where g.interestname = 'Nord' and p.surname in ('Abel', 'Berg')"),
              2);
    // The end of the range is the number of records without the header line.
    EXPECT_EQ(progress_.rangeEnd, 2);
    EXPECT_EQ(progress_.lastPosition, 2);
    EXPECT_TRUE(progress_.finished);
}

// Each click meets the next check of the dialog, and each refusal shows exactly one box. The steps
// build on each other: a file is needed before the assignment check can be reached, a column
// before the target, a target before the mode.
TEST_F(ImportDialogTest, WrongStepsAreRefusedWithTheirMessage)
{
    const std::string csv = WriteFile("people.csv", kHeader + "Alpha;Weg 1;Bonn;Abel;Anna;Nord\r\n");
    const std::string notSettings = WriteFile("other.ini", "[General]\r\nsomething=1\r\n");
    RunDialog([&](ImportCSV& dialog) {
        TestDriver::Click(dialog.btn_import_execute);                      // no file
        ChooseFile(dialog, csv);
        TestDriver::Click(dialog.btn_import_execute);                      // nothing assigned
        TestDriver::Click(dialog.btn_import_add);                          // no column chosen
        // Any column will do here; index 0 is the first in alphabetical order.
        TestDriver::PickComboEntry(dialog.cb_import_csvfields, 0);
        TestDriver::Click(dialog.btn_import_add);                          // no target chosen
        TestDriver::PickComboEntry(dialog.cb_import_qorfields,
                                   dialog.cb_import_qorfields->FindText(Ui("import_address.interestgroupid1")));
        TestDriver::Click(dialog.btn_import_add);                          // list field without a mode
        TestDriver::QueueFileDialogAnswer({{notSettings}, 1});
        TestDriver::Click(dialog.btn_import_load);                         // not a settings file
        // A refused file must leave no trace, neither in the text box nor in the path the dialog
        // holds.
        EXPECT_EQ(dialog.tb_import_settings->GetText(), "");
        EXPECT_EQ(dialog.SettingsPath(), "");
        // Too few fields assigned: the question, answered No, writes nothing.
        Assign(dialog, "Name", "import_person.surname");
        // The boxes before this one need no decision, so this is the first answer queued. It has
        // to be in place before the click that asks.
        TestDriver::QueueMessageBoxAnswer(IDNO);
        TestDriver::Click(dialog.btn_import_execute);
        // Answering No drops the run but keeps the assignment made so far.
        EXPECT_EQ(dialog.lb_import_assigned->GetCount(), 1);
    });
    // The order of the clicks is the order of the texts, so a check that moved ahead of another
    // would be noticed.
    EXPECT_EQ(Messages(), (std::vector<std::string>{Ui("import_nofile"), Ui("import_noassign"), Ui("import_selcsv"),
                                                    Ui("import_selqor"), Ui("import_selmode"),
                                                    Ui("import_notaconfig") + "\r\n" + notSettings,
                                                    Ui("import_minwarning")}));
    EXPECT_EQ(Count("select count(*) from person where surname = 'Abel'"), 0);
}

// Four files that cannot be used are chosen after a good one, which must stay in place with its
// columns. A header with nameless columns is different: it is accepted, with a warning.
TEST_F(ImportDialogTest, UnreadableOrEmptyFileKeepsThePreviousOne)
{
    const std::string csv = WriteFile("people.csv", kHeader);
    const std::string empty = WriteFile("empty.csv", "");
    const std::string headerless = WriteFile("noname.csv", ";Name;;Ort\r\n");
    const std::string missing = (dir_ / "missing.csv").string();
    const std::string folder = (dir_ / "ordner.csv").string();
    std::filesystem::create_directory(folder);
    const testsupport::NamedPipe pipe((dir_ / "pipe.csv").string());
    std::vector<std::string> columnsAfter;
    std::string fileAfter;
    // The watch starts before the dialog, so an attempt to open the pipe is noticed.
    testsupport::NamedPipe::Watch watch(pipe);
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        ChooseFile(dialog, missing);
        ChooseFile(dialog, folder);
        ChooseFile(dialog, pipe.path());
        ChooseFile(dialog, empty);
        // Read before the file with nameless columns is chosen, since that one does replace the
        // previous file.
        columnsAfter = Lines(dialog.lb_import_csvfields);
        fileAfter = dialog.tb_import_csvfilename->GetText();
        ChooseFile(dialog, headerless);
        // The two columns without a name still count, so the columns keep their places in the
        // record: Name is the second and Ort the fourth.
        EXPECT_EQ(dialog.Mapping().Columns().size(), 4u);
    });
    EXPECT_EQ(columnsAfter.size(), 6u);
    EXPECT_EQ(fileAfter, csv);
    EXPECT_FALSE(watch.stop()) << "the named pipe was waited on";
    // A file that cannot be opened is named, with why.
    const auto openError = [this](const std::string& path, const char* cause) {
        // The box has the general text, the path, an empty line and the cause; the cause is the
        // part that differs.
        return Ui("import_csvopenerror") + "\r\n" + path + "\r\n\r\n" + Ui(cause);
    };
    // The good file adds no box of its own. The last entry counts the nameless columns of
    // ";Name;;Ort", the first and the third.
    EXPECT_EQ(Messages(), (std::vector<std::string>{openError(missing, "file_missing"), openError(folder, "file_folder"),
                                                    openError(pipe.path(), "file_notafile"), Ui("import_csvemptyerror"),
                                                    win::formatMessage(Ui("import_noname"), {2})}));
    EXPECT_EQ(Icons(), (std::vector<unsigned>{MB_ICONERROR, MB_ICONERROR, MB_ICONERROR, MB_ICONERROR, MB_ICONWARNING}));
}

// A file of a gigabyte opens by its first line alone; a large file is imported record by
// record, with memory that does not grow with it.
TEST_F(ImportDialogTest, LargeFileIsReadByItsFirstLineAndImportedRecordByRecord)
{
    // The hole reads as zero bytes with no further line break, so code that looked past the header
    // would run through the whole gigabyte. The shift is done in 64 bits, which the size of 3 GiB
    // in a later test needs.
    const std::string huge = SparseFile((dir_ / "export.csv").string(), kHeader, std::int64_t{1} << 30);
    // The last two characters are the line break; they are cut off so that a seventh column can be
    // added.
    std::string large = kHeader.substr(0, kHeader.size() - 2) + ";Notiz\r\n";
    const std::string note(32 * 1024, 'n');
    // The empty field before the note is Gruppe. 2,000 notes of 32,768 bytes make about 65.5
    // million bytes, far more than the memory the run may take.
    for (int i = 0; i < 2000; ++i)
        large += "Firma " + std::to_string(i) + ";Weg;Bonn;Name " + std::to_string(i) + ";Vor;;" + note + "\r\n";
    const std::string csv = WriteFile("large.csv", large);
    std::int64_t readForHeader = -1, residentBefore = 0;
    std::vector<std::string> columns;
    RunDialog([&](ImportCSV& dialog) {
        // The counter covers the whole process, so only the difference across the one call says
        // anything about the header.
        const std::int64_t before = testsupport::BytesRead();
        ChooseFile(dialog, huge);
        readForHeader = testsupport::BytesRead() - before;
        columns = Lines(dialog.lb_import_csvfields);
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        // Taken after the assignments, so the memory of the dialog and its lists is not charged to
        // the run.
        residentBefore = ResidentBytes();
        TestDriver::Click(dialog.btn_import_execute);
    });
    EXPECT_EQ(columns.size(), 6u);
    // One MiB leaves room for whatever else is read during the call and is still a thousandth of
    // the file.
    EXPECT_LT(readForHeader, 1024 * 1024) << "the header of a 1 GiB file was read with the rest of it";
    // Notiz is read but not assigned, so no value is stored cut and the box has the success text
    // alone.
    EXPECT_EQ(Messages(), std::vector<std::string>{win::formatMessage(Ui("import_resultsucc"), {2000})});
    EXPECT_EQ(Count("select count(*) from address where companyname like 'Firma %'"), 2000);
    EXPECT_EQ(progress_.rangeEnd, 2000);
    // The file has 64 MiB; the run holds a record at a time.
    EXPECT_LT(progress_.mostResident - residentBefore, 24 * 1024 * 1024)
        << "the run held " << (progress_.mostResident - residentBefore) / (1024 * 1024) << " MiB more";
}

// The most memory the process held since the last call (resident pages at their peak).
std::int64_t PeakResidentSinceReset()
{
    // The kernel keeps this peak itself, so memory held briefly between two progress reports is
    // caught as well. The result is -1 if the line is not found.
    std::ifstream status("/proc/self/status");
    std::string line;
    std::int64_t peak = -1;
    // The line reads like "VmHWM:   1234 kB". The number is taken from behind the six characters
    // of the label, stoll stops at the unit, and 1024 turns it into bytes.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stoll(line.substr(6)) * 1024;
    // Writing 5 sets the peak back to the present size. It comes after the reading, so each call
    // covers the time since the call before it.
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

// A record over the limit of 1 MiB is refused whole and once, up to its end by the quoting
// rules: a long quoted note whose lines look like records, and a long line without quotes.
// Each goes whole to "error.csv", streamed (memory does not grow by its size), its comment says
// it is too long, and the records after it are imported as they stand.
TEST_F(ImportDialogTest, RecordOverTheLimitIsRefusedWholeAndOnce)
{
    std::string lines;
    // Fills 1.5 MiB, half as much again as the limit. Each line has five separators like a record
    // of this header, so a reader that lost track of the open quote would take the lines for
    // records.
    while (lines.size() < 3 * 1024 * 1024 / 2)
        lines += "Notiz Teil;Feld2;Feld3;Feld4;Feld5;\r\n";
    struct Case {
        const char* name;
        std::string record;
    } cases[] = {
        {"quoted note with line breaks", "Mitte;Weg 2;Bonn;Mey;Max;\"Notiz\r\n" + lines + "Ende\""},
        {"40 MiB without a quote", "Lang;Weg 3;Bonn;" + std::string(40 * 1024 * 1024, 'x') + ";Max;"},
    };
    // Both cases write the same path, yet no question about importing again appears, because the
    // dialog that remembers the file is a new one each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver::Reset();
        const std::string content = kHeader + "Vorn;Weg 1;Bonn;Abel;Anna;\r\n" + c.record + "\r\nHinten;Weg 4;Bonn;Berg;Bert;\r\n";
        const std::string csv = WriteFile("long.csv", content);
        std::int64_t residentBefore = 0;
        RunDialog([&](ImportCSV& dialog) {
            ChooseFile(dialog, csv);
            AssignStandard(dialog);
            residentBefore = ResidentBytes();
            // Called for the reset alone; the value is dropped. Placed just before the click, so
            // that building the test data does not count.
            PeakResidentSinceReset();
            TestDriver::Click(dialog.btn_import_execute);
        });
        const std::int64_t peak = PeakResidentSinceReset();
        const std::string errorPath = (dir_ / "error.csv").string();
        // Three records, one of them rejected: the long one counts once however many line breaks
        // it holds.
        EXPECT_EQ(Messages(), std::vector<std::string>{win::formatMessage(Ui("import_resultwarn"), {3, 1, errorPath})});
        EXPECT_EQ(Count("select count(*) from address where companyname in ('Vorn', 'Hinten')"), 2);
        // A piece of the long record stored as an address of its own would show up here.
        EXPECT_EQ(Count("select count(*) from address where companyname not in ('Vorn', 'Hinten')"), 0);
        EXPECT_EQ(Count("select count(*) from person where surname in ('Abel', 'Berg')"), 2);
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two texts
        // of up to 40 MiB.
        EXPECT_TRUE(ReadFile(errorPath) == kHeader + c.record + "\r\n") << "error.csv does not hold the record whole";
        EXPECT_EQ(ReadFile((dir_ / "comment.txt").string()),
                  Ui("import_comheader") + " " + csv + "\r\n" + win::formatMessage(Ui("import_toolong"), {3, 1}) + "\r\n");
        // The case of 40 MiB gives this bound its force: held whole, that record alone would
        // exceed it.
        EXPECT_LT(peak - residentBefore, 24 * 1024 * 1024)
            << "the run held " << (peak - residentBefore) / (1024 * 1024) << " MiB more";
        // Persons go first, since they are found through the addresses. Without the clean-up the
        // counts of the next case would include these records.
        Execute("delete from person where addressid in (select addressid from address where companyname in ('Vorn', 'Hinten'))");
        Execute("delete from address where companyname in ('Vorn', 'Hinten')");
    }
}

// Cancel is answered while the run passes over a long record: the count of the records stops
// a few megabytes into a line of 64 MiB, and nothing is imported.
TEST_F(ImportDialogTest, CancelIsAnsweredWithinALongRecord)
{
    std::string content = kHeader;
    // The second record shows that a cancelled count imports nothing at all, not just that the
    // long record was left out.
    content += "Lang;Weg 3;Bonn;" + std::string(64 * 1024 * 1024, 'x') + ";Max;\r\nHinten;Weg 4;Bonn;Berg;Bert;\r\n";
    const std::string csv = WriteFile("long.csv", content);
    progress_.cancelAtTest = 2;  // the first look comes after the header
    std::int64_t readBefore = 0;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        readBefore = testsupport::BytesRead();
        TestDriver::Click(dialog.btn_import_execute);
    });
    // Has to stop the test: a value of -1 would make the difference below negative and let that
    // check pass although nothing was cancelled.
    ASSERT_GE(progress_.readAtCancel, 0);
    // A quarter of the long line at most may be read before the cancel takes effect.
    EXPECT_LT(progress_.readAtCancel - readBefore, 16 * 1024 * 1024) << "Cancel was not looked at within the record";
    // Only the first box is compared, because a cancelled run goes on to show its result box.
    EXPECT_EQ(Messages().front(), Ui("import_abort"));
    EXPECT_EQ(Count("select count(*) from address where companyname in ('Lang', 'Hinten')"), 0);
    EXPECT_TRUE(progress_.finished);
}

// A header that ends in the separator names no column for it, and its records import.
TEST_F(ImportDialogTest, TrailingSeparatorNamesNoColumn)
{
    // The header and the record both end in a separator, so each splits into seven fields with the
    // last one empty.
    const std::string csv = WriteFile("people.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;\r\n"
                                                    "Alpha;Weg 1;Bonn;Abel;Anna;Nord;\r\n");
    std::vector<std::string> columns;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        columns = Lines(dialog.lb_import_csvfields);
        AssignStandard(dialog);
        TestDriver::Click(dialog.btn_import_execute);
    });
    // Six names and no seventh, empty line. The single message below also shows that no warning
    // about nameless columns came up.
    EXPECT_EQ(columns, (std::vector<std::string>{"Firma", "Gruppe", "Name", "Ort", "Strasse", "Vorname"}));
    // A count of one takes the text in the singular, which has a tag of its own.
    EXPECT_EQ(Messages(), std::vector<std::string>{Ui("import_resultsucc_one")});
    EXPECT_EQ(Count("select count(*) from person where surname = 'Abel'"), 1);
}

// A settings name typed without extension is saved as ".ini".
TEST_F(ImportDialogTest, SettingsSavedUnderATypedNameGetTheirExtension)
{
    const std::string csv = WriteFile("people.csv", kHeader);
    std::string shown;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        // The path has no extension; the dialog has to add it before it writes, shows and
        // remembers the file.
        TestDriver::QueueFileDialogAnswer({{(dir_ / "zuordnung").string()}, 1});
        TestDriver::Click(dialog.btn_import_save);
        shown = dialog.tb_import_settings->GetText();
    });
    const std::string saved = (dir_ / "zuordnung.ini").string();
    EXPECT_EQ(shown, saved);
    EXPECT_EQ(Registry("ImportConfigPath"), saved);
    EXPECT_TRUE(std::filesystem::is_regular_file(saved));
    // The name as typed must not exist, or the settings would have been written twice or under the
    // wrong name.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "zuordnung"));
}

// A settings file that cannot be taken is named in the box, with why; a large one is not read.
TEST_F(ImportDialogTest, SettingsFileRefusedWithItsNameAndCause)
{
    const std::string csv = WriteFile("people.csv", kHeader);
    // Starts like a settings file, so that the size and not the content is the ground for refusing
    // it.
    const std::string huge = SparseFile((dir_ / "gross.ini").string(), "[General]\r\n", std::int64_t{3} << 30);
    const std::string empty = WriteFile("leer.ini", "");
    const std::string folder = (dir_ / "ordner.ini").string();
    std::filesystem::create_directory(folder);
    const testsupport::NamedPipe pipe((dir_ / "pipe.ini").string());
    const std::string missing = (dir_ / "fehlt.ini").string();
    // The content carries the marks of a settings file, so the refusal can only come from the
    // missing right to read it.
    const std::string locked = WriteFile("gesperrt.ini", "[General]\r\nrur.rorov.import=1\r\nnFields=1\r\n");
    ::chmod(locked.c_str(), 0);
    // Under the superuser the file would open in spite of its mode, so the case is left out there
    // and the test still passes.
    const bool canLock = ::access(locked.c_str(), R_OK) != 0;  // the superuser reads any file
    const std::string other = WriteFile("fremd.ini", "[General]\r\nsomething=1\r\n");
    const auto refused = [this](const std::string& path, const std::string& cause) {
        return Ui("import_settingsreaderror") + "\r\n" + path + "\r\n\r\n" + cause;
    };
    // This list and files run in parallel: a case added to one needs its counterpart at the same
    // place in the other.
    std::vector<std::string> expected = {
        refused(huge, win::formatMessage(Ui("file_toolarge"), {1})),
        refused(empty, Ui("import_settingsempty")),
        refused(folder, Ui("file_folder")),
        refused(pipe.path(), Ui("file_notafile")),
        refused(missing, Ui("file_missing")),
    };
    std::vector<std::string> files = {huge, empty, folder, pipe.path(), missing};
    if (canLock) {
        files.push_back(locked);
        expected.push_back(refused(locked, Ui("file_noaccess")));
    }
    files.push_back(other);
    // A file that can be read but holds no import settings has another text and no cause behind
    // the path, so it is not built with refused().
    expected.push_back(Ui("import_notaconfig") + "\r\n" + other);
    std::int64_t read = -1;
    std::vector<std::string> shownAfter;
    testsupport::NamedPipe::Watch watch(pipe);
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        const std::int64_t before = testsupport::BytesRead();
        for (const std::string& file : files) {
            TestDriver::QueueFileDialogAnswer({{file}, 1});
            TestDriver::Click(dialog.btn_import_load);
            // Noted after each file, so that one which was shown for a moment and replaced by the
            // next is noticed too.
            shownAfter.push_back(dialog.tb_import_settings->GetText());
        }
        read = testsupport::BytesRead() - before;
    });
    EXPECT_FALSE(watch.stop()) << "the named pipe was waited on";
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(shownAfter, std::vector<std::string>(files.size(), ""));
    // The sum over all the refused files, measured from after the CSV file was chosen.
    EXPECT_LT(read, 1024 * 1024) << "the settings file of 3 GiB was read";
}

TEST_F(ImportDialogTest, RejectedRecordsAndCancelAreReported)
{
    std::string content = kHeader;
    // The record at index 3 has two fields where the header has six, which is why it is rejected.
    for (int i = 0; i < 10; ++i)
        content += i == 3 ? std::string("broken;line\r\n")
                          : "Firma " + std::to_string(i) + ";Weg;Bonn;Name " + std::to_string(i) + ";Vor;\r\n";
    const std::string csv = WriteFile("people.csv", content);
    // The run stops after Firma 0, 1 and 2, the broken line, Firma 4 and 5: six records handled,
    // one rejected, five stored.
    progress_.cancelAfter = 6;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        TestDriver::Click(dialog.btn_import_execute);
    });
    const std::string errorPath = (dir_ / "error.csv").string();
    // Two boxes: the notice of the cancel, then the result of what was done until then. Its 6 is
    // the number of records handled, not the ten in the file.
    EXPECT_EQ(Messages(), (std::vector<std::string>{Ui("import_abort"),
                                                    win::formatMessage(Ui("import_resultwarn"), {6, 1, errorPath})}));
    EXPECT_EQ(Icons(), (std::vector<unsigned>{MB_ICONINFORMATION, MB_ICONWARNING}));
    // The rejected line stands unchanged below the header, so the file can be corrected and
    // imported by itself.
    EXPECT_EQ(ReadFile(errorPath), kHeader + "broken;line\r\n");
    EXPECT_EQ(Count("select count(*) from address where companyname like 'Firma %'"), 5);
    // Still ten, since the records are counted before the first one is imported.
    EXPECT_EQ(progress_.rangeEnd, 10);
}

TEST_F(ImportDialogTest, NewListValueAskedForAndRestartHintOnClose)
{
    const std::string csv = WriteFile("people.csv", kHeader + "Alpha;Weg 1;Bonn;Abel;Anna;Brandneu\r\n");
    struct Case {
        // True closes the window itself, false presses the Close button; the hint has to come
        // either way.
        bool closeBox;
        bool programClosing;
        bool hint;
    };
    // The hint is due after both ways of closing, and left out in the third case because the
    // program is closing.
    for (const Case c : {Case{true, false, true}, Case{false, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.closeBox) + std::to_string(c.programClosing));
        TestDriver::Reset();
        // The group stays in the database from the round before; unless it is removed, the value
        // is known and the question does not appear.
        Execute("delete from interestgroup where interestname = 'Brandneu'");
        ImportDialogHooks hooks;
        hooks.isClosing = [&] { return c.programClosing; };
        hooks.isRestartRequested = [] { return false; };
        bool changed = false;
        RunDialog(
            [&](ImportCSV& dialog) {
                ChooseFile(dialog, csv);
                AssignStandard(dialog);
                Assign(dialog, "Gruppe", "import_address.interestgroupid1", csvimport::kDetailAsk);
                TestDriver::QueueMessageBoxAnswer(IDYES);
                TestDriver::Click(dialog.btn_import_execute);
                // Read inside the script, while the dialog still exists.
                changed = dialog.LookupChanged();
                if (c.closeBox)
                    dialog.Close();
                else
                    TestDriver::Click(dialog.btn_import_cancel);
            },
            std::move(hooks));
        EXPECT_TRUE(changed);
        EXPECT_EQ(Count("select count(*) from interestgroup where interestname = 'Brandneu'"), 1);
        const std::vector<std::string> messages = Messages();
        // Stops the test before the first and the last box are looked at; with fewer than two the
        // comparison would mean nothing.
        ASSERT_GE(messages.size(), 2u);
        EXPECT_EQ(messages[0], win::formatMessage(Ui("import_askdetail"), {"Gruppe", "Brandneu"}));
        // Works in both directions: the last box must be the hint when one is due and must be
        // something else, such as the result, when not.
        EXPECT_EQ(messages.back() == Ui("import_restart"), c.hint);
    }
}

// A second run of the file the dialog imported asks first: No imports nothing, Yes runs it again.
TEST_F(ImportDialogTest, TheSameFileAgainIsImportedOnlyAfterAYes)
{
    const std::string csv = WriteFile("people.csv", kHeader + "Alpha;Weg 1;Bonn;Abel;Anna;Nord\r\n");
    std::vector<unsigned> flags;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        TestDriver::Click(dialog.btn_import_execute);
        // With the person gone, a second import would create it again. That makes it visible
        // whether the answer No really kept the run from starting.
        Execute("delete from person where surname = 'Abel'");
        TestDriver::QueueMessageBoxAnswer(IDNO);
        TestDriver::Click(dialog.btn_import_execute);
        EXPECT_EQ(Count("select count(*) from person where surname = 'Abel'"), 0);
        TestDriver::QueueMessageBoxAnswer(IDYES);
        TestDriver::Click(dialog.btn_import_execute);
    });
    const std::string again = win::formatMessage(Ui("import_again"), {csv});
    const std::string done = Ui("import_resultsucc_one");
    // The first run asks nothing. The refused second one adds only its question, and the third
    // adds the question and the result.
    EXPECT_EQ(Messages(), (std::vector<std::string>{done, again, again, done}));
    // No is the box's default button, which Enter presses.
    ASSERT_EQ(TestDriver::GetMessageBoxes().size(), 4u);
    // Box 1 is the first question, right after the result of the first run.
    EXPECT_EQ(MessageBoxDefaultButton(TestDriver::GetMessageBoxes()[1].flags), IDNO);
    EXPECT_EQ(Count("select count(*) from person where surname = 'Abel'"), 1);
}

// Runs each of its tests once per language, with the language number as the parameter. SetUp has
// loaded English by then, so each test begins by loading the texts of its parameter.
class ImportDialogLanguage : public ImportDialogTest, public ::testing::WithParamInterface<int> {};

// A note and a branch longer than their columns take are stored cut to the limit, the branch as a
// new value of its lookup list, and the user is told: the end box counts both records, comment.txt
// names the line, column and both lengths of each cut value.
TEST_P(ImportDialogLanguage, ValueCutToTheLimitIsNamed)
{
    LoadTexts(GetParam());
    // The first letter takes two bytes in UTF-8, so the text has 150,012 bytes but 150,011
    // characters. A report that counted bytes would fail the check of comment.txt below.
    const std::string note = "\xC3\xA4" + std::string(150010, 'x');     // "ä" and 150,010 more: 150,011 characters
    const std::string branch = "\xC3\x9C" + std::string(34999, 'y');    // "Ü" and 34,999 more: 35,000 characters
    const std::string csv = WriteFile("notes.csv", "Firma;Strasse;Ort;Name;Vorname;Notiz;Branche\r\n"
                                                   "Kurz;Weg 1;Bonn;Abel;Anna;kurze Notiz;\r\n"
                                                   "Lang;Weg 2;Bonn;Berg;Bert;" + note + ";\r\n"
                                                   "Breit;Weg 3;Bonn;Cole;Cora;kurz;" + branch + "\r\n");
    formstest::ShownBox box;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        Assign(dialog, "Notiz", "import_address.info");
        Assign(dialog, "Branche", "import_address.branchid", csvimport::kDetailInsert);
        // The end box shown for real and pictured.
        const std::string language = GetParam() == apptext::DBMessage::kGerman ? "de" : "en";
        box = formstest::pictureOfNextMessageBox("import_cut_values_" + language,
                                                 [&] { TestDriver::Click(dialog.btn_import_execute); });
    });
    const std::int64_t stored = Count("select length(info) from address where companyname = 'Lang'");
    EXPECT_EQ(stored, 32996) << "the limit of the column";
    // The 11 characters of "kurze Notiz", stored uncut.
    EXPECT_EQ(Count("select length(info) from address where companyname = 'Kurz'"), 11);
    // The length is taken through the link from the address to the branch, so a cut branch that
    // was added but not linked would not be found.
    const std::int64_t storedBranch = Count("select length(branche.branchname) from address join branche "
                                            "on branche.branchid = address.branchid where companyname = 'Breit'");
    EXPECT_GT(storedBranch, 30000) << "the company is linked to the branch cut to the limit";
    EXPECT_LT(storedBranch, 35000);
    const std::string commentPath = (dir_ / "comment.txt").string();
    // All three records count as imported, since cutting a value rejects nothing; 2 is the number
    // of records with a cut value.
    EXPECT_EQ(box.text, win::formatMessage(Ui("import_resultsucc"), {3}) + "\r\n" +
                            win::formatMessage(Ui("import_cutvalues"), {2, commentPath}));
    // A literal piece of the wording, as Ui() alone would not show that the text is in the right
    // language.
    EXPECT_NE(box.text.find(GetParam() == apptext::DBMessage::kGerman ? "2 Datens\xC3\xA4tze wurden gek" : "2 records were"),
              std::string::npos);
    EXPECT_TRUE(box.screen.contains(box.frame)) << "the box fits the screen";
    // Each line gives the line in the file, the column, the length in characters before the cut
    // and the stored length read from the database above.
    EXPECT_EQ(ReadFile(commentPath), Ui("import_comheader_cut") + " " + csv + "\r\n" +
                                         win::formatMessage(Ui("import_cutvalue"), {3, "Notiz", 150011, stored}) + "\r\n" +
                                         win::formatMessage(Ui("import_cutvalue"), {4, "Branche", 35000, storedBranch}) +
                                         "\r\n");
    EXPECT_NE(ReadFile(commentPath).find("150011"), std::string::npos);
    EXPECT_NE(ReadFile(commentPath).find("35000"), std::string::npos);
    // The log names both too.
    for (const std::string column : {"Notiz", "Branche"}) {
        // The log line is looked for in English in both languages.
        const std::string line = "the value of column " + column + " was cut";
        EXPECT_TRUE(std::any_of(services_->log.begin(), services_->log.end(),
                                [&line](const std::string& logged) { return logged.find(line) != std::string::npos; }))
            << line;
    }
    // Nothing was rejected, so the file holds the header alone.
    EXPECT_EQ(ReadFile((dir_ / "error.csv").string()), "Firma;Strasse;Ort;Name;Vorname;Notiz;Branche\r\n");
}

// The first line of comment.txt says what the run put into it: rejected records, values stored
// cut, or both; a run with neither heads the file as one of rejected records, listing none.
TEST_P(ImportDialogLanguage, CommentHeadingSaysWhatTheFileHolds)
{
    LoadTexts(GetParam());
    const bool german = GetParam() == apptext::DBMessage::kGerman;
    // The column takes 32,996 characters, as the test above shows, so 40,000 are sure to be cut.
    const std::string longNote(40000, 'x');  // more than the note column takes
    // The headings are written out in both languages instead of taken from Ui(), because the
    // wording is what is tested. "Kaputt;Weg" has two fields of six and is rejected.
    const struct {
        const char* name;
        std::string records;
        const char* germanHeading;
        const char* englishHeading;
    } cases[] = {
        {"neither", "Kurz;Weg 1;Bonn;Abel;Anna;kurz\r\n", "Abgewiesene Datens\xC3\xA4tze aus", "Rejected records of"},
        {"rejected only", "Kurz;Weg 1;Bonn;Abel;Anna;kurz\r\nKaputt;Weg\r\n", "Abgewiesene Datens\xC3\xA4tze aus",
         "Rejected records of"},
        {"cut only", "Lang;Weg 2;Bonn;Berg;Bert;" + longNote + "\r\n", "Gek\xC3\xBCrzte Werte aus", "Cut values of"},
        {"both", "Kaputt;Weg\r\nLang;Weg 2;Bonn;Berg;Bert;" + longNote + "\r\n",
         "Abgewiesene Datens\xC3\xA4tze und gek\xC3\xBCrzte Werte aus", "Rejected records and cut values of"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes of the case before.
        TestDriver::Reset();
        const std::string csv = WriteFile("heading.csv", "Firma;Strasse;Ort;Name;Vorname;Notiz\r\n" + c.records);
        RunDialog([&](ImportCSV& dialog) {
            ChooseFile(dialog, csv);
            AssignStandard(dialog);
            Assign(dialog, "Notiz", "import_address.info");
            TestDriver::Click(dialog.btn_import_execute);
        });
        const std::string comment = ReadFile((dir_ / "comment.txt").string());
        const std::string heading = std::string(german ? c.germanHeading : c.englishHeading) + " " + csv + "\r\n";
        // The first line is compared with its line break. If there is none, npos + 1 wraps to 0,
        // the text is empty and the check fails.
        EXPECT_EQ(comment.substr(0, comment.find('\n') + 1), heading);
        // Kaputt never reaches the database, so only the other two companies have to be removed
        // before the next case.
        Execute("delete from person where addressid in (select addressid from address where companyname in "
                "('Kurz', 'Lang'))");
        Execute("delete from address where companyname in ('Kurz', 'Lang')");
    }
}

// The box about columns without a name speaks of one column in the singular.
TEST_P(ImportDialogLanguage, NamelessColumnsAreCounted)
{
    LoadTexts(GetParam());
    const bool german = GetParam() == apptext::DBMessage::kGerman;
    // One gap and two gaps in the header, for the singular and the plural of the sentence.
    const struct {
        const char* header;
        std::string text;
    } cases[] = {
        {"Name;;Ort\r\n", german ? "1 Spalte der Datei hat keinen Namen" : "1 column of the file has no name"},
        {";Name;;Ort\r\n", german ? "2 Spalten der Datei haben keinen Namen" : "2 columns of the file have no name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        TestDriver::Reset();
        const std::string csv = WriteFile("noname.csv", c.header);
        RunDialog([&](ImportCSV& dialog) { ChooseFile(dialog, csv); });
        // Stops before the access to the first box. Choosing the file is enough to bring the
        // warning; no run is needed.
        ASSERT_EQ(Messages().size(), 1u);
        // Only the beginning is compared, which holds the number and the verb; the rest of the
        // text may change.
        EXPECT_TRUE(Messages()[0].starts_with(c.text)) << Messages()[0];
    }
}

// Fills the dialog as far as possible, then checks that every visible control lies inside the
// window and that the captions fit, and saves a picture of it. Longer texts in one language show
// up here first.
TEST_P(ImportDialogLanguage, MappedFileIsShownWhole)
{
    LoadTexts(GetParam());
    // The last column name is longer than the 18 characters a name is padded to in the assignment
    // list.
    const std::string csv = WriteFile("Adressen.csv", "Firma;Strasse;Ort;Name;Vorname;Gruppe;Telefon;Ein sehr langer Spaltenname\r\n");
    const std::string language = GetParam() == apptext::DBMessage::kGerman ? "de" : "en";
    bool saved = false;
    std::vector<std::string> outside;
    RunDialog([&](ImportCSV& dialog) {
        ChooseFile(dialog, csv);
        AssignStandard(dialog);
        Assign(dialog, "Gruppe", "import_address.interestgroupid1", csvimport::kDetailAsk);
        Assign(dialog, "Ein sehr langer Spaltenname", "import_person.phone1");
        // Chosen but not assigned, so that the mode list and its label are on show and take part
        // in the checks and the picture.
        TestDriver::PickComboEntry(dialog.cb_import_qorfields,
                                   dialog.cb_import_qorfields->FindText(Ui("import_address.branchid")));
        // Lets outstanding layout and paint events finish before places and widths are measured.
        ProcessPendingEvents();
        const WRect client = dialog.GetClientRect();
        for (WControl* control : dialog.GetControls()) {
            const WRect r = control->GetRect();
            // Hidden controls are passed over; an edge exactly on the border still counts as
            // inside.
            if (control->IsVisible() && (r.x < 0 || r.y < 0 || r.x + r.width > client.width || r.y + r.height > client.height))
                outside.push_back(control->GetName());
            // One-line captions fit their control.
            if (auto* label = dynamic_cast<WLabel*>(control); label && control->IsVisible()) {
                const QWidget* widget = label->GetWidget();
                EXPECT_LE(widget->fontMetrics().horizontalAdvance(QString::fromStdString(label->GetText())), widget->width())
                    << control->GetName();
            }
            if (auto* button = dynamic_cast<WCommandButton*>(control)) {
                const QWidget* widget = button->GetWidget();
                // The 8 pixels are kept free for the frame of the button beside its text.
                EXPECT_LE(widget->fontMetrics().horizontalAdvance(QString::fromStdString(button->GetText())) + 8,
                          widget->width())
                    << control->GetName();
            }
        }
        const std::string& folder = testsupport::screenshotFolder();
        // The folder is joined to the name without a slash, so it has to end in one.
        saved = dialog.GetWidget()->grab().save(QString::fromStdString(folder + "import_csv_" + language + ".png"), "PNG");
    });
    // The name behind the check is read only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(outside.empty()) << outside.front();
    EXPECT_TRUE(saved);
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportDialogLanguage,
                         ::testing::Values(apptext::DBMessage::kGerman, apptext::DBMessage::kEnglish),
                         [](const auto& info) {
                             // Gives the cases readable names in place of the running numbers; a
                             // test name may hold only letters, digits and underscores.
                             return info.param == apptext::DBMessage::kGerman ? std::string("German")
                                                                               : std::string("English");
                         });

}  // namespace
