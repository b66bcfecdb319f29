// The main window: record navigation with the record label, the required-field test over the
// print range, the print dialog's cancel, the printer list and its restore, the settings window's
// shifts, opening other templates and data files, and the remembered control values.
#include "form_window_fixture.h"

#include "printforms/core/form_ini.h"
#include "printforms/form_settings_window.h"
#include "printforms/form_view.h"
#include "platform/forms/tests/message_box_picture.h"
#include "tests/support/named_pipe.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QSpinBox>

using namespace formtest;
using formprint::FormMainWindow;
using formprint::FormPrinters;

// Moves through three records with an unsaved edit in the first. The edit must come back with its
// record and must not show up in another one.
TEST_F(FormWindowTest, NavigationStaysInsideTheRecordsAndKeepsEdits)
{
    FormMainWindow& window = open({"three.csv"});
    EXPECT_EQ(window.windowTitle().toStdString(), "rur.form - Standard");
    EXPECT_EQ(window.recordLabel().toStdString(), "1/3");
    auto* name = qobject_cast<QLineEdit*>(window.view().controlWindow(1));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "Anna Adler");
    // The text is changed in the field alone; nothing but the moves below carries it into the
    // record.
    name->setText("Anna Adler-Berg");
    using Move = FormMainWindow::Move;
    // The first Previous and the second Next try to leave the records at either end, and the label
    // must stay at 1/3 and 3/3.
    const struct {
        Move move;
        const char* label;
    } steps[] = {{Move::Previous, "1/3"}, {Move::Next, "2/3"}, {Move::Last, "3/3"},
                 {Move::Next, "3/3"},     {Move::Previous, "2/3"}, {Move::First, "1/3"}};
    for (const auto& step : steps) {
        window.MoveRecord(step.move);
        EXPECT_EQ(window.recordLabel().toStdString(), step.label);
    }
    EXPECT_EQ(name->text().toStdString(), "Anna Adler-Berg");
    // The same field now shows the third record's own name, so the edit belongs to record 1 and
    // not to the field.
    window.MoveRecord(Move::Last);
    EXPECT_EQ(name->text().toStdString(), "Clara Cramer");
}

// Checks the test for required fields by range: what counts is whether the records to be printed
// are whole, not whether the file is.
TEST_F(FormWindowTest, MissingRequiredValuesInThePrintRangeStopThePrint)
{
    // Record 1 is whole, record 2 lacks the addressee, and record 3 lacks addressee, ZIP and city.
    testsupport::writeFile(folders_.data + "gaps.csv",
                           withListSeparator("Company;Addressee;Street;ZIP;City;CountryCode\r\n"
                                             "\"A\";\"Anna Adler\";\"W 1\";\"1\";\"B\";\"D\"\r\n"
                                             "\"B\";\"\";\"W 2\";\"2\";\"M\";\"D\"\r\n"
                                             "\"C\";\"\";\"W 3\";\"\";\"\";\"D\"\r\n"));
    FormMainWindow& window = open({"gaps.csv"});
    // The range counts from 0 and includes both ends, so 0 to 2 means all three records; the
    // messages count from 1.
    EXPECT_FALSE(window.CmdPrint(0, 2));
    // The print stops before the print dialog is asked for.
    EXPECT_EQ(printerQuestions_, 0);
    // One box lists the gaps by field, with the records behind each. The empty ZIP of record 3 is
    // not among them.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Fehler: Das Feld Name ist ein Pflichtfeld! (Datensatz 2, 3)\n\r"
                              "Das Feld Ort ist ein Pflichtfeld! (Datensatz 3)\n\r"}));
    EXPECT_TRUE(logged(" - 3 - TFormMain.MnItmPrintClick - Das Feld Name ist ein Pflichtfeld!"));
    // The shown record is whole: it prints; an edit on the shown record counts before the test.
    EXPECT_TRUE(window.CmdPrint(0, 0));
    window.MoveRecord(FormMainWindow::Move::Next);
    // The edit is not followed by a move, so the print itself has to take it over from the field.
    qobject_cast<QLineEdit*>(window.view().controlWindow(1))->setText("Bernd Bauer");
    // Clears the box of the first print, so that the empty list below speaks for this print alone.
    TestDriver::Reset();
    EXPECT_TRUE(window.CmdPrint(1, 1));
    EXPECT_TRUE(boxTexts().empty());
}

