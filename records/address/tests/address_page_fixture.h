// Fixture of the address page tests: the page hosted in a plain form beside a stand-in of the
// main window built from the real pieces (the connection "Contact::transaction_1" on a database
// made from the schema sources, the journalled write path, the rights test and the id source),
// the main window's two list queries, the UI texts of the built message database, and a sample
// address with its default person.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/sql_journal.h"
#include "base/journal/write_path.h"
#include "base/rights/login_info.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "base/text/db_message.h"
#include "base/ui/ui_text.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"
#include "platform/forms/wlists.h"
#include "platform/forms/wtextbox.h"
#include "records/address/address_form.h"
#include "records/address/core/tests/address_test_support.h"
#include "tests/support/hang_bound.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace addresstest {

inline constexpr int kSampleAddress = 100;
inline constexpr int kSamplePerson = 200;
inline constexpr int kReaderUser = 2;

// The main window as far as the page needs it, on real pieces.
class StandInServices : public ContactServices {
public:
    StandInServices(const std::string& programDirectory, const std::string& databaseFile)
        : journal_(programDirectory + "Sync/"),
          writePath_(transaction_, journal_, [this](std::string_view text, int level) { WriteDebugLog(text, level); }),
          programDirectory_(programDirectory)
    {
        transaction_.SetName("Contact::transaction_1");
        transaction_.SetDatabaseFile(databaseFile);
        transaction_.Connect();
        LogInAs(1, 1, true);
    }

    // Logs a user in; editor: every right, otherwise only the right to read.
    void LogInAs(int userId, int groupId, bool editor)
    {
        login.Clear();
        login.UserId = userId;
        login.UserName = userId == 1 ? "Administrator" : "Leser";
        login.GroupIds[0] = groupId;
        for (std::size_t right = 0; right < apprights::kRightCount; ++right)
            login.Rights[right] = editor || right % 5 == 0 ? 1 : 0;
    }

    bool UpdateDB(const std::string& statement) override
    {
        written.push_back(statement);
        return writePath_.UpdateDB(statement);
    }

    // All statements as one unit through the write path's batch, as the main window writes them.
    bool UpdateDBBatch(const std::vector<std::string>& statements) override
    {
        written.insert(written.end(), statements.begin(), statements.end());
        if (!writePath_.BeginBatch())
            return false;
        for (const std::string& statement : statements) {
            if (!writePath_.UpdateDB(statement)) {
                writePath_.RollbackBatch();
                return false;
            }
        }
        return writePath_.CommitBatch();
    }

    WTransaction* GetTransaction() override { return &transaction_; }
    unsigned GetNextId(const std::string& table, const std::string& column) override
    {
        return apprights::GetNextId(transaction_, table, column, clientNumber, {});
    }
    int GetSyncClientId() const override { return clientNumber; }
    bool CheckUserRight(int operation) override
    {
        return apprights::CheckUserRight(login, operation, ownerUser_, ownerGroup_);
    }
    bool IsLoggedIn() const override { return login.IsLoggedIn(); }
    int GetUserId() const override { return login.UserId; }
    int GetDefaultGroupId() const override { return login.DefaultGroupId(); }

    bool SetAddressId(int addressId) override
    {
        addressId_ = addressId;
        return true;
    }
    int GetAddressId() const override { return addressId_; }
    bool SetPersonId(int personId) override
    {
        personId_ = personId;
        return true;
    }
    int GetPersonId() const override { return personId_; }
    void SetOwner(int ownerUserId, int ownerGroupId) override
    {
        ownerUser_ = ownerUserId;
        ownerGroup_ = ownerGroupId;
    }
    int GetOwnerUserId() const override { return ownerUser_; }
    int GetOwnerGroupId() const override { return ownerGroup_; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }

