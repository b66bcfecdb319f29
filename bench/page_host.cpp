// The page benchmarks' database, UI texts, offscreen application and host form.
#include "bench/page_host.h"

#include "base/ui/ui_text.h"
#include "bench/mail_data.h"
#include "bench/search_data.h"
#include "data/tools/message_source.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace pagebench {

namespace {

constexpr const char* kMainConnection = "Contact::transaction_1";

// A temporary folder, removed when the program ends.
struct TempFolder {
    std::string path;
    explicit TempFolder(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            Fail("mkdtemp");
        path = pattern + "/";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The English texts of every source in data/messages, by tag.
const std::map<std::string, std::string>& englishTexts()
{
    static const std::map<std::string, std::string> texts = [] {
        std::map<std::string, std::string> byTag;
        dbsource::SourceErrors errors;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(RUR_SOURCE_DIR) + "data/messages")) {
            if (entry.path().extension() != ".txt")
                continue;
            const std::string name = entry.path().filename().string();
            for (const auto& text :
                 dbsource::parseMessageSource(benchdata::ReadSource("data/messages/" + name), name, errors))
                byTag[text.tag] = text.english;
        }
        if (byTag.empty())
            Fail("no UI texts in data/messages");
        return byTag;
    }();
    return texts;
}

// What TakeDatabaseOptions read.
struct DatabaseOptions {
    std::string file;    // used as it is when set
    std::string folder;  // where generated databases are kept; a temporary folder when empty
    int mails = kMails;
};

DatabaseOptions& databaseOptions()
{
    static DatabaseOptions options;
    return options;
}

}  // namespace

void TakeDatabaseOptions(int& argc, char** argv)
{
    DatabaseOptions& options = databaseOptions();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--database=", 0) == 0) {
            options.file = arg.substr(11);
            if (!std::filesystem::is_regular_file(options.file))
                Fail("no database " + options.file);
        } else if (arg.rfind("--mails=", 0) == 0) {
            options.mails = std::atoi(arg.c_str() + 8);
            if (options.mails <= 0)
                Fail("--mails needs a number above 0");
        } else if (arg.rfind("--data=", 0) == 0) {
            options.folder = arg.substr(7) + "/";
            std::filesystem::create_directories(options.folder);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "benchmark setup failed: %s\n", what.c_str());
    std::exit(1);
}

std::string GeneratedDatabaseFile(const benchdata::GeneratorOptions& options, const benchdata::MailArchiveOptions* mails)
{
    static TempFolder temporary("rur-page-bench");
    const std::string& folder = databaseOptions().folder.empty() ? temporary.path : databaseOptions().folder;
    const std::string path = folder + "addresses-" + std::to_string(options.addresses) + "-" +
                             std::to_string(options.personsPerAddress) + "-" + std::to_string(options.historyPerAddress) +
                             "-" + std::to_string(options.followUpsPerAddress) + "-" +
                             std::to_string(options.crowdedAddress) + "-" + std::to_string(mails ? mails->mails : 0) +
                             ".DB";
    if (std::filesystem::exists(path))
        return path;
    // Made under another name and renamed when complete: a kept folder never holds half a file.
    const std::string making = path + ".making";
    std::filesystem::remove(making);
    std::string error;
    if (!benchdata::CreateAddressDatabase(making, benchdata::ReadSource("data/schema/address.sql"),
                                          benchdata::ReadSource("data/schema/seed.sql"), error))
        Fail(error);
    sqlite3* db = nullptr;
    if (sqlite3_open(making.c_str(), &db) != SQLITE_OK)
        Fail("open " + making);
    const bool generated = benchdata::GenerateAddressData(db, options, error) &&
                           (!mails || benchdata::GenerateMailArchive(db, *mails, error));
    sqlite3_close(db);
    if (!generated)
        Fail(error);
    std::filesystem::rename(making, path);
    return path;
}

const std::string& DatabaseFile()
{
    static const std::string file = [] {
        if (!databaseOptions().file.empty())
            return databaseOptions().file;
        benchdata::GeneratorOptions options;
        options.addresses = kAddresses;
        options.personsPerAddress = kPersonsPerAddress;
        options.historyPerAddress = kHistoryPerAddress;
        options.crowdedAddress = kCrowdedAddress;
        options.crowdedPersons = kCrowdedPersons;
        options.crowdedHistory = kCrowdedHistory;
        benchdata::MailArchiveOptions mails;
        mails.mails = databaseOptions().mails;
        mails.busyAddress = kCrowdedAddress;
        mails.sharedAddress = kSharedMailAddress;
        mails.sharedMails = kSharedMails;
        return GeneratedDatabaseFile(options, &mails);
    }();
    return file;
}

PageHost::PageHost() : PageHost(DatabaseFile()) {}

PageHost::PageHost(const std::string& databaseFile)
{
    static TempFolder registry("rur-page-bench-registry");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("RUR_UNATTENDED", "1", 1);
    setenv("RUR_REGISTRY_DIR", registry.path.c_str(), 1);
    EnsureGuiApplication();
    SetUiTextLookup([](const std::string& tag) {
        const auto& texts = englishTexts();
        const auto found = texts.find(tag);
        return found == texts.end() ? "???: " + tag : found->second;
    });
    connection_.SetName(kMainConnection);
    connection_.SetDatabaseFile(databaseFile);
    if (!connection_.Connect())
        Fail("connect " + databaseFile);
    services_ = std::make_unique<admintest::ServicesStandIn>(connection_);
    win::RegistryKey(services_->GetRegistryRoot(), services_->GetSettingsKey()).create();
    form_.SetFormResource({"Kontakt", {0, 0, 524, 290}, "8.Arial", false, true});
    form_.Create();
}

PageHost::~PageHost()
{
    form_.Destroy();
    services_.reset();
    SetUiTextLookup({});
}

}  // namespace pagebench