// A list of all record numbers would make the box taller than the screen, so it has to be
// shortened.
TEST_F(FormWindowTest, TheBoxOfManyRecordsWithoutARequiredValueFitsTheScreen)
{
    std::string data = "Company;Addressee;Street;ZIP;City;CountryCode\r\n";
    for (int record = 1; record <= 4000; ++record)
        data += "\"A\";\"\";\"W 1\";\"1\";\"Bonn\";\"D\"\r\n";
    testsupport::writeFile(folders_.data + "many.csv", withListSeparator(data));
    FormMainWindow& window = open({"many.csv"});
    ASSERT_EQ(window.recordLabel().toStdString(), "1/4000");
    // The print runs inside the callback, because its box must be on the screen while the picture
    // is taken.
    const formstest::ShownBox box =
        formstest::pictureOfNextMessageBox("form_required_many_de", [&] { EXPECT_FALSE(window.CmdPrint(0, 3999)); });
    // Ten numbers are named and the rest is counted: 4000 less 10 gives 3990.
    EXPECT_EQ(box.text, "Das Feld Name ist ein Pflichtfeld! (Datensatz 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 und 3990 weitere)\n\r");
    EXPECT_TRUE(box.screen.contains(box.frame)) << box.frame.height() << " px high";
    // The button must be within reach too, or the box could not be closed with the mouse.
    EXPECT_TRUE(box.screen.contains(box.button));
    EXPECT_EQ(printerQuestions_, 0);
}

// The print dialog is reached but refused; neither the stored printer nor the paper bin may
// change, and no output may appear.
TEST_F(FormWindowTest, CancelledPrintDialogLeavesThePrinterValues)
{
    ASSERT_TRUE(registry_.WriteInteger("DefPrinter", 7));
    ASSERT_TRUE(registry_.WriteInteger("DefPrinterPaperBin", 3));
    // Set before the window is opened; the dialog is then answered as cancelled.
    confirmPrint_ = false;
    FormMainWindow& window = open({"three.csv"});
    EXPECT_FALSE(window.CmdPrint(0, 2));
    EXPECT_EQ(printerQuestions_, 1);
    EXPECT_TRUE(logged("TFormMain.MnItmPrintClick - Printdialog canceled by user"));
    // Both start at 0, so a read that delivers nothing cannot pass for the stored 7 and 3.
    std::int32_t printer = 0, bin = 0;
    EXPECT_TRUE(registry_.ReadInteger("DefPrinter", printer));
    EXPECT_TRUE(registry_.ReadInteger("DefPrinterPaperBin", bin));
    EXPECT_EQ(printer, 7);
    EXPECT_EQ(bin, 3);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
}