    void WriteDebugLog(std::string_view text, int level) override
    {
        std::function<void(std::string_view)> watch;
        {
            std::lock_guard lock(logMutex_);
            log_.push_back(std::to_string(level) + " " + std::string(text));
            watch = logWatch_;
        }
        if (watch)
            watch(text);  // outside the lock: a watch may hold its thread while others log
    }
    // Sees every log line as it is written, on the thread that writes it. It may be set while
    // threads log; a line being written as it is replaced may still reach the one before, so
    // what a watch uses is held by the watch itself.
    void SetLogWatch(std::function<void(std::string_view text)> watch)
    {
        std::lock_guard lock(logMutex_);
        logWatch_ = std::move(watch);
    }
    std::vector<std::string> LogLines()
    {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    void ResetIdleTimer() override {}
    bool ModalBusy(bool) override { return true; }
    void RegisterPopup(WForm*) override {}
    void UnregisterPopup(WForm*) override {}
    bool SetClipboardText(const std::string&) override { return true; }
    int GetPrimaryLanguage() const override { return language; }
    win::Hive GetRegistryRoot() const override { return win::Hive::CurrentUser; }
    const std::string& GetProductKey() const override { return settingsKey_; }
    const std::string& GetSettingsKey() const override { return settingsKey_; }
    const std::string& GetProgramDirectory() const override { return programDirectory_; }
    int GetDatabaseVersion() const override { return databaseVersion; }

    journal::SqlJournal& journal() { return journal_; }
    WTransaction& transaction() { return transaction_; }

    apprights::LoginInfo login;
    int clientNumber = 0;
    int language = 7;
    int databaseVersion = 7;
    std::vector<std::string> written;  // every statement handed to the write path, in order

private:
    WTransaction transaction_;
    journal::SqlJournal journal_;
    journal::WritePath writePath_;
    std::string programDirectory_;
    std::string settingsKey_ = "Software\\RUR\\rur.rorov";
    int addressId_ = 0;
    int personId_ = 0;
    int ownerUser_ = 0;
    int ownerGroup_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::function<void(std::string_view text)> logWatch_;
};

// Runs the posted events until the condition holds; false when it does not within the time,
// which only bounds a hang (a loaded machine may take many seconds for a thread's work).
inline bool pumpUntil(const std::function<bool()>& condition, int milliseconds = testsupport::kHangBoundMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void pump()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

class AddressPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).create();
        seedSample();
        openMainWindowLists();
        // The main window's post-code connection, found by name when the layout binds its query.
        zipcityConnection_.SetName("Contact::transaction_zipcity");
        loadTexts(7);
        beforePageCreated();

