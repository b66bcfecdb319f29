// The form printer's start and its files: the command line resolved into data file and
// template, a value written into a template, the data source a template keeps, and the
// installation's AppPath entry.
#include "printforms/core/form_command_line.h"
#include "printforms/core/form_ini.h"
#include "printforms/core/form_ini_write.h"
#include "printforms/core/form_install.h"
#include "printforms/core/form_registry.h"

#include "base/testsupport/temp_dir.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

using formcore::FormFolders;

TEST(FormCommandLine, NamesAreLookedUpInTheirFolders)
{
    const FormFolders folders = FormFolders::FromProgramFolder("/opt/form/");
    const struct {
        std::vector<std::string> arguments;
        std::string data, templ;
        bool standard;
    } cases[] = {
        {{}, "", "/opt/form/templates/standard.ini", true},
        {{"d.csv"}, "/opt/form/data/d.csv", "/opt/form/templates/standard.ini", true},
        {{"/tmp/x/PrintData.CSV"}, "/tmp/x/PrintData.CSV", "/opt/form/templates/standard.ini", true},
        {{"d.csv", "paket.ini"}, "/opt/form/data/d.csv", "/opt/form/templates/paket.ini", false},
        {{"/f/d.csv", "sub/paket.ini"}, "/f/d.csv", "sub/paket.ini", false},  // relative to the current folder
        {{"a", "b", "c"}, "", "/opt/form/templates/standard.ini", true},
    };
    for (const auto& c : cases) {
        const formcore::FormStart start = formcore::ResolveCommandLine(c.arguments, folders);
        EXPECT_EQ(start.dataPath, c.data) << c.arguments.size();
        EXPECT_EQ(start.templatePath, c.templ) << c.arguments.size();
        EXPECT_EQ(start.standardForm, c.standard) << c.arguments.size();
    }
}

TEST(FormTemplateWrite, OneValueIsReplacedOrAddedAndTheRestKept)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"[GUI]\r\nFormName=A\r\ndatasource = old.csv\r\n[FORM]\r\nDeltaX=1\r\n",
         "[GUI]\r\nFormName=A\r\nDataSource=new.csv\r\n[FORM]\r\nDeltaX=1\r\n"},
        {"; form\r\n[gui]\r\nFormName=A\r\n\r\n[FORM]\r\nDeltaX=1\r\n",
         "; form\r\n[gui]\r\nFormName=A\r\nDataSource=new.csv\r\n\r\n[FORM]\r\nDeltaX=1\r\n"},
        {"[FORM]\nDeltaX=1\n", "[FORM]\nDeltaX=1\n[GUI]\nDataSource=new.csv\n"},
        {"", "[GUI]\r\nDataSource=new.csv\r\n"},
        {"[GUI]\r\n;DataSource=x\r\n", "[GUI]\r\n;DataSource=x\r\nDataSource=new.csv\r\n"},
        // Line ends as they are, mixed or missing at the end: only the value's line is new.
        {"[GUI]\nFormName=A\r\n[FORM]\r\nDeltaX=1", "[GUI]\nFormName=A\r\nDataSource=new.csv\n[FORM]\r\nDeltaX=1"},
        {"[GUI]\r\nFormName=A", "[GUI]\r\nFormName=A\r\nDataSource=new.csv"},
        {"[FORM]\r\nDeltaX=1", "[FORM]\r\nDeltaX=1\r\n[GUI]\r\nDataSource=new.csv\r\n"},
        {"[GUI]\r\nDataSource=old.csv\nFormName=A", "[GUI]\r\nDataSource=new.csv\nFormName=A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formcore::WithIniValue(c.before, "GUI", "DataSource", "new.csv"), c.after) << c.before;

    testsupport::TempDir dir;
    EXPECT_FALSE(formcore::WriteIniValue(dir.file("missing.ini"), "GUI", "DataSource", "x"));
    testsupport::writeFile(dir.file("t.ini"), cases[0].before);
    EXPECT_TRUE(formcore::WriteIniValue(dir.file("t.ini"), "GUI", "DataSource", "/data/y.csv"));
    EXPECT_EQ(formcore::FormIni::Load(dir.file("t.ini")).Text("gui", "DATASOURCE"), "/data/y.csv");
    EXPECT_EQ(testsupport::namesIn(dir.path()), (std::vector<std::string>{"t.ini"}));
}

