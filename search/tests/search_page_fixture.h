// The search page hosted in a test form beside a stand-in of the main window's services made of
// real pieces: the connection "Contact::transaction_1" on a generated address database, the
// central write path for UpdateDB, the rights test with a login the test sets, and a registry
// in the test's own folder. The UI texts are those of the message sources.
#pragma once

#include "base/core/contact_services.h"
#include "base/journal/write_path.h"
#include "base/rights/id_marks.h"
#include "base/rights/login_info.h"
#include "base/rights/next_id.h"
#include "base/rights/user_rights.h"
#include "bench/search_data.h"
#include "data/tools/message_source.h"
#include "platform/data/wquery.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/testdriver.h"
#include "platform/forms/wapplication.h"
#include "platform/forms/wform.h"
#include "search/search_form.h"
#include "search/terms/search_term_texts.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace searchtest {

// Sets up a folder, a generated database, a connection and services for each test, and takes them
// down again in the reverse direction. The page reads and writes through StandInServices, which
// shares its connection with the fixture's own LogIn and Count. The services also keep the current
// record, the owner, the login and the log, so a test can read there what the page did. A test
// calls OpenPage first and then usually LogIn; a derived fixture changes the database size in its
// constructor, before SetUp reads it.
inline std::string ReadSource(const std::string& relative)
{
    // The path is joined without a separator, so RUR_SOURCE_DIR has to end in a slash. A file that
    // cannot be opened gives an empty text, not an error.
    std::ifstream in(std::string(RUR_SOURCE_DIR) + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps only a reference to the connection, which therefore has to outlive it; TearDown drops the
// services before it disconnects.
class StandInServices : public ContactServices {
public:
    StandInServices(WTransaction& connection, const std::string& journalDir)
        : journal_(journalDir), writePath_(connection, journal_, {}), connection_(connection) {}

    // CheckUserRight reads the login anew on each call, so a change by LogIn counts from the next
    // check on.
    apprights::LoginInfo login;
    // The ids handed out, in the fixture's registry.
    apprights::IdMarks idMarks{win::Hive::LocalMachine, "Software\\RUR\\rur.rorov"};
    std::vector<std::string> log;
    int modalCount = 0;

    bool UpdateDB(const std::string& statement) override { return writePath_.UpdateDB(statement); }
    // One unit, as the main window's batch.
    bool UpdateDBBatch(const std::vector<std::string>& statements) override {
        // When no batch could be opened there is nothing to roll back, so this path leaves without
        // RollbackBatch.
        if (!writePath_.BeginBatch())
            return false;
        // The first failing statement ends the batch: if the second of three fails, the first is
        // rolled back and the third is not tried.
        for (const auto& s : statements)
            if (!writePath_.UpdateDB(s)) {
                writePath_.RollbackBatch();
                return false;
            }
        return writePath_.CommitBatch();
    }
    // The open batch, as the main window's.
    bool BeginBatch() override { return writePath_.BeginBatch(); }
    bool CommitBatch() override { return writePath_.CommitBatch(); }
    void RollbackBatch() override { writePath_.RollbackBatch(); }
    WTransaction* GetTransaction() override { return &connection_; }
    unsigned GetNextId(const std::string& table, const std::string& column) override
    {
        // A single id is a block of one, so both calls draw on the same idMarks.
        return GetNextIds(table, column, 1);
    }
    unsigned GetNextIds(const std::string& table, const std::string& column, unsigned count) override
    {
        return apprights::GetNextId(connection_, table, column, 0, {}, &idMarks, count);
    }
    bool CheckUserRight(int operation) override {
        // The owner is the one last given to SetOwner, 0 and 0 before that, so the owner of a
        // record has to be set before its rights are tested.
        return apprights::CheckUserRight(login, operation, ownerUser_, ownerGroup_);
    }
    bool IsLoggedIn() const override { return login.IsLoggedIn(); }
    int GetUserId() const override { return login.UserId; }
    int GetDefaultGroupId() const override { return login.DefaultGroupId(); }
    // The id is stored as given, without a look at the database; 0 is also the state before a
    // record was chosen.
    bool SetAddressId(int id) override
    {
        addressId_ = id;
        return true;
    }
    int GetAddressId() const override { return addressId_; }
    bool SetPersonId(int id) override
    {
        personId_ = id;
        return true;
    }
    int GetPersonId() const override { return personId_; }
    void SetOwner(int user, int group) override { ownerUser_ = user; ownerGroup_ = group; }
    int GetOwnerUserId() const override { return ownerUser_; }
    int GetOwnerGroupId() const override { return ownerGroup_; }
    // The level is dropped, so lines of every level are kept, in the order they came in.
    void WriteDebugLog(std::string_view text, int) override { log.emplace_back(text); }
    void ResetIdleTimer() override {}
    // Counts nested modal states: two entries and one leave give 1, and a balanced sequence ends
    // where it began.
    bool ModalBusy(bool leaving) override { modalCount += leaving ? -1 : 1; return true; }
    void RegisterPopup(WForm*) override {}
    void UnregisterPopup(WForm*) override {}
    bool SetClipboardText(const std::string&) override { return true; }
    const apprights::LoginInfo* GetCurrentLogin() const override { return &login; }
    int GetPrimaryLanguage() const override { return 9; }
    win::Hive GetRegistryRoot() const override { return win::Hive::LocalMachine; }
    const std::string& GetProductKey() const override { return key_; }
    const std::string& GetSettingsKey() const override { return key_; }
    const std::string& GetProgramDirectory() const override { return programDir_; }
    int GetDatabaseVersion() const override { return 7; }

private:
    // Members are initialised in the order they are declared, so journal_ has to stay above
    // writePath_, which is constructed with it.
    journal::SqlJournal journal_;
    journal::WritePath writePath_;
    WTransaction& connection_;
    // Product key and settings key are both this one, and idMarks is constructed with the same
    // text, so a change here has to be made there too.
    std::string key_ = "Software\\RUR\\rur.rorov";
    std::string programDir_ = "/";
    int addressId_ = 0, personId_ = 0, ownerUser_ = 0, ownerGroup_ = 0;
};

class SearchPageTest : public ::testing::Test {
protected:
    static constexpr int kAddresses = 60;

    void SetUp() override
    {
        // Qt needs its application object before the first widget is made, so this comes before
        // everything else.
        EnsureGuiApplication();
        TestDriver::Reset();
        dir_ = temp_.directory();
        for (const char* sub : {"registry", "runtime", "program", "journal"})
            std::filesystem::create_directories(dir_ / sub);
        // The variables hold for the whole process. The final 1 overwrites the values of an
        // earlier test, which would still name that test's folder.
        setenv("RUR_REGISTRY_DIR", (dir_ / "registry").c_str(), 1);
        setenv("RUR_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        setenv("RUR_PROGRAM_DIR", (dir_ / "program").c_str(), 1);

        const std::string file = (dir_ / "address.DB").string();
        std::string error;
        ASSERT_TRUE(benchdata::CreateAddressDatabase(file, ReadSource("data/schema/address.sql"),
                                                     ReadSource("data/schema/seed.sql"), error)) << error;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        benchdata::GeneratorOptions options;
        // Read only here: a change to addresses_ after SetUp has no effect on the database.
        options.addresses = addresses_;
        const bool generated = benchdata::GenerateAddressData(db, options, error);
        // Closed before the result is checked, since a failed assertion leaves SetUp at once and
        // would leave this handle open. It also means the generator is done with the file when the
        // page's connection opens it.
        sqlite3_close(db);
        ASSERT_TRUE(generated) << error;

        connection_.SetName("Contact::transaction_1");
        connection_.SetDatabaseFile(file);
        ASSERT_TRUE(connection_.Connect());
        services_ = std::make_unique<StandInServices>(connection_, (dir_ / "journal").string());

        // Static, so the message sources are read and parsed once for the process and not for
        // every test.
        static const std::map<std::string, dbsource::MessageText> texts = [] {
            std::map<std::string, dbsource::MessageText> all;
            dbsource::SourceErrors errors;
            // A tag found in more than one source keeps the text read last, so export.txt wins
            // over app.txt and search.txt.
            for (const char* source : {"search.txt", "app.txt", "export.txt"})
                for (const auto& text : dbsource::parseMessageSource(ReadSource(std::string("data/messages/") + source),
                                                                     source, errors))
                    all[text.tag] = text;
            return all;
        }();
        SetUiTextLookup([this](const std::string& tag) {
            auto it = texts.find(tag);
            return it == texts.end() ? "???: " + tag : german_ ? it->second.german : it->second.english;
        });
    }

    void TearDown() override
    {
        // The page goes first, because it was created on the host and uses the services. Events
        // still queued are handled while services and connection exist.
        ClosePage();
        host_.reset();
        ProcessPendingEvents();
        services_.reset();
        connection_.Disconnect();
        // The lookup holds a pointer to this fixture, so it must not stay installed after the
        // test.
        SetUiTextLookup({});
        TestDriver::Reset();
    }

    // Creates the page on a host form, as the main window does: create, then the language.
    SearchForm& OpenPage()
    {
        // The host is made once and kept, so a test can close the page and open it again on the
        // same form.
        if (!host_) {
            host_ = std::make_unique<WForm>();
            WFormResource resource;
            resource.dialogRect = {0, 0, 440, 280};
            host_->SetFormResource(resource);
            EXPECT_TRUE(host_->Create());
        }
        // If a page is still open, the new one is constructed before the assignment destroys the
        // old one; references from an earlier OpenPage are invalid afterwards.
        page_ = std::make_unique<SearchForm>(*services_);
        SearchPageHooks hooks;
        page_->SetHooks(std::move(hooks));
        EXPECT_TRUE(page_->Create(host_.get()));
        page_->UpdateLanguageText(9);
        return *page_;
    }

    // The page opened and shown on its host in a window of 1200 by 800 pixels, laid out.
    SearchForm& OpenShownPage()
    {
        SearchForm& page = OpenPage();
        // The host gets its size first, because the page is then fitted to the client area that
        // results from it.
        host_->SetRect({0, 0, 1200, 800});
        page.SetRect(host_->GetClientRect());
        host_->Show();
        ProcessPendingEvents();
        return page;
    }

    // The program's end: the page is destroyed and stores its grid widths.
    void ClosePage() { page_.reset(); }

    void LogIn(int userId, bool own, bool group, bool all)
    {
        apprights::LoginInfo& login = services_->login;
        // Clearing first keeps rights and groups of an earlier login from mixing with the new
        // ones.
        login.Clear();
        login.UserId = userId;
        login.UserName = "user" + std::to_string(userId);
        login.Set(apprights::Right::OwnRead, own);
        login.Set(apprights::Right::GroupRead, group);
        login.Set(apprights::Right::AllRead, all);
        WQuery groups(&connection_);
        ASSERT_TRUE(groups.Open("select groupid from group_user_rel where userid = " + std::to_string(userId)
                                + " order by primgroup desc, groupid"));
        std::size_t slot = 0;
        // Groups beyond the slots of GroupIds are dropped. The query sorts by primgroup
        // descending, so the primary group comes first and is not among those lost.
        for (bool row = groups.MoveFirst(); row && slot < login.GroupIds.size(); row = groups.MoveNext())
            login.GroupIds[slot++] = static_cast<std::int32_t>(groups.GetLong(1));
    }

    // A number read by a statement of the test itself.
    std::int64_t Count(const std::string& sql)
    {
        WQuery query(&connection_);
        EXPECT_TRUE(query.Open(sql)) << sql;
        // No row gives -1, which sets it apart from a count of 0.
        return query.MoveFirst() ? query.GetLong(1) : -1;
    }

    // The commits the database file has seen: SQLite counts each one in the file's header.
    std::uint32_t CommitCount() const
    {
        // Reads the file itself and not through the connection, so asking for the count runs no
        // statement.
        std::ifstream in(dir_ / "address.DB", std::ios::binary);
        unsigned char bytes[4] = {};
        in.seekg(24);
        in.read(reinterpret_cast<char*>(bytes), 4);
        // The header stores the number with its highest byte first: the bytes 0, 0, 1, 2 give 1 *
        // 256 + 2 = 258. If nothing can be read, the bytes stay zero and so does the result.
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : TestDriver::GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    int addresses_ = kAddresses;  // generated for the test; a fixture of its own may set more
    bool german_ = false;  // the texts' language
    // Members are destroyed from the last to the first: page, host, services, connection, then the
    // folder. The order of these declarations therefore keeps each one alive as long as something
    // below it may use it.
    testsupport::TempDir temp_;
    std::filesystem::path dir_;
    WTransaction connection_;
    std::unique_ptr<StandInServices> services_;
    std::unique_ptr<WForm> host_;
    std::unique_ptr<SearchForm> page_;
};

}  // namespace searchtest
