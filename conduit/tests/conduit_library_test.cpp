// libMorlakon.so loaded as the sync driver loads it: the argument checks of its entry points
// as one table, and the three kinds of sync run over a handheld of ".pdb" files.
#include "conduit/tests/conduit_fixture.h"

#include "conduit/address_app_info.h"
#include "conduit/address_record.h"
#include "conduit/hotsync/handheld.h"
#include "conduit/pdb_file.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace conduittest {
namespace {

// Loads the built conduit library at run time and calls it only through its exported C entry
// points, looked up by name. The base fixture prepares the database and the registry first; the
// library is opened after that and closed before they are torn down. The argument table runs
// without a bound sync host, while the sync runs bind a simulated handheld, open the conduit and
// then judge it by the handheld's calls, its log and the address book file it saved. Who is
// configured as the sync user decides which addresses of the office reach that file.
class ConduitLibrary : public ConduitFixture {
protected:
    void SetUp() override
    {
        ConduitFixture::SetUp();
        // RTLD_NOW resolves all undefined functions while loading, so a missing dependency fails
        // here with dlerror() and not in the middle of a sync. RTLD_LOCAL keeps the library's
        // symbols out of the lookup of other libraries.
        library_ = dlopen(RUR_PROGRAM_DIR_BUILT "libMorlakon.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so the handle can still be null
        // here.
        if (library_ != nullptr)
            dlclose(library_);
        ConduitFixture::TearDown();
    }
    template <class F>
    F entry(const char* name)
    {
        auto* found = reinterpret_cast<F>(dlsym(library_, name));
        // ASSERT_NE returns without a value and so cannot stand in a function that returns F; the
        // name in the message tells which symbol is absent.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // One sync run of the given type over the handheld.
    std::int32_t sync(hotsync::Handheld& handheld, std::int32_t type)
    {
        // Binding has to come before opening: without a host the open call answers
        // RUR_CONDUIT_NO_HOST, as the argument table shows. Each run binds its own handheld again,
        // so the library does not go on using the services of one from an earlier block.
        EXPECT_EQ(entry<RurBindSyncHostFn>(RUR_BIND_SYNC_HOST)(&handheld.Services()), RUR_SYNC_OK);
        RurSyncProperties properties{};
        properties.syncType = type;
        properties.remoteDatabase = handheld.RemoteDatabase("AddressDB");
        // The open call refuses a null manager, so the address of a local integer stands in for
        // one.
        int manager = 0;
        return entry<RurOpenConduitFn>(RUR_OPEN_CONDUIT)(&manager, &properties);
    }

    void* library_ = nullptr;
};

TEST_F(ConduitLibrary, ArgumentChecksOfTheEntryPoints)
{
    const auto name = entry<RurGetConduitNameFn>(RUR_GET_CONDUIT_NAME);
    const auto info = entry<RurGetConduitInfoFn>(RUR_GET_CONDUIT_INFO);
    const auto cfg = entry<RurCfgConduitFn>(RUR_CFG_CONDUIT);
    const auto configure = entry<RurConfigureConduitFn>(RUR_CONFIGURE_CONDUIT);
    const auto open = entry<RurOpenConduitFn>(RUR_OPEN_CONDUIT);
    char buffer[32];
    // The two requests differ only in their second number, so the refusal of the bad one can come
    // from nothing else.
    RurConduitInfoRequest good{1, 80}, bad{1, 81};
    RurCfgConduitInfo record{};
    RurSyncProperties properties{};
    struct Case {
        const char* what;
        std::function<std::int32_t()> call;
        std::int32_t expected;
    };
    // The calls are stored as lambdas and run one by one in the loop below, after the buffer has
    // been refilled. Rows share `record`, so a version set by one row is still there for the next;
    // the cfg rows that test type and version therefore set it themselves. The last row needs a
    // library without a host, so no row may call sync().
    const Case cases[] = {
        {"name, no buffer", [&] { return name(nullptr, 10); }, RUR_CONDUIT_NO_BUFFER},
        {"name, length 0", [&] { return name(buffer, 0); }, RUR_CONDUIT_BAD_SIZE},
        {"info, no buffer", [&] { std::uint32_t n = 4; return info(1, nullptr, nullptr, &n); }, RUR_CONDUIT_NO_BUFFER},
        {"info, no size", [&] { return info(1, nullptr, buffer, nullptr); }, RUR_CONDUIT_NO_SIZE},
        {"info 0, no request", [&] { std::uint32_t n = 32; return info(0, nullptr, buffer, &n); }, RUR_CONDUIT_NO_RECORD},
        {"info 0, request not {1, 80}", [&] { std::uint32_t n = 32; return info(0, &bad, buffer, &n); }, RUR_CONDUIT_BAD_REQUEST},
        {"info 0, size 0", [&] { std::uint32_t n = 0; return info(0, &good, buffer, &n); }, RUR_CONDUIT_BAD_SIZE},
        {"info 1, size 2", [&] { std::uint32_t n = 2; return info(1, nullptr, buffer, &n); }, RUR_CONDUIT_BAD_SIZE},
        {"info 5", [&] { std::uint32_t n = 4; return info(5, nullptr, buffer, &n); }, RUR_CONDUIT_BAD_INFO_TYPE},
        {"cfg, no record", [&] { std::uint32_t n = 352; return cfg(0, nullptr, &n); }, RUR_CONDUIT_NO_RECORD},
        {"cfg, no size", [&] { return cfg(0, &record, nullptr); }, RUR_CONDUIT_CFG_NO_SIZE},
        {"cfg, size 351", [&] { std::uint32_t n = 351; return cfg(0, &record, &n); }, RUR_CONDUIT_CFG_BAD_SIZE},
        {"cfg, type 1", [&] { std::uint32_t n = 352; record.version = 1; return cfg(1, &record, &n); }, RUR_CONDUIT_CFG_BAD_TYPE},
        {"cfg, version 2", [&] { std::uint32_t n = 352; record.version = 2; return cfg(0, &record, &n); }, RUR_CONDUIT_CFG_BAD_VERSION},
        {"configure, no record", [&] { return configure(nullptr); }, RUR_CONDUIT_NO_RECORD},
        {"open, no manager", [&] { return open(nullptr, &properties); }, RUR_CONDUIT_CANCELLED},
        {"open before the driver bound", [&] { int m = 0; return open(&m, &properties); }, RUR_CONDUIT_NO_HOST},
    };
    for (const Case& c : cases) {
        // Refilling before each call makes a single written byte visible, even a terminating zero
        // at the start of the buffer.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(c.call(), c.expected) << c.what;
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'x')) << c.what << ": nothing written";
    }
    EXPECT_EQ(record.syncNew, 0) << "no check wrote the record";
    // This test configures no user, so a stored value could only have come from one of the calls
    // above.
    EXPECT_FALSE(productKey().text(conduit::kPalmSyncUserValue)) << "no check showed the dialog";
}

TEST_F(ConduitLibrary, NameVersionAndInformation)
{
    // Ten bytes hold exactly the nine characters of "rur.rorov" and the closing zero. Comparing
    // the whole buffer, not a C string, also proves that the zero is in the last byte.
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(entry<RurGetConduitNameFn>(RUR_GET_CONDUIT_NAME)(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("rur.rorov", 9) + '\0');
    EXPECT_EQ(entry<RurGetConduitVersionFn>(RUR_GET_CONDUIT_VERSION)(), 0x101u);
    const auto info = entry<RurGetConduitInfoFn>(RUR_GET_CONDUIT_INFO);
    char name[40];
    // The size goes in as the capacity of the buffer, here 40 bytes; a size of 0 is refused in the
    // argument table.
    std::uint32_t size = sizeof name;
    RurConduitInfoRequest request{1, 80};
    EXPECT_EQ(info(0, &request, name, &size), 0);
    EXPECT_STREQ(name, "rur.rorov Address Sync");
    // Types 1 and 2 answer with a 32-bit number and not a text, so they take a buffer of four
    // bytes and no request.
    for (const auto& [type, value] : {std::pair{1, 0x500u}, std::pair{2, 3u}}) {
        std::uint32_t word = 0, four = 4;
        EXPECT_EQ(info(type, nullptr, &word, &four), 0);
        EXPECT_EQ(word, value) << type;
    }
}

TEST_F(ConduitLibrary, SyncRunsOfEachType)
{
    configureUser(kAnna);
    {  // do nothing: one log line, no call of the sync manager
        // Each block uses a folder of its own, so no address book of an earlier block is found by
        // a later one.
        hotsync::Handheld handheld(dir_.sub("nothing"));
        EXPECT_EQ(sync(handheld, RUR_SYNC_DO_NOTHING), 0);
        EXPECT_EQ(handheld.Calls(), (std::vector<std::string>{"log"}));
        EXPECT_EQ(handheld.Log(), (std::vector<std::string>{"-1: rur.rorov Address Sync - sync configured to Do Nothing"}));
    }
    {  // open and close: a missing address book is created, nothing is written
        hotsync::Handheld handheld(dir_.sub("open"));
        EXPECT_EQ(sync(handheld, RUR_SYNC_OPEN_CLOSE), 0);
        // "open" comes before "create" because the conduit first tries the existing address book
        // and creates one only when that fails. Registering and unregistering enclose the whole
        // run.
        EXPECT_EQ(handheld.Calls(),
                  (std::vector<std::string>{"register", "log", "open", "create", "close", "log", "unregister"}));
        conduit::PdbDatabase db;
        std::string error;
        ASSERT_TRUE(conduit::loadPdbFile(handheld.FileOf("AddressDB"), db, error)) << error;
        EXPECT_EQ(db.name, "AddressDB");
        EXPECT_EQ(db.creator, "addr");
        EXPECT_EQ(db.type, "DATA");
        EXPECT_TRUE(db.records.empty());
    }
    {  // export, and an export that fails still ends with the close
        hotsync::Handheld handheld(dir_.sub("export"));
        EXPECT_EQ(sync(handheld, RUR_SYNC_EXPORT), 0);
        conduit::PdbDatabase db;
        std::string error;
        ASSERT_TRUE(conduit::loadPdbFile(handheld.FileOf("AddressDB"), db, error)) << error;
        // Anna has only the own right and owns just address 10. Its persons 100 and 104 give the
        // two records.
        EXPECT_EQ(db.records.size(), 2u);
        // User 99 has no row in KONTAKTUSER, so this export over the same handheld cannot find its
        // user.
        configureUser(kMissing);
        EXPECT_EQ(sync(handheld, RUR_SYNC_EXPORT), 0);
        // The log grows over both runs: the second pair of lines belongs to the failed export and
        // equals the first.
        EXPECT_EQ(handheld.Log(), (std::vector<std::string>{"19: rur.rorov Address Sync", "20: rur.rorov Address Sync",
                                                             "19: rur.rorov Address Sync", "20: rur.rorov Address Sync"}));
        // The file is read again from disk: the failed run must leave the two records of the first
        // export in place.
        ASSERT_TRUE(conduit::loadPdbFile(handheld.FileOf("AddressDB"), db, error)) << error;
        EXPECT_EQ(db.records.size(), 2u);
    }
}

TEST_F(ConduitLibrary, TheExportSpeaksTheProgramsLanguageWhateverTheSystemsLocale)
{
    // The administrator's all right brings in address 12, whose type 3 has an empty name, and
    // person 100, the only one with a birth date. Both are needed for the checks below.
    configureUser(kAdmin);
    // No locale of the system: only the program's setting tells the language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        ::unsetenv(name);
    struct Case {
        int language;
        const char* unassigned;  // the category of an address without a type name
        const char* birthDateLabel;
        const char* birthDate;   // Jürgen Müller's, 1960-03-31
    };
    // Setting 7 gives the German texts and date order, 9 the English ones.
    const Case cases[] = {
        {7, "nicht abgelegt", "Geburtstag", "31.03.1960"},
        {9, "not assigned", "Birth Date", "03/31/1960"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The library stays loaded between the two cases, so the second one also proves that the
        // language is read anew and not kept from the first run.
        ASSERT_EQ(productKey().setNumber("Language", static_cast<std::uint32_t>(c.language)), win::RegStatus::Ok);
        hotsync::Handheld handheld(dir_.sub("language" + std::to_string(c.language)));
        ASSERT_EQ(sync(handheld, RUR_SYNC_EXPORT), 0);
        conduit::PdbDatabase db;
        std::string error;
        ASSERT_TRUE(conduit::loadPdbFile(handheld.FileOf("AddressDB"), db, error)) << error;
        conduit::AddressAppInfo info;
        ASSERT_TRUE(conduit::readAddressAppInfo(db.appInfo, info, error)) << error;
        // The search covers all category slots, because the test does not depend on which slot the
        // unassigned category gets.
        EXPECT_NE(std::find(info.categoryNames.begin(), info.categoryNames.end(), c.unassigned), info.categoryNames.end());
        EXPECT_EQ(info.labels[conduit::kCustom3], c.birthDateLabel);
        // All birth dates are collected, not just the first. The other four persons have NULL
        // there, so the list must hold exactly one entry.
        std::vector<std::string> birthDates;
        for (const conduit::PdbRecord& record : db.records) {
            conduit::UnpackedAddress address;
            ASSERT_TRUE(conduit::unpackAddressRecord(record.data, address, error)) << error;
            if (!address.fields[conduit::kCustom3].empty())
                birthDates.push_back(address.fields[conduit::kCustom3]);
        }
        EXPECT_EQ(birthDates, std::vector<std::string>{c.birthDate});
    }
}

}  // namespace
}  // namespace conduittest