        host_.SetFormResource({"Kontakt", {0, 0, 524, 273}, "8.Arial", false, true});
        host_.Create();
        page_.SetAddressDatabase(addresscore::DatabaseLocation::OfFile(database_));
        page_.SetHooks(hooks());
        ASSERT_TRUE(page_.Create(&host_));
        page_.SetRect(host_.GetClientRect());
        page_.UpdateLanguageText(7);
        selectSample();
    }

    void TearDown() override
    {
        page_.Destroy();
        host_.Destroy();
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    // The database made from the schema sources, with the journal's folder beside it.
    static std::string makeDatabase(const TempFolder& folder)
    {
        const std::string database = folder.programDirectory() + "Database/qortarvo_database.DB";
        createAddressDatabase(database);
        std::filesystem::create_directories(folder.programDirectory() + "Sync");
        return database;
    }

    // What a test changes before the page is created.
    virtual void beforePageCreated() {}

    virtual AddressPageHooks hooks()
    {
        AddressPageHooks hooks;
        hooks.splashMessage = [this](const std::string& text) { splashLines.push_back(text); };
        hooks.openUrl = [this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        };
        hooks.moveRecord = [this](AddressMove move) { moves.push_back(move); };
        hooks.addressDeleted = [this](int addressId) { deletedAddresses.push_back(addressId); };
        return hooks;
    }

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
        const std::string error = runScript(services_->transaction(), sql);
        ASSERT_TRUE(error.empty()) << error << "\n" << sql;
    }

    std::string db(const std::string& sql) { return value(services_->transaction(), sql); }

    // A company in Bregenz with its default person, owned by the administrator's group, with
    // one entry in each lookup list.
    void seedSample()
    {
        exec("INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTOWNREAD, RIGHTGROUPREAD, RIGHTALLREAD) "
             "VALUES (2, 'Leser', 1, 1, 1);"
             "INSERT INTO AREA (AREAID, AREANAME) VALUES (5, 'Vorarlberg');"
             "INSERT INTO BRANCHE (BRANCHID, BRANCHNAME) VALUES (7, 'Holzbau');"
             "INSERT INTO TITLE (TITLEID, TITLETEXT, TITLETEXTADDR) VALUES (1, 'Dr.', 'Dr.');"
             "INSERT INTO ANREDE (REFID, REFTEXT) VALUES (1, 'Herr');"
             "INSERT INTO ADDRESSTYPE (TYPEID, TYPENAME) VALUES (1, 'Kunde');"
             "INSERT INTO ADDRESSCATEGORY (CATEGORYID, CATEGORYNAME) VALUES (1, 'Handwerk');"
             "INSERT INTO COMPANYSIZE (SIZEID, SIZEVALUE) VALUES (1, '10-50');"
             "INSERT INTO INTERESTGROUP (INTERESTGROUPID, INTERESTNAME) VALUES (1, 'Messen');"
             "INSERT INTO ABC_GROUP (ABC_ID, ABC_NAME) VALUES (1, 'A');"
             "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, DATECREATED, DATECHANGED, CUSTOMERNO, COMPANYNAME, "
             "ADDRESSLINE2, STREET, ZIP_STREET, CITY, CCODEID, COUNTY, VATNO, WWW, INFO, PRIVATE, TYPEID, "
             "CATEGORYID, SIZEID, BRANCHID, INTERESTGROUPID1, ABC_ID, AREAID, STATUSNEW, STATUSMAILING, "
             "STATUSACTIVE, STATUSMAILINGONCE) VALUES (100, 1, 1, '2024-03-01 09:15:00.000', "
             "'2024-03-04 16:40:00.000', 'K-1042', 'Holzbau Fink GmbH', 'Zimmerei und Dachdeckerei', "
             "'Arlbergstraße 12', '6900', 'Bregenz', 2, 'Vorarlberg', 'ATU12345678', 'www.holzbau-fink.at', "
             "'Rückruf wegen Angebot Dachstuhl.', 0, 1, 1, 1, 7, 1, 1, 5, 1, 0, 1, 0);"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, TITLEID, REFID, FIRSTNAME, SURNAME, "
             "SALUTTEXT, PHONE1, PHONE2, FAX, MOBILE, EMAIL) VALUES (200, 100, 1, 1, 1, 'Martin', 'Fink', "
             "'Sehr geehrter Herr Dr. Fink', '+43 5574 4711', '+43 5574 4712', '+43 5574 4719', "
             "'+43 664 1234567', 'm.fink@holzbau-fink.at');");
    }

    void openMainWindowLists()
    {
        countryCodes_.SetName("Contact::query_countrycode");
        countryCodes_.SetTransactionName("Contact::transaction_1");
        countryCodes_.Open("SELECT  COUNTRYCODE.CCODEID, COUNTRYCODE.CODE\nFROM DBA.COUNTRYCODE COUNTRYCODE\n"
                           "ORDER BY COUNTRYCODE.CODE\n");
        types_.SetName("Contact::query_types");
        types_.SetTransactionName("Contact::transaction_1");
        types_.Open("SELECT  ADDRESSTYPE.TYPEID, ADDRESSTYPE.TYPENAME\nFROM DBA.ADDRESSTYPE ADDRESSTYPE\n"
                    "ORDER BY ADDRESSTYPE.TYPENAME\n");
    }

    void selectSample()
    {
        services_->SetAddressId(kSampleAddress);
        services_->SetPersonId(kSamplePerson);
        services_->SetOwner(1, 1);
        page_.GotSelected();
        services_->written.clear();
    }

    template <class T>
    T* control(const char* name)
    {
        return dynamic_cast<T*>(page_.FindControl(name));
    }

    // Types a text into a box as a user does: focus in, edit, focus out.
    void typeInto(const char* name, const std::string& text)
    {
        auto* box = control<WTextBox>(name);
        ASSERT_NE(box, nullptr) << name;
        TestDriver::FocusIn(box);
        TestDriver::SetText(box, text);
        TestDriver::FocusOut(box);
        pump();
    }

    std::vector<std::string> messageTexts()
    {
        std::vector<std::string> texts;
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    TempFolder folder_;
    // The database and the services exist before the page that is given them.
    std::string database_ = makeDatabase(folder_);
    std::unique_ptr<StandInServices> services_ =
        std::make_unique<StandInServices>(folder_.programDirectory(), database_);
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WQuery countryCodes_;
    WQuery types_;
    WTransaction zipcityConnection_;
    WForm host_;
    AddressForm page_{*services_};
    std::vector<std::string> openedUrls;
    std::vector<AddressMove> moves;
    std::vector<int> deletedAddresses;
    std::vector<std::string> splashLines;
};

}  // namespace addresstest
