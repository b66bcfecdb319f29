// Form templates over small files: parsing, value lists, placeholder expansion per record,
// the required-field test over a print range, and the templates that must be refused.
#include "printforms/core/form_expand.h"
#include "printforms/core/form_template.h"

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using formcore::FormFatalError;
using formcore::FormFolders;
using formcore::FormLog;
using formcore::FormTemplate;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Two values look like placeholders on purpose: the second record's Name is "<Firma> [Ort]" and
// the third's Ort is "[Firma]". They show whether an inserted value is expanded a second time. The
// Aktiv column holds "1", " 1" and "0" to test what counts as a ticked check control. Every ";" is
// swapped for the locale's separator before the text is written.
const char* const kData =
    "Titel;Vorname;Name;Firma;Aktiv;Ort\r\n"
    "\"\";\"Hans\";\"Meier\";\"ACME\";\"1\";\"Bonn\"\r\n"
    "\"Dr.\";\"Eva\";\"<Firma> [Ort]\";\"\";\" 1\";\"Köln\"\r\n"
    "\"\";\"Udo\";\"Roth\";\"Roth GmbH\";\"0\";\"[Firma]\"\r\n";

// The blanks around the first "=" and the "$A" for DeltaY are test input too: the name must come
// out as "Paket" and the number as 10, since "$" marks hexadecimal. The text ends inside [FORM],
// so whatever a test appends has to begin with a section line of its own.
const char* const kHead =
    "[GUI]\r\nFormName = Paket\r\nBackground=form.bmp\r\nDataSource=d.csv\r\n"
    "[FORM]\r\nDeltaX=5\r\nDeltaY=$A\r\nOrientation=landscape\r\n";

// Builds one complete control section. The blanks around the content are deliberate, as the values
// expected later have none. The extra text lands in the same section, so it must be whole
// "Key=value" lines with their line ends.
std::string control(int n, const std::string& name, const std::string& kind, const std::string& content,
                    const std::string& extra = "")
{
    return "[Control" + std::to_string(n) + "]\r\nName=" + name + "\r\nKind=" + kind +
           "\r\nTop=1\r\nLeft=2\r\nWidth=30\r\nHeight=20\r\nContent= " + content + " \r\n" + extra;
}

// Builds one print field section. Top is -3 because a negative position has to survive loading,
// while -1 is what a missing position counts as. Without a condition the PrintCond line is left
// out altogether rather than written empty.
std::string field(int n, const std::string& kind, const std::string& content, const std::string& cond = "")
{
    return "[FormField" + std::to_string(n) + "]\r\nKind=" + kind + "\r\nLeft=10\r\nTop=-3\r\nContent=" + content +
           "\r\n" + (cond.empty() ? "" : "PrintCond=" + cond + "\r\n");
}

// The values of the control at `index` on every record of the form.
std::vector<std::string> valuesOf(const FormTemplate& form, std::size_t index)
{
    std::vector<std::string> values;
    // An empty data file still counts as one record, so the result has one entry even for a file
    // that holds nothing but its header.
    for (int record = 0; record < form.recordCount(); ++record)
        values.push_back(form.Value(index, record));
    return values;
}

// Data files are written with the list separator the export and the reader share.
std::string withListSeparator(std::string text)
{
    // Every semicolon is replaced, also one inside quotes, so test data must not use a semicolon
    // within a value. Where the locale's separator is the semicolon, the text stays as it is.
    std::replace(text.begin(), text.end(), ';', formcore::FormCsv::LocaleSeparator());
    return text;
}

