// The main program's view of the form printer without windows: AppPath, the template scan with
// its limits and skipped files, the lookup by form name, the program and its arguments.
#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_registry.h"
#include "printforms/start/form_print_run.h"
#include "printforms/start/form_templates.h"
#include "tools/print/core/program_wait.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace formstart;

namespace {

// Works on a template folder that each test fills itself, with no program started. The tests write
// template files and the registry value, scan or look up, and compare the table with the log lines
// collected in lines_.
class FormTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        folder_ = dir_.path() + "rur.form";
    }

    // The write is checked, because a failed one would look just like a missing installation in
    // the tests that follow it.
    void setAppPath(const std::string& path)
    {
        ASSERT_EQ(win::regSetValue(win::Hive::LocalMachine, formcore::kFormRegistryKey, formcore::kAppPathValue,
                                   win::RegValue::ofText(path)),
                  win::RegStatus::Ok);
    }
    // The text must end with a line end, since the next section is put directly behind it. That
    // section gives the file content beyond [GUI], as a template has.
    void writeTemplate(const std::string& file, const std::string& gui)
    {
        testsupport::writeFile(folder_ + "/templates/" + file, "[GUI]\r\n" + gui + "[Control0]\r\nName=A\r\n");
    }
    FormLogLine log()
    {
        // A line is kept as level, blank and text, so a wrong level fails the comparison too.
        return [this](std::string_view text, int level) { lines_.push_back(std::to_string(level) + " " + std::string(text)); };
    }

    testsupport::TempDir dir_;
    std::string folder_;
    std::vector<std::string> lines_;
    FormTemplateTable table_;
};

TEST_F(FormTemplates, TheInstallationFolderIsAppPathOrNothingWithALogLine)
{
    // First there is no value at all, then an empty one; both must give the same answer.
    EXPECT_EQ(FormPrinterFolder(log()), "");
    setAppPath("");
    EXPECT_EQ(FormPrinterFolder(log()), "");
    EXPECT_EQ(lines_, std::vector<std::string>(2, "2 Contact::GetPrintForm_AppPath - rur.form not installed"));
    // The inner call has no callback and logs nothing, and the scan of an empty folder name is
    // silent as well. The count of 2 at the end confirms both.
    EXPECT_EQ(table_.Scan(FormPrinterFolder({}), "Description", log()), FormTemplateTable::ScanResult::NotInstalled);

    setAppPath(folder_);
    EXPECT_EQ(FormPrinterFolder(log()), folder_);
    EXPECT_EQ(lines_.size(), 2u);
}

TEST_F(FormTemplates, TheScanReadsNamesDescriptionsFilesAndPicturesInNameOrder)
{
    writeTemplate("b.ini", "FormName=Parcel\r\nDescription=Parcel label\r\nBeschreibung=Paketmarke\r\nButton=parcel.bmp\r\n");
    // The extension in capitals must match "*.ini" too, and the file sorts before b.ini although
    // it is written after it.
    writeTemplate("a.INI", "FormName=Letter\r\n");
    // Has a description but no form name, so it must not appear in the table.
    writeTemplate("c.ini", "Description=no form name\r\n");
    writeTemplate("d.ini", "FormName=Outside\r\nButton=../templates/a.INI\r\n");
    // Longer than a template value may be: 1500 characters against 1022.
    writeTemplate("e.ini", "FormName=" + std::string(1500, 'x') + "\r\n");
    testsupport::writeFile(folder_ + "/templates/readme.txt", "FormName=Not a template\r\n");
    ASSERT_EQ(table_.Scan(folder_, "Description", log()), FormTemplateTable::ScanResult::Scanned);
    const std::vector<std::string> names = table_.Names();
    // Five files match the pattern and one of them has no form name, which leaves four.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Letter");
    EXPECT_EQ(names[1], "Parcel");
    EXPECT_EQ(names[2], "Outside");
    EXPECT_EQ(names[3], std::string(kMaxTemplateValue, 'x'));

    const PrintFormTemplate* parcel = table_.Find("Parcel", log());
    ASSERT_NE(parcel, nullptr);
    EXPECT_EQ(parcel->description, "Parcel label");
    EXPECT_EQ(parcel->iniPath, folder_ + "/templates/b.ini");
    // No picture was written: the path is built without the file being there.
    EXPECT_EQ(parcel->buttonPath, folder_ + "/images/parcel.bmp");
    // Without a description in this language the description is empty; the default picture.
    const PrintFormTemplate* letter = table_.Find("Letter", log());
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->description, "");
    EXPECT_EQ(letter->buttonPath, folder_ + "/images/rur.form.button.bmp");
    // A picture outside the images folder is not taken.
    EXPECT_EQ(table_.Find("Outside", log())->buttonPath, folder_ + "/images/rur.form.button.bmp");

    // The other language reads its own description key.
    ASSERT_EQ(table_.Scan(folder_ + "/", "Beschreibung", log()), FormTemplateTable::ScanResult::Scanned);
    // The second scan replaced the entries, so the lookup is made anew instead of using the
    // earlier pointers. The closing slash of the folder leaves the path unchanged.
    EXPECT_EQ(table_.Find("Parcel", log())->description, "Paketmarke");
    EXPECT_EQ(table_.Find("Parcel", log())->iniPath, folder_ + "/templates/b.ini");
    // Successful scans and lookups write no log line.
    EXPECT_TRUE(lines_.empty()) << lines_[0];
}

