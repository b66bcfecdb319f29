// The page benchmarks' database, UI texts, offscreen application and host form.
#include "bench/page_host.h"

#include "base/ui/ui_text.h"
#include "bench/mail_data.h"
#include "bench/search_data.h"
#include "data/tools/message_source.h"
#include "platform/forms/wapplication.h"
#include "platform/win/registry.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace pagebench {

namespace {

// Prepares what a page benchmark runs on: a database file, the English texts and a host form with
// its connection and services. Command-line options are stored first, because the database files
// and their folder are made on first request and remembered from then on. A host then sets up the
// environment, application, text lookup, connection, services and form in that order, since the
// later ones build on the earlier. A setup step that fails ends the process through Fail.
constexpr const char* kMainConnection = "Contact::transaction_1";

// A temporary folder removed when the program ends, or a given one that stays.
struct TempFolder {
    // Ends with a slash, so a file name can be appended directly.
    std::string path;
    bool kept = false;
    // Chosen for a string literal; a std::string selects the constructor below, whose folder is
    // not removed.
    explicit TempFolder(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
        // mkdtemp replaces the six X in place, which is why it gets the string's own writable
        // buffer.
        if (!::mkdtemp(pattern.data()))
            Fail("mkdtemp");
        path = pattern + "/";
    }
    explicit TempFolder(const std::string& given) : path(given + "/"), kept(true)
    {
        std::filesystem::create_directories(given);
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw for a file system error, which would end
        // the program from inside a destructor.
        std::error_code ignored;
        if (!kept)
            std::filesystem::remove_all(path, ignored);
    }
};

// Returns the pointer itself by reference, so that TakeDatabaseOptions can put a given folder in
// its place.
std::unique_ptr<TempFolder>& dataFolder()
{
    static std::unique_ptr<TempFolder> folder;
    if (!folder)
        folder = std::make_unique<TempFolder>("rur-page-bench");
    return folder;
}

// What TakeDatabaseOptions read besides the folder.
struct DatabaseOptions {
    std::string file;  // used as it is when set
    int mails = kMails;
};

DatabaseOptions& databaseOptions()
{
    static DatabaseOptions options;
    return options;
}

// The English texts of every source in data/messages, by tag.
const std::map<std::string, std::string>& englishTexts()
{
    // Read once, at the first lookup, and kept for the whole process. A tag that occurs twice
    // keeps the text read last.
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

}  // namespace

void Fail(const std::string& what)
{
    std::fprintf(stderr, "benchmark setup failed: %s\n", what.c_str());
    // std::exit still destroys the static objects, so a temporary data folder is removed after a
    // failure too; local objects of the callers are not destroyed.
    std::exit(1);
}

void TakeDatabaseOptions(int& argc, char** argv)
{
    DatabaseOptions& options = databaseOptions();
    // Arguments not taken here move down over the taken ones, after the program name: from "bench
    // --mails=500 --benchmark_filter=x" the filter becomes argv[1] and argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--database=", 0) == 0) {
            options.file = arg.substr(11);
            if (!std::filesystem::is_regular_file(options.file))
                Fail("no database " + options.file);
        } else if (arg.rfind("--mails=", 0) == 0) {
            // atoi gives 0 for text that does not start with a number, so the check below refuses
            // that as well.
            options.mails = std::atoi(arg.c_str() + 8);
            if (options.mails <= 0)
                Fail("--mails needs a number above 0");
        } else if (arg.rfind("--data=", 0) == 0) {
            // The call of dataFolder() may first make a temporary folder; the assignment then
            // destroys it, which removes it again.
            dataFolder() = std::make_unique<TempFolder>(arg.substr(7));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

std::string GeneratedDatabaseFile(const benchdata::GeneratorOptions& options, const benchdata::MailArchiveOptions* mails)
{
    // The counts in the name tell the databases apart: 100000 addresses with 3 persons and 5
    // history entries start with "addresses-100000-3-5-". A file already there is returned
    // unchanged, and without an archive the last number is 0.
    const std::string path = dataFolder()->path + "addresses-" + std::to_string(options.addresses) + "-" +
                             std::to_string(options.personsPerAddress) + "-" + std::to_string(options.historyPerAddress) +
                             "-" + std::to_string(options.followUpsPerAddress) + "-" +
                             std::to_string(options.crowdedAddress) + "-" + std::to_string(mails ? mails->mails : 0) +
                             ".DB";
    if (std::filesystem::exists(path))
        return path;
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    // The mail generator looks up persons by address, so it needs a database in which they are
    // already stored. Without an archive the callback just reports success.
    const auto archive = [mails](sqlite3* db, std::string& why) {
        return !mails || benchdata::GenerateMailArchive(db, *mails, why);
    };
    if (!benchdata::MakeAddressDatabaseFile(path, options, error, archive))
        Fail(error);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::fprintf(stderr, "generated %d addresses in %.1f s\n", options.addresses, took.count());
    return path;
}

const std::string& DatabaseFile(int addresses)
{
    // A given file serves each size asked for; the number of addresses is then ignored.
    if (!databaseOptions().file.empty())
        return databaseOptions().file;
    // A std::map does not move its entries when it grows, so references handed out for one size
    // stay valid when another is added. Callers keep such references.
    static std::map<int, std::string> files;
    std::string& file = files[addresses];
    if (file.empty()) {
        benchdata::GeneratorOptions options;
        options.addresses = addresses;
        options.personsPerAddress = kPersonsPerAddress;
        options.historyPerAddress = kHistoryPerAddress;
        options.crowdedAddress = CrowdedAddress(addresses);
        options.crowdedPersons = kCrowdedPersons;
        options.crowdedHistory = kCrowdedHistory;
        benchdata::MailArchiveOptions mails;
        mails.mails = databaseOptions().mails;
        // The mails belong to the same address that is crowded with persons and history, for
        // example 50000 of 100000.
        mails.busyAddress = options.crowdedAddress;
        mails.sharedAddress = kSharedMailAddress;
        mails.sharedMails = kSharedMails;
        file = GeneratedDatabaseFile(options, &mails);
    }
    return file;
}

PageHost::PageHost() : PageHost(DatabaseFile()) {}

PageHost::PageHost(const std::string& databaseFile)
{
    // Static, so hosts created one after another share one registry folder until the program ends.
    static const TempFolder registry("rur-page-bench-registry");
    // The 0 keeps a platform already set in the environment, while the other two variables are
    // overwritten. Qt reads the platform when the application is created, so this has to come
    // first.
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
    // The form goes first, while the services and the connection still exist; connection_ itself
    // is destroyed after this body.
    form_.Destroy();
    services_.reset();
    SetUiTextLookup({});
}

}  // namespace pagebench