TEST(FormPrinterList, SystemPrintersSortedThenThePdfPrinterAndTheStoredIndex)
{
    // The names come unsorted and the default is "Mitte", so its index has to be found after
    // sorting: 1, not 2.
    const FormPrinters printers({"Zeta", "Alpha", "Mitte"}, "Mitte");
    EXPECT_EQ(printers.names(), (std::vector<std::string>{"Alpha", "Mitte", "Zeta", formprint::kPdfPrinterName}));
    // The value -1 stands for the default printer. 0 to 3 are valid places, 3 being the PDF
    // printer behind the three others; 4 and -2 lie outside and select nothing.
    const struct {
        int stored;
        std::optional<int> selected;
    } cases[] = {{-1, 1}, {0, 0}, {2, 2}, {3, 3}, {4, std::nullopt}, {-2, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(printers.RestoreIndex(c.stored), c.selected) << c.stored;
    // Without printers of the system the PDF printer is the only one, and the default.
    const FormPrinters none({}, "");
    EXPECT_EQ(none.count(), 1);
    // With an empty list the default falls on the PDF printer at place 0, and place 1 is already
    // outside.
    EXPECT_EQ(none.RestoreIndex(-1), 0);
    EXPECT_EQ(none.RestoreIndex(1), std::nullopt);
}

// The first window finds no stored printer and prints to PDF. The values written afterwards are
// picked up by the second window, because they are read when a window opens.
TEST_F(FormWindowTest, StoredPrinterIsRestoredAtStart)
{
    FormMainWindow& fresh = open({"three.csv"});
    EXPECT_EQ(fresh.printer().outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(logged("Value \"DefPrinter\" does not exist in registry"));
    ASSERT_TRUE(registry_.WriteInteger("DefPrinter", 0));
    // The bin is stored as the number of Qt's paper source.
    ASSERT_TRUE(registry_.WriteInteger("DefPrinterPaperBin", static_cast<int>(QPrinter::Manual)));
    FormMainWindow& restored = open({"three.csv"});
    EXPECT_EQ(restored.printers().IndexOf(restored.printer()), 0);
    // Read back from the printer object, which shows that the stored bin was really set there.
    EXPECT_EQ(formprint::GetPaperBin(restored.printer()), static_cast<int>(QPrinter::Manual));
}

// Follows the shifts through a cancel, a confirm and a second window. The fields are a draft:
// their values become the shifts on confirming.
TEST_F(FormWindowTest, SettingsShiftsAreReadAndWrittenAtEveryClose)
{
    FormMainWindow& window = open({"three.csv"});
    formprint::FormSettingsWindow& settings = window.settings();
    EXPECT_EQ(settings.deltaX(), 0);
    EXPECT_TRUE(logged("DeltaX and DeltaY values are not present in registry"));
    settings.ShowOver(&window);
    settings.horizontalField()->setValue(7);
    settings.reject();  // cancelled: the unchanged shifts are written all the same
    // They start at -1, so the zeros expected below must have come from the registry.
    std::int32_t x = -1, y = -1;
    EXPECT_TRUE(registry_.ReadInteger("DeltaX", x) && registry_.ReadInteger("DeltaY", y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(logged("Values DeltaX and DeltaY successfully written to registry"));

    settings.ShowOver(&window);
    // The 7 of the cancelled round is gone: showing the window fills the fields from the shifts in
    // force.
    EXPECT_EQ(settings.horizontalField()->value(), 0);
    settings.horizontalField()->setValue(25);  // the fields stop at 20
    settings.verticalField()->setValue(-4);
    settings.Confirm();
    // The 25 entered above was held at the field's upper limit.
    EXPECT_EQ(settings.deltaX(), 20);
    EXPECT_EQ(settings.deltaY(), -4);
    // A new window has no shifts of its own yet, so 20 and -4 can come only from the registry.
    FormMainWindow& next = open({"three.csv"});
    EXPECT_EQ(next.settings().deltaX(), 20);
    EXPECT_EQ(next.settings().deltaY(), -4);
    EXPECT_TRUE(logged("DeltaX and DeltaY values are present in registry"));
}

// Two refusals and one success: a file that is missing, a file that is no template, then a proper
// one.
TEST_F(FormWindowTest, OpeningAnotherTemplateOrSomethingElse)
{
    FormMainWindow& window = open({"three.csv"});
    const std::string notTemplate = folders_.data + "three.csv";
    window.OpenForm(folders_.templates + "fehlt.ini");
    // This file exists, so the refusal has to come from its content.
    window.OpenForm(notTemplate);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Fehler: Die Datei \"" + folders_.templates + "fehlt.ini\" existiert nicht",
                              "Fehler: Die Datei \"" + notTemplate + "\" beinhaltet kein rur.form Formular"}));
    // Both refusals leave the form that was open before.
    EXPECT_EQ(window.windowTitle().toStdString(), "rur.form - Standard");
    window.OpenForm(folders_.templates + "paketmarke.ini");
    EXPECT_EQ(window.windowTitle().toStdString(), "rur.form - Rozavez Paketmarke");
    EXPECT_TRUE(window.view().form().loaded());
}

// Opening data changes the template on disk. A file outside the data folder is entered with its
// full path, one inside it with its bare name.
TEST_F(FormWindowTest, OpenedDataFileIsKeptInTheTemplate)
{
    const std::string elsewhere = dir_.path() + "elsewhere/other.csv";
    testsupport::writeFile(elsewhere, withListSeparator("Company;Name\r\n\"Solo\";\"S\"\r\n"));
    FormMainWindow& window = open({"three.csv"});
    const struct {
        std::string path;
        std::string dataSource;
        const char* label;
    } cases[] = {{elsewhere, elsewhere, "1/1"}, {folders_.data + "three.csv", "three.csv", "1/3"}};
    // The order matters: the second case also shows that a full path is replaced by the short form
    // again.
    for (const auto& c : cases) {
        window.OpenData(c.path);
        EXPECT_EQ(window.recordLabel().toStdString(), c.label);
        // Loaded anew from the disk each time, so the check does not rest on what the window holds
        // in memory.
        EXPECT_EQ(formcore::FormIni::Load(folders_.templates + "standard.ini").Text("GUI", "DataSource"), c.dataSource);
    }
    // The rest of the template is untouched.
    EXPECT_EQ(formcore::FormIni::Load(folders_.templates + "standard.ini").Text("FormField3", "Content"), "<Ort>");
}

// A template written in code page 1252, with capital umlauts and ß before symbols (bytes that
// also form UTF-8 sequences), is read as the code page throughout; the data file opened is
// written into it in the code page, and every other byte of the template stays as it was.
TEST_F(FormWindowTest, ACodePageTemplateKeepsEveryByteWhenTheDataFileIsWrittenIntoIt)
{
    // The DataSource line ends with "\n" alone, the other lines with "\r\n", and the last line has
    // no end at all. Code that evens out line ends would fail the comparison of bytes below.
    const std::string before =
        "; Vorlage f\xFCr \x84Gro\xDF\x93-Kunden\r\n"
        "[GUI]\r\nFormName=\xDC\x80-Formular\r\nBackground=standard.bmp\r\nDataSource=three.csv\n"
        "[Control0]\r\nName=Firma\r\nKind=TEXT\r\nTop=0\r\nLeft=0\r\nWidth=200\r\nHeight=20\r\nContent=[Company]\r\n"
        "[FormField0]\r\nKind=TEXT\r\nLeft=25\r\nTop=50\r\nContent=<Firma> \xC4\xB2 \xD6\xA0\xDF\x96";
    const std::string path = folders_.templates + "codepage.ini";
    testsupport::writeFile(path, before);
    // The file name is UTF-8 here, with two bytes for the umlaut; in the template it must become
    // the single byte F6.
    const std::string cologne = folders_.data + "K\xC3\xB6ln.csv";
    testsupport::writeFile(cologne, withListSeparator("Company;Name\r\n\"Solo\";\"S\"\r\n"));
    FormMainWindow& window = open({"three.csv", "codepage.ini"});
    EXPECT_EQ(window.windowTitle().toStdString(), "rur.form - \xC3\x9C\xE2\x82\xAC-Formular");
    EXPECT_EQ(window.view().form().fields().at(0).content,
              "<Firma> \xC3\x84\xC2\xB2 \xC3\x96\xC2\xA0\xC3\x9F\xE2\x80\x93");
    window.OpenData(cologne);
    EXPECT_EQ(window.recordLabel().toStdString(), "1/1");
    // The expected file is the old text with one line exchanged, so a change anywhere else shows
    // up.
    std::string after = before;
    const std::string oldLine = "DataSource=three.csv";
    after.replace(after.find(oldLine), oldLine.size(), "DataSource=K\xF6ln.csv");
    EXPECT_EQ(testsupport::readFile(path), after);
    // Reading turns the name back into UTF-8, so it can be used as a path again.
    EXPECT_EQ(formcore::FormIni::Load(path).Text("GUI", "DataSource"), "K\xC3\xB6ln.csv");
}

// Data that cannot be read are told in a box naming the file and the cause, never taken for an
// empty file: chosen with "Daten öffnen" they change nothing (the shown data and the template's
// DataSource stay); named by the template's own DataSource at the start, the form opens empty.
TEST_F(FormWindowTest, DataThatCannotBeReadAreToldWithTheFileAndTheCause)
{
    // Three things that carry a data file's name but give no data; "fehlt.csv" is deliberately not
    // created.
    std::filesystem::create_directory(folders_.data + "ordner.csv");
    const testsupport::NamedPipe pipe(folders_.data + "pipe.csv");
    testsupport::writeFile(folders_.data + "leer.csv", "");
    FormMainWindow& window = open({"three.csv"});
    window.MoveRecord(FormMainWindow::Move::Next);
    // Remembered before the attempts, to be compared after each of them.
    const std::string source = formcore::FormIni::Load(folders_.templates + "standard.ini").Text("GUI", "DataSource");
    const struct {
        std::string file;
        std::string cause;
    } cases[] = {
        {"ordner.csv", "ist ein Ordner, keine Datei"},
        {"pipe.csv", "ist keine gewöhnliche Datei, sondern eine benannte Pipe, ein Gerät oder ein Socket"},
        {"leer.csv", "ist leer"},
        {"fehlt.csv", "existiert nicht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Empties the collected boxes, so that every case sees just its own.
        TestDriver::Reset();
        // The answer has to be queued before the command runs, because the file dialog takes it
        // while the command is being carried out.
        TestDriver::QueueFileDialogAnswer({{folders_.data + c.file}, 1});
        // Opening a pipe for reading waits until someone writes to it; the command has to come
        // back without such help.
        EXPECT_TRUE(pipe.endsUnaided([&] { window.action("Daten öffnen")->trigger(); }));
        EXPECT_EQ(boxTexts(),
                  (std::vector<std::string>{"Fehler: Die Datei \"" + folders_.data + c.file + "\" " + c.cause}));
        EXPECT_FALSE(window.fatal());
        // The label expected here is record 1, although the window was moved to record 2 before
        // the loop.
        EXPECT_EQ(window.recordLabel().toStdString(), "1/3");
        // Index 2 is the third record: the values loaded before are still in place.
        EXPECT_EQ(window.view().form().ControlValue("Name", 2), "Clara Cramer");
        EXPECT_EQ(formcore::FormIni::Load(folders_.templates + "standard.ini").Text("GUI", "DataSource"), source);
    }

    // The standard form's own data source (standard.csv) is not there on a new installation.
    // The box shown for real and pictured (rur.form speaks German only).
    TestDriver::Reset();
    FormMainWindow* opened = nullptr;
    // The box appears while the window is being opened, so opening happens inside the callback and
    // the window is handed out through the pointer.
    formstest::pictureOfNextMessageBox("form_data_missing_de", [&] { opened = &open({}); });
    FormMainWindow& plain = *opened;
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Fehler: Die Datei \"" + folders_.data + "standard.csv\" existiert nicht"}));
    EXPECT_FALSE(plain.fatal());
    EXPECT_EQ(plain.windowTitle().toStdString(), "rur.form - Standard");
    // Without data the form still counts one record, an empty one that can be filled in by hand.
    EXPECT_EQ(plain.recordLabel().toStdString(), "1/1");
    EXPECT_TRUE(logged(" - 3 - TFormMain.LoadForm - Die Datei \"" + folders_.data + "standard.csv\" existiert nicht"));
}