// A template written on Windows in code page 1252 is read as such, and a value written into it
// keeps the file's encoding when the code page has its characters; else the file becomes UTF-8.
TEST(FormTemplateText, ACodePageTemplateIsReadAndWrittenInItsEncoding)
{
    const std::string cp1252 = "[Control0]\r\nContent=Stra\xDF" "e [Ort]\r\n[GUI]\r\nFormName=\xDC" "bersee\r\n";
    const std::string utf8 = "[Control0]\r\nContent=Stra\xC3\x9F" "e [Ort]\r\n[GUI]\r\nFormName=\xC3\x9C" "bersee\r\n";
    testsupport::TempDir dir;
    for (const std::string& text : {cp1252, utf8}) {
        testsupport::writeFile(dir.file("t.ini"), text);
        const formcore::FormIni ini = formcore::FormIni::Load(dir.file("t.ini"));
        EXPECT_EQ(ini.Text("GUI", "FormName"), "\xC3\x9C" "bersee") << text;
        EXPECT_EQ(ini.Text("Control0", "Content"), "Stra\xC3\x9F" "e [Ort]") << text;
    }

    const struct {
        std::string before, value, after;
    } cases[] = {
        {cp1252, "/d/K\xC3\xB6ln.csv", cp1252 + "DataSource=/d/K\xF6ln.csv\r\n"},
        {utf8, "/d/K\xC3\xB6ln.csv", utf8 + "DataSource=/d/K\xC3\xB6ln.csv\r\n"},
        // \xC5\x81 (a Polish letter) is not in the code page: the file becomes UTF-8 whole.
        {cp1252, "/d/\xC5\x81" "odz.csv", utf8 + "DataSource=/d/\xC5\x81" "odz.csv\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formcore::WithIniValue(c.before, "GUI", "DataSource", c.value), c.after) << c.value;
}

TEST(FormDataSource, BareNameOnlyInsideTheDataFolder)
{
    testsupport::TempDir dir;
    const FormFolders folders = FormFolders::FromProgramFolder(dir.sub("program"));
    std::filesystem::create_directories(folders.data);
    const struct {
        std::string path, value;
    } cases[] = {
        {folders.data + "d.csv", "d.csv"},
        {dir.path() + "program/templates/../data/e.csv", "e.csv"},
        {dir.path() + "other/d.csv", dir.path() + "other/d.csv"},
        {folders.data + "sub/d.csv", folders.data + "sub/d.csv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formcore::DataSourceValue(folders, c.path), c.value) << c.path;
}

TEST(FormInstallation, AppPathNamesAWorkingInstallation)
{
    testsupport::TempDir dir;
    ::setenv("RUR_REGISTRY_DIR", dir.sub("registry").c_str(), 1);
    ::setenv("RUR_PROGRAM_DIR", dir.sub("machine").c_str(), 1);  // the machine hive
    const std::string first = dir.sub("first").substr(0, dir.path().size() + 5);    // without closing '/'
    const std::string second = dir.sub("second").substr(0, dir.path().size() + 6);
    const auto appPath = [] {
        return win::RegistryKey(win::Hive::LocalMachine, formcore::kFormRegistryKey).text("AppPath").value_or("(none)");
    };
    const auto ship = [](const std::string& folder) {
        testsupport::writeFile(folder + "/rur.form", "#!/bin/sh\n");
        std::filesystem::permissions(folder + "/rur.form", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
    };
    // A folder without the program is not registered.
    EXPECT_EQ(formcore::RegisterFormPrinter(second), formcore::RegisterResult::NotShipped);
    EXPECT_EQ(appPath(), "(none)");
    // No entry: written, without the closing separator.
    ship(first);
    EXPECT_EQ(formcore::RegisterFormPrinter(first + "/"), formcore::RegisterResult::Written);
    EXPECT_EQ(appPath(), first);
    // A working installation is left alone.
    ship(second);
    EXPECT_EQ(formcore::RegisterFormPrinter(second), formcore::RegisterResult::Kept);
    EXPECT_EQ(appPath(), first);
    // The entry names a folder whose program is gone (a moved installation): replaced.
    std::filesystem::remove(first + "/rur.form");
    EXPECT_EQ(formcore::RegisterFormPrinter(second), formcore::RegisterResult::Written);
    EXPECT_EQ(appPath(), second);
    win::regCloseStores();
    ::unsetenv("RUR_REGISTRY_DIR");
    ::unsetenv("RUR_PROGRAM_DIR");
}
