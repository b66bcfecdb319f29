// Fixture of the history page tests: the page hosted in a plain form beside the address tests'
// stand-in of the main window (real connection, journalled write path, rights test, ids), the
// UI texts of the built message database, and a sample address with two persons, two history
// types and two entries.
#pragma once

#include "platform/win/clock.h"
#include "platform/win/tests/manual_clock.h"
#include "history/report_form.h"
#include "records/address/tests/address_page_fixture.h"

#include "platform/data/dialect.h"
#include "platform/forms/wgrid.h"

namespace historytest {

using addresstest::pump;

// Reads the files in the directory whose names begin with "SQL" and returns their whole contents
// in path order. An empty result means no such file lies there; a missing directory throws.
inline std::vector<std::string> journalTexts(const std::string& directory)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().filename().string().rfind("SQL", 0) == 0)
            files.push_back(entry.path());
    // directory_iterator promises no order, so the sort makes the result repeatable. It compares
    // names as text: "SQL10" would come before "SQL2".
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& file : files) {
        // Binary mode hands over the bytes as they were written, line ends included, so tests can
        // compare them exactly.
        std::ifstream in(file, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return texts;
}

class ReportPageTest : public ::testing::Test {
protected:
    // The steps build on each other: the database file exists before the services open it, the
    // rows go in through the services' transaction, and texts and host form are ready before the
    // page is created in them.
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        database_ = folder_.programDirectory() + "Database/qortarvo_database.DB";
        addresstest::createAddressDatabase(database_);
        std::filesystem::create_directories(folder_.programDirectory() + "Sync");
        services_ = std::make_unique<addresstest::StandInServices>(folder_.programDirectory(), database_);
        win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).create();
        // Entry 10 has no type (NULL) and belongs to the default person 200; entry 11 has type 1,
        // person 201 and a text with an odd "\r\r\n" line end. Address 101 has an empty company
        // name, no persons and no entries, which gives tests an empty case.
        exec("INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (100, 1, 1, 'Holzbau Fink GmbH');"
             "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME) VALUES (101, 1, 1, '');"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, FIRSTNAME, SURNAME) "
             "VALUES (200, 100, 1, 'Martin', 'Fink'), (201, 100, 0, 'Anna', 'Berger');"
             "INSERT INTO REPORTTYPE (TYPEID, TYPENAME) VALUES (1, 'Besuch'), (2, 'Telefonat');"
             "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, TYPEID, USERID, DATECREATED, DATECHANGED, "
             "REPORTTEXT) VALUES (10, 100, 200, NULL, 1, '2024-02-01 10:00:00.000', '2024-02-01 10:05:00.000', "
             "'Erstes Gespräch'), (11, 100, 201, 1, 1, '2024-03-01 09:30:00.000', '2024-03-02 08:00:00.000', "
             "'Besuch vor Ort \r\r\nmit Anna');");
        loadTexts(7);
        host_.SetFormResource({"Kontakt", {0, 0, 524, 290}, "8.MS Sans Serif", false, true});
        host_.Create();
        page_ = std::make_unique<ReportForm>(*services_);
        ReportPageHooks hooks;
        // Stands in for opening a file: it notes the path and returns openResult as it is at the
        // time of the call, so a test can set it to false beforehand to play a failed opening.
        hooks.openFile = [this](const std::string& path) {
            openedFiles.push_back(path);
            return openResult;
        };
        page_->SetHooks(hooks);
        ASSERT_TRUE(page_->Create(&host_));
        page_->SetRect(host_.GetClientRect());
        page_->UpdateLanguageText(7);
        selectAddress(100);
    }

    // The page goes before the form that hosts it. The text lookup captures this fixture and must
    // be replaced before messages_ ends, and the program clock is reset in case a test installed
    // its own.
    void TearDown() override
    {
        page_.reset();
        host_.Destroy();
        SetUiTextLookup({});
        win::SetProgramClock(nullptr);
        TestDriver::Reset();
    }

    // Sets the ids first, because GotSelected tells the page to take up the selection from the
    // services. What this causes is then cleared from written and the test driver, so a test sees
    // only the effects of its own later steps.
    void selectAddress(int addressId)
    {
        services_->SetAddressId(addressId);
        services_->SetPersonId(0);
        services_->SetOwner(1, 1);
        page_->GotSelected();
        pump();
        services_->written.clear();
        TestDriver::Reset();
    }

    // Can be called again for another language: the connection is opened once and then reused.
    // Read-only access keeps the built message database unchanged.
    void loadTexts(int language)
    {
        messages_.SetTransaction(&messageConnection_);
        messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        if (!messageConnection_.IsConnected())
            messageConnection_.Connect();
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }

    void exec(const std::string& sql)
    {
        // A failed assertion leaves only this function, so the calling test or SetUp runs on after
        // it.
        const std::string error = addresstest::runScript(services_->transaction(), sql);
        ASSERT_TRUE(error.empty()) << error << "\n" << sql;
    }

    std::string db(const std::string& sql) { return addresstest::value(services_->transaction(), sql); }

    template <class T>
    T* control(const char* name)
    {
        // Null when the control found is not a T, so a wrong type shows up as a null pointer.
        return dynamic_cast<T*>(page_->FindControl(name));
    }

    // Selects the grid row of the entry.
    void selectEntry(std::int64_t reportId)
    {
        auto* grid = control<WGrid>("grid_report");
        // Makes each row current in turn and asks the page which entry that is, so it works in
        // whatever order the grid lists them. On success the matching row stays current.
        for (int row = 0; row < grid->GetRowCount(); ++row) {
            grid->SetCurrentRow(row);
            if (page_->GetCurrentReportId() == reportId)
                return;
        }
        FAIL() << "entry " << reportId << " is not listed";
    }

    std::vector<std::string> messageTexts()
    {
        std::vector<std::string> texts;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    std::string text(const char* tag) { return messages_.GetMessage(tag); }

    // Members end in reverse order, so the folder outlives the services whose files lie in it.
    addresstest::TempFolder folder_;
    std::string database_;
    std::unique_ptr<addresstest::StandInServices> services_;
    // Declared before messages_, which keeps a pointer to it.
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WForm host_;
    std::unique_ptr<ReportForm> page_;
    std::vector<std::string> openedFiles;
    bool openResult = true;
};

}  // namespace historytest
