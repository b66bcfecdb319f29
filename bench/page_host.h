// The surroundings of a page in the page benchmarks: a generated database of 10,000, 100,000 or
// 1,000,000 addresses (the one in the middle crowded) and 100,000 archived mails on the main
// connection's name, the English UI texts read from data/messages, an offscreen application with
// its registry in a temporary folder, the small stand-in of the services and a plain host form.
#pragma once

#include "base/testsupport/services_stand_in.h"
#include "bench/mail_data.h"
#include "bench/search_data.h"
#include "platform/data/wtransaction.h"
#include "platform/forms/wform.h"

#include <memory>
#include <string>

namespace pagebench {

inline constexpr int kAddresses = 100000;
// The sizes the page benchmarks run at, the argument of each case.
inline constexpr int kSizes[] = {10000, 100000, 1000000};
inline constexpr int kPersonsPerAddress = 3;
inline constexpr int kHistoryPerAddress = 5;
inline constexpr int kCrowdedAddress = kAddresses / 2;
inline constexpr int kCrowdedPersons = 50;
inline constexpr int kCrowdedHistory = 1000;
// The mail archive: the crowded address's persons are on every mail, one person of the shared
// address is a copy recipient of kSharedMails of them.
inline constexpr int kMails = 100000;
inline constexpr int kSharedMailAddress = 1234;
inline constexpr int kSharedMails = 2000;

// Ends the benchmark program with the reason.
[[noreturn]] void Fail(const std::string& what);

// Takes the options of the database out of a benchmark program's arguments before the benchmark
// library reads the rest; call before any database is asked for. `--data=DIR`: the folder where
// generated databases stay for the next run (by default a temporary one removed when the program
// ends); `--database=FILE`: an existing database in place of the generated ones; `--mails=N`: the
// archive's size (kMails by default). Ends the program when a value is wrong.
void TakeDatabaseOptions(int& argc, char** argv);

// The crowded address of the database of that size: the one in the middle.
constexpr int CrowdedAddress(int addresses) { return addresses / 2; }

// The generated database file of that many addresses, made at its first use (or found from an
// earlier run in the kept folder), or the file given with --database.
const std::string& DatabaseFile(int addresses = kAddresses);
// A database generated with other options, with a mail archive when one is asked for; the same
// options give the same file name.
std::string GeneratedDatabaseFile(const benchdata::GeneratorOptions& options,
                                  const benchdata::MailArchiveOptions* mails = nullptr);

// Everything a page needs around it. One host at a time: the connection carries the main
// connection's name, which the pages' queries look up.
class PageHost {
public:
    PageHost();
    explicit PageHost(const std::string& databaseFile);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    WForm& form() { return form_; }
    admintest::ServicesStandIn& services() { return *services_; }

private:
    WTransaction connection_;
    std::unique_ptr<admintest::ServicesStandIn> services_;
    WForm form_;
};

// A page created on its own host in English, its grid laid out. Page is the page class with
// ShowHeaderLine() calling the handler of its delayed header line.
template <class Page>
struct HostedPage {
    PageHost host;
    Page page{host.services()};

    explicit HostedPage(const std::string& databaseFile = DatabaseFile()) : host(databaseFile)
    {
        if (!page.Create(&host.form()))
            Fail("the page was not created");
        page.SetRect(host.form().GetClientRect());
        page.UpdateLanguageText(9);
    }

    // The main window moved to the address (the stand-in knows no current person, so a page
    // shows the default person) and the page shows it with its header line.
    void show(int addressId)
    {
        host.services().SetAddressId(addressId);
        page.GotSelected();
        page.ShowHeaderLine();
    }
};

}  // namespace pagebench