// A value typed into a remembered field is stored when the window closes and is filled in again by
// the next window, for all records.
TEST_F(FormWindowTest, RememberedValuesSurviveTheProgram)
{
    ASSERT_TRUE(registry_.WriteInteger("DeltaX", 0));  // the key exists, as after the installation
    FormMainWindow& first = open({"three.csv", "paketmarke.ini"});
    auto* sender = qobject_cast<QLineEdit*>(first.view().controlWindow(0));
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->text().toStdString(), "");
    sender->setText("Rur GmbH, Bonn");
    // Closing is what writes the value, so the registry is read after it.
    first.close();
    std::string stored;
    EXPECT_TRUE(registry_.ReadString("Absender", stored));
    EXPECT_EQ(stored, "Rur GmbH, Bonn");
    FormMainWindow& second = open({"three.csv", "paketmarke.ini"});
    EXPECT_EQ(qobject_cast<QLineEdit*>(second.view().controlWindow(0))->text().toStdString(), "Rur GmbH, Bonn");
    // The same sender on every record.
    second.MoveRecord(FormMainWindow::Move::Last);
    // The control is found although the name is written in small letters here; index 2 is the last
    // of the three records.
    EXPECT_EQ(second.view().form().ControlValue("absender", 2), "Rur GmbH, Bonn");
}