TEST_F(FormTemplates, LookupIsExactAndFindsTheFirstOfTwins)
{
    writeTemplate("1.ini", "FormName=Parcel\r\nDescription=first\r\n");
    writeTemplate("2.ini", "FormName=Parcel\r\nDescription=second\r\n");
    ASSERT_EQ(table_.Scan(folder_, "Description", log()), FormTemplateTable::ScanResult::Scanned);
    // The table keeps both twins; which one is used is decided by the lookup.
    EXPECT_EQ(table_.Names(), (std::vector<std::string>{"Parcel", "Parcel"}));
    EXPECT_EQ(table_.Find("Parcel", log())->description, "first");
    EXPECT_TRUE(lines_.empty());
    // Another case, a blank at the end, a mere beginning and an empty name all miss, with one log
    // line for each.
    for (const char* other : {"parcel", "Parcel ", "Parc", ""})
        EXPECT_EQ(table_.Find(other, log()), nullptr) << other;
    EXPECT_EQ(lines_.front(), "2 Contact::GetPrintForm_Template - template not found: parcel");
    EXPECT_EQ(lines_.size(), 4u);
}

TEST_F(FormTemplates, AtMostAHundredTemplatesAndAnEmptyFolderKeepsTheTable)
{
    for (int i = 0; i < 120; ++i) {
        char file[16];
        // Padding with zeros makes the order by name equal the order by number: t099.ini comes
        // before t100.ini.
        std::snprintf(file, sizeof file, "t%03d.ini", i);
        writeTemplate(file, "FormName=Form " + std::to_string(i) + "\r\n");
    }
    ASSERT_EQ(table_.Scan(folder_, "Description", log()), FormTemplateTable::ScanResult::Scanned);
    ASSERT_EQ(table_.Templates().size(), kMaxTemplates);
    EXPECT_EQ(table_.Names().front(), "Form 0");
    // Counting starts at 0, so the hundredth entry is "Form 99" and the remaining twenty files are
    // left out.
    EXPECT_EQ(table_.Names().back(), "Form 99");
    EXPECT_EQ(table_.Find("Form 100", {}), nullptr);

    // A folder without templates is a broken installation: logged, and the table stays.
    const std::string empty = dir_.sub("empty");
    // The templates folder exists but holds nothing, which is a different result from an empty
    // installation path.
    std::filesystem::create_directories(empty + "templates");
    EXPECT_EQ(table_.Scan(empty, "Description", log()), FormTemplateTable::ScanResult::NoTemplateFiles);
    EXPECT_EQ(lines_, std::vector<std::string>{
                          "1 Contact::PrintForm_ScanTemplates - no template files, rur.form installation corrupted"});
    // The hundred entries of the scan before are still there.
    EXPECT_EQ(table_.Templates().size(), kMaxTemplates);
}

TEST_F(FormTemplates, TheProgramGetsTheDataFileAndTheTemplateAsTwoArguments)
{
    // A folder given with or without closing '/', paths with blanks and quotes: each argument
    // stays one argument, no shell takes them apart.
    EXPECT_EQ(FormPrinterProgram("/opt/rur form"), "/opt/rur form/rur.form");
    EXPECT_EQ(FormPrinterProgram("/opt/rur form/"), "/opt/rur form/rur.form");
    const std::vector<std::string> args = FormPrinterArguments("/home/a b/Files/PrintData.CSV", "/opt/t/\"x\".ini");
    EXPECT_EQ(args, (std::vector<std::string>{"/home/a b/Files/PrintData.CSV", "/opt/t/\"x\".ini"}));
    // The display text wraps each part in quotes and leaves the quotes inside a path as they are.
    // The program start does not depend on it, as the arguments are passed as a list.
    EXPECT_EQ(printcore::CommandLineText("/opt/rur form/rur.form", args),
              "\"/opt/rur form/rur.form\" \"/home/a b/Files/PrintData.CSV\" \"/opt/t/\"x\".ini\"");
}

}  // namespace
