// Fixture of the person page tests: the page hosted in a plain form beside the address page
// tests' stand-in of the main window (the real connection "Contact::transaction_1", journalled
// write path, rights test and id source), the UI texts of the built message database, and
// three sample addresses with their persons and history.
#pragma once

#include "records/address/tests/address_page_fixture.h"
#include "records/person/person_form.h"

namespace persontest {

using addresstest::pump;

// Sets up the person page for a test and offers the helpers to move, type and look at the result.
// SetUp builds a database in a temporary folder, starts the services on it, seeds the rows, loads
// the UI texts, and then creates the page inside a host form. Tests act through select() and
// typeInto(), which pump the events before they return, and read back through db(), dbRows(),
// messageTexts() and the recorded statements. The ids below are those used by seed(), so the two
// must change together.
inline constexpr int kCompany = 100;       // default person 200, person 201 with two entries
inline constexpr int kOtherCompany = 101;  // default person 210
inline constexpr int kTwoDefaults = 102;   // default persons 220 and 221, person 222 with an entry
inline constexpr int kForeign = 103;       // owned by another user and group

using Services = addresstest::StandInServices;

class PersonPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        TestDriver::Reset();
        database_ = folder_.programDirectory() + "Database/qortarvo_database.DB";
        // The database file has to exist before the services are built on it, and the Sync folder
        // is where the journal test later looks for its files.
        addresstest::createAddressDatabase(database_);
        std::filesystem::create_directories(folder_.programDirectory() + "Sync");
        services_ = std::make_unique<Services>(folder_.programDirectory(), database_);
        win::RegistryKey(win::Hive::CurrentUser, services_->GetSettingsKey()).create();
        // Seeding goes through the connection of the services, so it has to follow their creation;
        // select() at the end of SetUp needs the seeded rows.
        seed();
        loadTexts(7);
        host_.SetFormResource({"Kontakt", {0, 0, 524, 273}, "8.Arial", false, true});
        host_.Create();
        page_ = std::make_unique<PersonForm>(*services_);
        // hooks() is virtual and is called here rather than in a constructor, so the version of a
        // derived fixture takes effect. The hooks are in place before the page creates its
        // controls.
        page_->SetHooks(hooks());
        ASSERT_TRUE(page_->Create(&host_));
        page_->SetRect(host_.GetClientRect());
        page_->UpdateLanguageText(7);
        select(kCompany, 201);
    }

    void TearDown() override
    {
        // The page is a child of the host form and holds a reference to the services, so it goes
        // first.
        page_->Destroy();
        page_.reset();
        host_.Destroy();
        // The lookup installed by loadTexts() captures this fixture and must not outlive it.
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    virtual PersonPageHooks hooks()
    {
        PersonPageHooks hooks;
        // Records the URL and reports success, so a test opens nothing on the desktop.
        hooks.openUrl = [this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        };
        return hooks;
    }

    void loadTexts(int language)
    {
        messages_.SetTransaction(&messageConnection_);
        // The texts come from the built program folder, not from the temporary one, and are opened
        // read-only because test runs share that file. The access mode is set before connecting.
        messageConnection_.SetDatabaseFile(RUR_PROGRAM_DIR_BUILT "Database/Message.DB");
        messageConnection_.SetAccessMode(WTransaction::AccessMode::ReadOnly);
        // The test for an open connection lets loadTexts() be called again with another language.
        if (!messageConnection_.IsConnected())
            messageConnection_.Connect();
        messages_.UpdateMessages(language);
        SetUiTextLookup([this](const std::string& tag) { return messages_.GetMessage(tag); });
    }

    void exec(const std::string& sql)
    {
        const std::string error = addresstest::runScript(services_->transaction(), sql);
        // A failing script ends just this helper, not the test that called it; the failure is
        // still reported together with the SQL.
        ASSERT_TRUE(error.empty()) << error << "\n" << sql;
    }

    std::string db(const std::string& sql) { return addresstest::value(services_->transaction(), sql); }
    std::vector<std::string> dbRows(const std::string& sql) { return addresstest::rows(services_->transaction(), sql); }

    void seed()
    {
        // Other code depends on these values: the owner columns of ADDRESS are repeated in
        // select(), the fixed DATECHANGED shows whether an address was touched, and the title and
        // REFID of person 201 determine the salutation the surname test expects.
        exec("INSERT INTO TITLE (TITLEID, TITLETEXT, TITLETEXTADDR) VALUES (1, 'Dr.', 'Dr.');"
             "INSERT INTO ANREDE (REFID, REFTEXT) VALUES (1, 'Herr'), (2, 'Frau');"
             "INSERT INTO RANG (RANGID, RANGVALUE, RANGTEXT) VALUES (3, 1, 'Geschäftsführung'), (4, 2, 'Abteilung');"
             "INSERT INTO FUNCTIONEXTERNAL (FUNCID, FUNCNAME) VALUES (5, 'Einkauf');"
             "INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTOWNREAD, RIGHTGROUPREAD, RIGHTALLREAD) "
             "VALUES (2, 'Leser', 1, 1, 1), (3, 'Fremd', 1, 1, 1);"
             "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, DATECHANGED, COMPANYNAME) VALUES "
             "(100, 1, 1, '2024-03-04 16:40:00.000', 'Holzbau Fink GmbH'),"
             "(101, 1, 1, '2024-03-04 16:40:00.000', 'Seehotel Lindau'),"
             "(102, 1, 1, '2024-03-04 16:40:00.000', 'Doppelt AG'),"
             "(103, 3, 7, '2024-03-04 16:40:00.000', 'Fremdfirma');"
             "INSERT INTO PERSON (PERSONID, ADDRESSID, DEFAULTPERSON, TITLEID, REFID, RANGID, FIRSTNAME, SURNAME, "
             "SALUTTEXT, PHONE1, EMAIL, BIRTHDATE) VALUES "
             "(200, 100, 1, 1, 1, NULL, 'Martin', 'Fink', 'Sehr geehrter Herr Dr. Fink', '+43 5574 4711', "
             "'m.fink@holzbau-fink.at', NULL),"
             "(201, 100, 0, 1, 1, 3, 'Anna', 'Berger', '', '+43 5574 4720', 'a.berger@holzbau-fink.at', "
             "'1980-05-17'),"
             "(210, 101, 1, NULL, 2, NULL, 'Sabine', 'See', '', NULL, NULL, NULL),"
             "(220, 102, 1, NULL, NULL, NULL, 'Erste', 'Eins', '', NULL, NULL, NULL),"
             "(221, 102, 1, NULL, NULL, NULL, 'Zweite', 'Zwei', '', NULL, NULL, NULL),"
             "(222, 102, 0, NULL, NULL, NULL, 'Dritte', 'Drei', '', NULL, NULL, NULL),"
             "(230, 103, 1, NULL, NULL, NULL, 'Frieda', 'Fremd', '', NULL, NULL, NULL);"
             "INSERT INTO REPORT (REPORTID, ADDRESSID, PERSONID, REPORTTEXT) VALUES "
             "(1, 100, 201, 'Angebot'), (2, 100, 201, 'Rückruf'), (3, 102, 222, 'Besuch');");
    }

    // The main window's record cursor moved to the address and person; the page is current.
    void select(int addressId, int personId)
    {
        services_->SetAddressId(addressId);
        services_->SetPersonId(personId);
        // Mirrors the seeded ADDRESS rows: user 3 and group 7 for address 103, user 1 and group 1
        // for the others. A new address with another owner needs its case here.
        services_->SetOwner(addressId == kForeign ? 3 : 1, addressId == kForeign ? 7 : 1);
        page_->GotSelected();
        pump();
        // Drops whatever the move itself has written, so a later check sees just the statements of
        // the action under test.
        services_->written.clear();
    }

    template <class T>
    T* control(const char* name)
    {
        // A control of another type gives null, so a wrong template argument shows up as a null
        // pointer.
        return dynamic_cast<T*>(page_->FindControl(name));
    }

    void typeInto(const char* name, const std::string& text)
    {
        auto* box = control<WTextBox>(name);
        ASSERT_NE(box, nullptr) << name;
        TestDriver::FocusIn(box);
        TestDriver::SetText(box, text);
        // Leaving the box is what makes the page take over the text; without this step and the
        // pump the edit would stay pending.
        TestDriver::FocusOut(box);
        pump();
    }

    std::vector<std::string> messageTexts()
    {
        std::vector<std::string> texts;
        // Holds the boxes recorded since the last TestDriver::Reset(), which is why looping tests
        // reset between cases.
        for (const TestDriver::MessageBoxRecord& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Members are destroyed in reverse order: the services, which hold the database connection, go
    // before the folder with the file, and messages_ goes before the connection it points to. Keep
    // this order when adding members.
    addresstest::TempFolder folder_;
    std::string database_;
    std::unique_ptr<Services> services_;
    WTransaction messageConnection_;
    apptext::DBMessage messages_;
    WForm host_;
    std::unique_ptr<PersonForm> page_;
    std::vector<std::string> openedUrls;
};

}  // namespace persontest