TEST_F(FormWindowTest, MenusAndToolBarCarryTheirGermanTexts)
{
    FormMainWindow& window = open({"three.csv"});
    // The texts contain umlauts and are UTF-8, hence the conversion. The "&" marks the access key
    // and belongs to the text searched for.
    for (const char* text : {"Formular öffnen", "Daten öffnen", "D&rucken", "Alle D&rucken", "Einstellungen", "&Beenden", "Info"})
        EXPECT_NE(window.action(QString::fromUtf8(text)), nullptr) << text;
    EXPECT_EQ(window.action("D&rucken")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    auto* tools = window.findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    std::vector<std::string> hints;
    // Leaves out separators, items without a hint and the label among the tools, so the list holds
    // the hints of the buttons in the order of the tool bar.
    for (QAction* item : tools->actions())
        if (!item->isSeparator() && !item->toolTip().isEmpty() && !qobject_cast<QLabel*>(tools->widgetForAction(item)))
            hints.push_back(item->toolTip().toStdString());
    EXPECT_EQ(hints, (std::vector<std::string>{"Beenden", "Drucken", "Einstellungen", "Formular öffnen", "Daten öffnen",
                                               "Info", "Erster Datensatz", "vorheriger Datensatz",
                                               "nächster Datensatz", "letzter Datensatz"}));
    // The menu command prints every record.
    window.action("Alle D&rucken")->trigger();
    // The three records are one print job with a single question.
    EXPECT_EQ(printerQuestions_, 1);
    EXPECT_TRUE(std::filesystem::exists(pdf_));
}

// A picture that cannot be read is fatal, unlike data that cannot be read: the window reports it
// and marks the program for its end.
TEST_F(FormWindowTest, TemplateChosenInTheDialogWithAnUnreadablePictureEndsTheProgram)
{
    const std::string metafile = folders_.templates + "metafile.ini";
    // The file exists but holds plain text, so reading it as a picture has to fail.
    testsupport::writeFile(folders_.images + "form.wmf", "no reader for metafiles");
    testsupport::writeFile(metafile, "[GUI]\r\nFormName=W\r\nBackground=form.wmf\r\n[Control0]\r\n[FormField0]\r\n");
    FormMainWindow& window = open({"three.csv"});
    // Queued before the command is triggered, which then opens this template as if it had been
    // chosen.
    TestDriver::QueueFileDialogAnswer({{metafile}, 1});
    window.action("Formular öffnen")->trigger();
    EXPECT_TRUE(window.fatal());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Fehler: Die Datei \"" + folders_.images +
                                                    "form.wmf\" konnte nicht geöffnet werden. Das Programm wird beendet"}));
    // The log gets its own English line with level 1, next to the German text in the box.
    EXPECT_TRUE(logged(" - 1 - Unable to open file \"" + folders_.images + "form.wmf\""));
}