// Gives each test its own folders, registry stores, log and data file, so nothing carries over
// between tests. Tests append sections to kHead and pass the text to load(), or to fatalText()
// when the load may end in a fatal error, and then look at the returned form, at form_ or at the
// log. The members are declared in the order they need each other: folders_ is made from dir_ and
// log_ from folders_, so that order must be kept.
class FormTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument makes setenv overwrite, which matters because an earlier test in the
        // same process has left its own folder in the variable. Both must be set before a test
        // first uses the registry.
        setenv("RUR_REGISTRY_DIR", dir_.sub("registry").c_str(), 1);
        setenv("RUR_PROGRAM_DIR", dir_.sub("machine").c_str(), 1);  // the machine hive
        writeFile(folders_.images + "form.bmp", "BM");
        // This file and outside.bmp below exist so that a refusal of them is due to their kind or
        // their place and not to a missing file.
        writeFile(folders_.images + "form.emf", "EMF");
        writeFile(folders_.data + "d.csv", withListSeparator(kData));
        writeFile(dir_.file("outside.bmp"), "BM");
    }
    // Runs before the members are destroyed, so the stores are closed while dir_ still exists.
    void TearDown() override { win::regCloseStores(); }

    // Writes the text over the same t.ini each time and replaces form_, so a reference from an
    // earlier call is dead after the next one. With an empty data path the template's own
    // DataSource decides, otherwise the given path does. The result of LoadFromFile is ignored
    // because some tests want a partly loaded form; they ask loaded() instead. A FormFatalError
    // passes through to the caller.
    FormTemplate& load(const std::string& text, const std::string& dataPath = "")
    {
        writeFile(folders_.templates + "t.ini", text);
        form_ = std::make_unique<FormTemplate>(log_, folders_);
        form_->dataPath = dataPath;
        form_->LoadFromFile(folders_.templates + "t.ini", probe_);
        return *form_;
    }
    // Turns a fatal load into its message, so that tables can compare refusals and successes
    // alike. After "(no error)" the loaded form is still in form_ for further checks.
    std::string fatalText(const std::string& text)
    {
        try {
            load(text);
        } catch (const FormFatalError& error) {
            return error.what();
        }
        return "(no error)";
    }
    // Searches the whole log of the running test, so in a loop over cases a line written by an
    // earlier case is found as well. Expected lines therefore have to differ from case to case.
    bool logged(const std::string& text) const { return readFile(log_.filePath()).find(text) != std::string::npos; }

    testsupport::TempDir dir_;
    FormFolders folders_ = FormFolders::FromProgramFolder(dir_.sub("program"));
    FormLog log_{folders_.logs};
    // Answers 640 by 480 for whatever path it gets, so two bytes are enough for a picture file,
    // and a refused picture was refused by the form's own checks and not by this probe.
    formcore::PictureProbe probe_ = [](const std::string&) { return formcore::PictureSize{640, 480}; };
    std::unique_ptr<FormTemplate> form_;
};

// Kinds are written in mixed case and one field names its control as "<firma>", because neither
// kinds nor control names depend on case. The last field prints the plain text "K" on the
// condition "<Aktiv>", so it appears for the record whose check control is "1" and not for those
// where it is "0".
TEST_F(FormTemplateTest, EachPageCarriesItsOwnRecordsValues)
{
    const FormTemplate& form =
        load(std::string(kHead) + control(0, "Firma", "text", "[Firma]") + control(1, "Aktiv", "Check", "[Aktiv]") +
             control(2, "Anrede", "TEXT", "[Titel] [Vorname] [Name]") + field(0, "text", "[Firma]") +
             field(1, "TEXT", "<firma> / [Ort]") + field(2, "check", "<Aktiv>") + field(3, "Text", "K", "<Aktiv>"));
    ASSERT_TRUE(form.loaded());
    EXPECT_EQ(form.formName(), "Paket");
    EXPECT_EQ(form.backgroundSize().width, 640);
    EXPECT_EQ(form.deltaX(), 5);
    EXPECT_EQ(form.deltaY(), 10);
    EXPECT_EQ(form.orientation(), 1);
    // kHead sets no paper width, so this is the value a form has without one.
    EXPECT_EQ(form.paperWidth(), 210);
    EXPECT_EQ(form.fields()[0].top, -3);  // negative positions other than -1 are kept
    ASSERT_EQ(form.recordCount(), 3);
    EXPECT_EQ(valuesOf(form, 1), (std::vector<std::string>{"1", "0", "0"}));  // " 1" is not 1
    // Inserted values are never read again: "<Firma> [Ort]" and "[Firma]" stay as they are.
    EXPECT_EQ(valuesOf(form, 2), (std::vector<std::string>{"Hans Meier", "Dr. Eva <Firma> [Ort]", "Udo Roth"}));
    // One row for each record, one column for each field. "-" stands for a field that is not
    // printed because its condition fails, "" for one that is printed with empty text. A check
    // field gives "X" for "1" and empty text for "0".
    const std::vector<std::vector<std::string>> pages = {
        {"ACME", "ACME / Bonn", "X", "K"},
        {"", " / Köln", "", "-"},
        {"Roth GmbH", "Roth GmbH / [Firma]", "", "-"},
    };
    for (int record = 0; record < 3; ++record) {
        for (std::size_t f = 0; f < pages[record].size(); ++f) {
            const auto text = form.FieldText(form.fields()[f], record);
            EXPECT_EQ(text.value_or("-"), pages[record][f]) << "record " << record << " field " << f;
        }
    }
}

// The value lists of a form of many records are built without a log line for each value (the
// log file is opened for every line): a missing column is named once, and the values hold.
TEST_F(FormTemplateTest, ManyRecordsLoadWithoutALogLineForEachValue)
{
    std::string data = "Titel;Vorname;Name;Firma;Aktiv;Ort\r\n";
    for (int i = 0; i < 20000; ++i)
        data += "\"\";\"Anna\";\"Abel " + std::to_string(i) + "\";\"Firma\";\"1\";\"Bonn\"\r\n";
    writeFile(folders_.data + "many.csv", withListSeparator(data));
    // The full path given here takes precedence over the DataSource=d.csv in kHead; the count of
    // 20000 below would otherwise be 3. "Fehlt" is not in the header, so each record meets the
    // missing column, and its placeholder adds nothing to the value.
    const FormTemplate& form = load(std::string(kHead) + control(0, "Name", "text", "[Vorname] [Name]") +
                                        control(1, "Ort", "text", "[Fehlt][Ort]"),
                                    folders_.data + "many.csv");
    ASSERT_EQ(form.recordCount(), 20000);
    EXPECT_EQ(form.Value(0, 19999), "Anna Abel 19999");
    EXPECT_EQ(form.Value(1, 5), "Bonn");
    const std::string log = readFile(log_.filePath());
    EXPECT_EQ(log.find("TCsv.GetField - Name"), std::string::npos);
    const std::string missing = "TCsv.GetField - Specified column not found";
    const std::size_t first = log.find(missing);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(missing, first + missing.size()), std::string::npos) << "named more than once";
    // With 20,000 records, even one byte logged for each would pass this bound, so it also catches
    // per-record lines of other wording than the two searched for above.
    EXPECT_LT(log.size(), 4096u);
}

TEST_F(FormTemplateTest, ExpansionEdges)
{
    // The value contains its own placeholder and one of the other kind, so a second pass over
    // inserted text would show as endless growth or as "{c}". Any other column gives empty text,
    // as an unknown one does.
    const formcore::PlaceholderLookup columns = [](std::string_view name) {
        return name == "A" ? std::string("[A]<c>") : std::string();
    };
    // Wraps the name it was asked for in braces, so the expected text shows exactly which names
    // were looked up.
    const formcore::PlaceholderLookup controls = [](std::string_view name) { return "{" + std::string(name) + "}"; };
    struct Case {
        std::string text, expected;
    };
    // The closing ">" is 1002 characters after the "<", just out of reach. The search then ends
    // for the rest of the text too, which is why "<y>" behind it also stays unexpanded.
    const std::string far = "<x" + std::string(1000, '.') + ">";
    // The last case fixes a limit: after a replaced placeholder 1000 characters of the remaining
    // text are kept, so 1500 "z" become 1000. Where nothing is replaced the text stays whole, as
    // the 1007 characters of the case with the far bracket show.
    const std::vector<Case> cases = {
        {"[A] [A]", "[A]<c> [A]<c>"},                 // a value reproducing its placeholder ends
        {"x [none] y", "x y"},                        // unknown column goes with its blank
        {"[none]", ""},
        {"open [A and <b>", "open [A and {b}"},      // "[" without "]" stops column expansion only
        {far + " <y>", far + " <y>"},                // no ">" within 1000 characters: stops
        {"<a><b>[A]", "{a}{b}[A]<c>"},
        {"[A]" + std::string(1500, 'z'), "[A]<c>" + std::string(1000, 'z')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formcore::ExpandPlaceholders(c.text, &columns, &controls), c.expected) << c.text.substr(0, 40);
}

TEST_F(FormTemplateTest, SectionsRejectedAndGaps)
{
    struct Case {
        std::string what, body;
        bool loaded;
        std::size_t controls, fields;
        std::string logLine;
    };
    // A missing number and a faulty section act differently. Reading stops at the first number
    // that is absent, so Control4 is ignored after Control2 and the form still counts as loaded. A
    // section that lacks a needed value is logged and left out, reading goes on with the next
    // number, and loaded() becomes false. The kind "x" in the first case is no fault: that control
    // is counted.
    const std::vector<Case> cases = {
        {"gap hides later controls",
         control(0, "a", "text", "") + control(1, "b", "text", "") + control(2, "c", "x", "") +
             control(4, "d", "text", "") + field(0, "text", "x"),
         true, 3, 1, ""},
        {"control with Top -1",
         control(0, "a", "text", "") + "[Control1]\r\nName=b\r\nKind=text\r\nLeft=1\r\nWidth=1\r\nHeight=1\r\n" +
             control(2, "c", "text", "") + field(0, "text", "x"),
         false, 2, 1, "Section [Control1]: at least one of theese values is wrong: Name, Kind, Top, Left, Width, Height"},
        {"field without kind",
         control(0, "a", "text", "") + "[FormField0]\r\nLeft=1\r\nTop=1\r\n" + field(1, "text", "x"), false, 1, 1,
         "Section [FormField0]: at least one of theese values is wrong: Kind, Left, Top"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormTemplate& form = load(std::string(kHead) + c.body);
        EXPECT_EQ(form.loaded(), c.loaded);
        EXPECT_EQ(form.controls().size(), c.controls);
        EXPECT_EQ(form.fields().size(), c.fields);
        if (!c.logLine.empty()) {
            EXPECT_TRUE(logged(c.logLine));
        }
    }
    // Without a background nothing further is read: the valid Control0 does not appear, unlike in
    // the partly loaded forms above.
    const FormTemplate& noPicture = load("[GUI]\r\nDataSource=d.csv\r\n" + control(0, "a", "text", ""));
    EXPECT_FALSE(noPicture.loaded());
    EXPECT_TRUE(noPicture.controls().empty());
    EXPECT_TRUE(logged("No background picture specified"));
}

TEST_F(FormTemplateTest, FileNamesStayInTheirFolders)
{
    const std::string ini = folders_.templates + "t.ini";
    const auto head = [](const std::string& background, const std::string& source) {
        return "[GUI]\r\nBackground=" + background + "\r\nDataSource=" + source + "\r\n" + control(0, "a", "text", "[Ort]") +
               field(0, "text", "x");
    };
    // The message joins the folder and the name just as the template wrote it, without resolving
    // "..". That holds for full paths as well, so those appear behind the folder's own path in the
    // cases below.
    const std::string refusedPicture = formcore::CannotOpenText(folders_.images + "../outside.bmp");
    struct Case {
        std::string background, source, fatal;
    };
    // What counts is how the name is written, not where it leads: "../data/d.csv" behind the data
    // folder's path reaches an accepted file and is refused all the same. A bare name passes, and
    // so does a data file's full path made of the data folder and a bare name.
    const std::vector<Case> cases = {
        {"../outside.bmp", "d.csv", refusedPicture},
        {dir_.file("outside.bmp"), "d.csv", formcore::CannotOpenText(folders_.images + dir_.file("outside.bmp"))},
        {"sub/form.bmp", "d.csv", formcore::CannotOpenText(folders_.images + "sub/form.bmp")},
        {"..\\form.bmp", "d.csv", formcore::CannotOpenText(folders_.images + "..\\form.bmp")},
        {"form.emf", "d.csv", formcore::CannotOpenText(folders_.images + "form.emf")},  // no metafile reader
        {"missing.bmp", "d.csv", formcore::CannotOpenText(folders_.images + "missing.bmp")},
        {"form.bmp", "../d.csv", formcore::CannotOpenText(folders_.data + "../d.csv")},
        {"form.bmp", "sub/d.csv", formcore::CannotOpenText(folders_.data + "sub/d.csv")},
        {"form.bmp", folders_.data + "../data/d.csv", formcore::CannotOpenText(folders_.data + folders_.data + "../data/d.csv")},
        {"form.bmp", "d.csv", ""},
        {"form.bmp", folders_.data + "d.csv", ""},  // a full path the program wrote itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background + " " + c.source);
        EXPECT_EQ(fatalText(head(c.background, c.source)), c.fatal.empty() ? "(no error)" : c.fatal);
        if (c.fatal.empty()) {
            // Reads the form that fatalText() left in form_, to show that the data file was really
            // opened: "Bonn" is the Ort of the first record.
            EXPECT_EQ(form_->Value(0, 0), "Bonn");
        }
    }
    // An empty template is no form: the program ends naming it.
    EXPECT_EQ(fatalText(""), "Die Datei \"" + ini + "\" ist leer. Das Programm wird beendet");
    // load() would write the template again, so the missing file is tested by calling LoadFromFile
    // directly.
    std::remove(ini.c_str());
    form_ = std::make_unique<FormTemplate>(log_, folders_);
    try {
        form_->LoadFromFile(ini, probe_);
        FAIL() << "a missing template loads";
    } catch (const FormFatalError& error) {
        EXPECT_EQ(std::string(error.what()), "Datei \"" + ini + "\" existiert nicht. Das Programm wird beendet");
    }
}

TEST_F(FormTemplateTest, RequiredFieldsAreTestedOnEveryRecordOfTheRange)
{
    FormTemplate& form = load(std::string(kHead) + control(0, "Firma", "text", "[Firma]", "InputNeeded=1\r\n") +
                              control(1, "Aktiv", "check", "[Titel]", "InputNeeded=1\r\n") + field(0, "text", "x"));
    // The range is given by indexes from 0, both ends included, while messages count records from
    // 1: index 1 is "Datensatz 2". A range of a single record leaves the number out. The required
    // check control is not reported, although its column Titel is empty in the first record.
    EXPECT_EQ(form.CheckControlContent(0, 0), "");
    EXPECT_EQ(form.CheckControlContent(1, 1), "Das Feld Firma ist ein Pflichtfeld!\n\r");
    EXPECT_EQ(form.CheckControlContent(0, 2), "Das Feld Firma ist ein Pflichtfeld! (Datensatz 2)\n\r");
    form.SetValue(0, 1, "typed");
    EXPECT_EQ(form.CheckControlContent(0, 2), "");
    // Only a value that differs from the data's is kept; the data's value typed back drops it.
    EXPECT_EQ(form.TypedValueCount(), 1u);
    // The data's Firma is empty in this record, so typing empty text equals the data and removes
    // the entry, and the required field is reported again.
    form.SetValue(0, 1, "");
    EXPECT_EQ(form.TypedValueCount(), 0u);
    EXPECT_EQ(form.CheckControlContent(0, 2), "Das Feld Firma ist ein Pflichtfeld! (Datensatz 2)\n\r");
    // A partly loaded template passes the test.
    FormTemplate& partly = load(std::string(kHead) + control(0, "Firma", "text", "", "InputNeeded=1\r\n") +
                                "[Control1]\r\nName=x\r\n" + field(0, "text", "x"));
    EXPECT_FALSE(partly.loaded());
    EXPECT_EQ(partly.CheckControlContent(0, 2), "");
}

TEST_F(FormTemplateTest, TheRequiredFieldMessageNamesTheFirstRecordsAndCountsTheRest)
{
    // Up to ten numbers are written out and the others are counted, even when just one is left
    // over: eleven numbers give ten and "und 1 weitere".
    const struct {
        std::vector<int> numbers;
        std::string text;
    } cases[] = {
        {{2}, "Datensatz 2"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Datensatz 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, "Datensatz 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 und 1 weitere"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formcore::RecordNumbersText(c.numbers), c.text);

    // 40,000 records without a company but the second, and fourteen required fields none of
    // them fills: twelve lines name their fields, the last line counts the rest.
    std::string data = "Titel;Vorname;Name;Firma;Aktiv;Ort\r\n";
    // The loop counts from 1 as the messages do, so the record with the company is index 1 in the
    // calls below.
    for (int record = 1; record <= 40000; ++record)
        data += record == 2 ? "\"\";\"\";\"\";\"ACME\";\"\";\"\"\r\n" : "\"\";\"\";\"\";\"\";\"\";\"\"\r\n";
    writeFile(folders_.data + "many.csv", withListSeparator(data));
    std::string body = std::string(kHead) + control(0, "Firma", "text", "[Firma]", "InputNeeded=1\r\n");
    for (int n = 1; n <= 14; ++n)
        body += control(n, "Feld" + std::to_string(n), "text", "[Ort]", "InputNeeded=1\r\n");
    FormTemplate& form = load(body + field(0, "text", "x"), folders_.data + "many.csv");
    ASSERT_EQ(form.recordCount(), 40000);
    const std::string message = form.CheckControlContent(0, 39999);
    // Of the 40,000 records 39,999 lack the company. Ten are named, skipping record 2, which
    // leaves 39,989. The other fields are empty in all records, so 39,990 remain for them.
    const std::string firstLine = "Das Feld Firma ist ein Pflichtfeld! (Datensatz 1, 3, 4, 5, 6, 7, 8, 9, 10, 11 und 39989 weitere)\n\r";
    EXPECT_EQ(message.substr(0, firstLine.size()), firstLine);
    EXPECT_NE(message.find("Das Feld Feld11 ist ein Pflichtfeld! (Datensatz 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 und 39990 weitere)\n\r"
                           "Dazu 3 weitere Pflichtfelder ohne Wert.\n\r"),
              std::string::npos)
        << message;
    // Each line ends with one "\n" followed by "\r". Fifteen fields are without a value: Firma and
    // Feld1 to Feld11 take twelve lines, and the thirteenth counts the three left.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 13);
    // The shown record alone names no record.
    EXPECT_EQ(form.CheckControlContent(1, 1).substr(0, 37), "Das Feld Feld1 ist ein Pflichtfeld!\n\r");
}

TEST_F(FormTemplateTest, RememberedValuesAndDataFiles)
{
    const formcore::FormRegistry registry(log_);
    ASSERT_TRUE(registry.WriteInteger("DeltaX", 0));  // makes the key
    ASSERT_TRUE(registry.WriteString("Absender", "Büro"));
    // Two controls share the name "Name" and the field asks for "<name>", which tests both the
    // choice between them and the lookup regardless of case. SaveAsDefault marks the one control
    // whose value is kept in the registry, under the control's name.
    const std::string body = std::string(kHead) + control(0, "Absender", "text", "[Firma]", "SaveAsDefault=1\r\n") +
                             control(1, "Name", "text", "[Vorname]") + control(2, "Name", "text", "[Name]") +
                             field(0, "text", "<Absender>: <name>");
    FormTemplate& form = load(body);
    form.ReadRememberedValues(registry);
    EXPECT_EQ(form.Value(0, 0), "Büro");  // not the data's "ACME"
    EXPECT_EQ(form.FieldText(form.fields()[0], 2).value_or("-"), "Büro: Roth");  // the later "Name" wins
    // Sets the value to be kept directly on the control; writing it back replaces "Büro" in the
    // registry.
    form.controls()[0].remembered = "Lager";
    form.WriteRememberedValues(registry);
    std::string text;
    EXPECT_TRUE(registry.ReadString("Absender", text));
    EXPECT_EQ(text, "Lager");

    // Another data file: a bare name in the same folder, the full path from elsewhere. What was
    // typed over the old data goes with them.
    form.SetValue(1, 0, "getippt");
    writeFile(folders_.data + "e.csv", withListSeparator("Vorname;Name\r\n\"A\";\"B\"\r\n"));
    writeFile(dir_.file("f.csv"), withListSeparator("Vorname;Name\r\n"));
    // LoadData gets a full path but stores the form of it that a template would keep, so dataPath
    // is shortened for a file directly in the data folder.
    form.LoadData(folders_.data + "e.csv");
    EXPECT_EQ(form.dataPath, "e.csv");
    EXPECT_EQ(form.recordCount(), 1);
    EXPECT_EQ(form.Value(1, 0), "A");
    EXPECT_EQ(form.TypedValueCount(), 0u);
    form.LoadData(dir_.file("f.csv"));
    EXPECT_EQ(form.dataPath, dir_.file("f.csv"));
    EXPECT_EQ(form.recordCount(), 1);  // header only: one set of empty values
    EXPECT_EQ(valuesOf(form, 1), std::vector<std::string>{""});

    // A partly loaded template writes nothing back.
    FormTemplate& partly = load(body + "[Control3]\r\nName=x\r\n");
    // Control3 follows Control2 without a gap, so it is read, found incomplete, and makes the form
    // partly loaded. A higher number would just be ignored, the form would count as loaded, and
    // this check would lose its point.
    partly.controls()[0].remembered = "nie";
    partly.WriteRememberedValues(registry);
    EXPECT_TRUE(registry.ReadString("Absender", text));
    EXPECT_EQ(text, "Lager");
}

}  // namespace
