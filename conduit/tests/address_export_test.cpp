// The export run against a real address database and a handheld of ".pdb" files: who gets
// which addresses, that nothing on the handheld changes for a user who may not extract, the
// categories and labels, the fields of one record, and a failed write.
#include "conduit/tests/conduit_fixture.h"

#include "conduit/address_app_info.h"
#include "conduit/address_record.h"
#include "conduit/hotsync/handheld.h"
#include "conduit/morlakon/address_export.h"
#include "conduit/morlakon/entry_points.h"
#include "platform/win/named_event.h"

#include <algorithm>
#include <cstring>

namespace conduittest {
namespace {

using morlakon::ExportEnd;

// Runs the address export for different users and checks the result by reading the handheld's
// database file back. exportFor configures the user, opens or creates the database, exports and
// closes; load and lastNames then turn the file into values to compare. The tests share the
// fixture's address data, while each case uses a handheld in a directory of its own, so no records
// carry over between cases. Message boxes collect in one member across runs, so a test that counts
// them after a second run has to clear it first.
class AddressExport : public ConduitFixture {
protected:
    // Opens (creating) the address book, runs the export, closes; the boxes shown are kept.
    ExportEnd exportFor(int userId, hotsync::Handheld& handheld, bool german = false)
    {
        configureUser(userId);
        const RurSyncHost& host = handheld.Services();
        morlakon::ExportContext context;
        context.host = &host;
        context.german = german;
        context.box = [this](const std::string& text, bool) { boxes.push_back(text); };
        std::uint8_t handle = 0;
        const std::uint32_t remote = handheld.RemoteDatabase("AddressDB");
        // A new handheld has no such database, so the first run creates it and takes the handle
        // from the request. A later run on the same handheld opens the existing one.
        if (host.openDatabase(remote, 0, &handle, 0xC0) != RUR_SYNC_OK) {
            RurCreateDatabase create{};
            std::strcpy(create.name, "AddressDB");
            create.creator = morlakon::kAddressCreator;
            create.type = morlakon::kAddressType;
            EXPECT_EQ(host.createDatabase(&create), RUR_SYNC_OK);
            handle = create.handle;
        }
        const ExportEnd end = morlakon::ExportAddresses(handle, context);
        // The database is closed whatever the export returned, so the tests can load the file
        // after a refused or failed run too.
        EXPECT_EQ(host.closeDatabase(handle), RUR_SYNC_OK);
        return end;
    }
    conduit::PdbDatabase load(hotsync::Handheld& handheld)
    {
        conduit::PdbDatabase db;
        std::string error;
        // The ASSERT macros need a function returning void, so a failed load is only recorded here
        // and an empty database is returned.
        EXPECT_TRUE(conduit::loadPdbFile(handheld.FileOf("AddressDB"), db, error)) << error;
        return db;
    }
    static std::vector<std::string> lastNames(const conduit::PdbDatabase& db)
    {
        std::vector<std::string> names;
        for (const conduit::PdbRecord& record : db.records) {
            conduit::UnpackedAddress address;
            std::string error;
            EXPECT_TRUE(conduit::unpackAddressRecord(record.data, address, error)) << error;
            names.push_back(address.fields[conduit::kLastName]);
        }
        return names;
    }
    std::vector<std::string> boxes;
};

TEST_F(AddressExport, EachUserGetsExactlyTheAddressesHeMayExtract)
{
    struct Case {
        int user;
        ExportEnd end;
        std::vector<std::string> names;  // by person id
    };
    // The names are compared as a sequence, so a wrong order fails as well as a missing or extra
    // address.
    const Case cases[] = {
        {kAdmin, ExportEnd::Done, {"Müller", "Schmidt", "Weber", "Koch", "Müller-Lang"}},
        {kAnna, ExportEnd::Done, {"Müller", "Müller-Lang"}},
        {kBernd, ExportEnd::Done, {"Schmidt", "Koch"}},
    };
    for (const Case& c : cases) {
        hotsync::Handheld handheld(dir_.sub("handheld" + std::to_string(c.user)));
        EXPECT_EQ(exportFor(c.user, handheld), c.end) << c.user;
        EXPECT_EQ(lastNames(load(handheld)), c.names) << c.user;
        EXPECT_TRUE(boxes.empty()) << c.user;
        // The named event must be gone once the run has ended; the refused and the failed run
        // below are held to the same rule.
        EXPECT_FALSE(win::namedEventExists(morlakon::kExportEvent));
    }
}

TEST_F(AddressExport, AUserWhoMayNotExtractChangesNothingOnTheHandheld)
{
    struct Case {
        int user;
        ExportEnd end;
        const char* box;
    };
    // Two kinds of refusal: a user who exists but has no usable right, and one for whom there is
    // no row. Id 0 belongs to the second kind; it is also what ReadPalmSyncUserId gives when no
    // number is stored.
    const Case cases[] = {
        {kCarl, ExportEnd::NoExtractRight, "does not have the right to extract"},  // group right, no group
        {kDora, ExportEnd::NoExtractRight, "does not have the right to extract"},
        {kMissing, ExportEnd::UserNotFound, "was not found"},
        {0, ExportEnd::UserNotFound, "was not found"},
    };
    for (const Case& c : cases) {
        hotsync::Handheld handheld(dir_.sub("handheld" + std::to_string(c.user)));
        // The handheld must hold something first, or "nothing changed" would also be true of an
        // export that wiped it.
        ASSERT_EQ(exportFor(kAnna, handheld), ExportEnd::Done);  // the handheld holds Anna's two
        const conduit::PdbDatabase before = load(handheld);
        boxes.clear();
        // The call list keeps growing over both runs, so the calls of the second are those from
        // this position on.
        const std::size_t callsBefore = handheld.Calls().size();
        EXPECT_EQ(exportFor(c.user, handheld), c.end) << c.user;
        const std::vector<std::string> calls(handheld.Calls().begin() + static_cast<long>(callsBefore),
                                             handheld.Calls().end());
        // Both calls come from exportFor itself. The export must therefore refuse before it writes
        // the app info, purges the records or writes one.
        EXPECT_EQ(calls, (std::vector<std::string>{"open", "close"})) << c.user;
        const conduit::PdbDatabase after = load(handheld);
        EXPECT_EQ(after.appInfo, before.appInfo) << c.user;
        EXPECT_EQ(lastNames(after), lastNames(before)) << c.user;
        ASSERT_EQ(boxes.size(), 1u) << c.user;
        EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
        EXPECT_FALSE(win::namedEventExists(morlakon::kExportEvent));
    }
}

TEST_F(AddressExport, CategoriesFromTheAddressTypesAndTheCustomLabelsInBothLanguages)
{
    for (const bool german : {false, true}) {
        hotsync::Handheld handheld(dir_.sub(german ? "de" : "en"));
        ASSERT_EQ(exportFor(kAdmin, handheld, german), ExportEnd::Done);
        const conduit::PdbDatabase db = load(handheld);
        conduit::AddressAppInfo info;
        std::string error;
        ASSERT_TRUE(conduit::readAddressAppInfo(db.appInfo, info, error)) << error;
        const std::string unassigned = german ? "nicht abgelegt" : "not assigned";
        EXPECT_EQ(info.categoryNames[0], unassigned);  // type 0 has a blank name
        EXPECT_EQ(info.categoryNames[1], "Kunde");
        EXPECT_EQ(info.categoryNames[2], "Lieferant");
        EXPECT_EQ(info.categoryNames[3], unassigned);
        for (std::size_t i = 0; i < conduit::kCategoryCount; ++i) {
            // The four used slots have the ids 0x80 to 0x83; the slots from 4 on have id 0 and, as
            // checked below, no name.
            EXPECT_EQ(info.categoryIds[i], i < 4 ? 0x80 + i : 0u) << i;
            if (i >= 4) {
                EXPECT_EQ(info.categoryNames[i], "") << i;
            }
        }
        // The end of the range is exclusive, so one is added to include the fourth custom label.
        const std::vector<std::string> labels(info.labels.begin() + conduit::kCustom1,
                                              info.labels.begin() + conduit::kCustom4 + 1);
        const std::vector<std::string> expected =
            german ? std::vector<std::string>{"WWW", "Rang", "Geburtstag", "Definiert 4"}
                   : std::vector<std::string>{"WWW", "Rank", "Birth Date", "Custom 4"};
        EXPECT_EQ(labels, expected);
        std::vector<int> categories;
        for (const conduit::PdbRecord& record : db.records)
            categories.push_back(record.category);
        // In the order of the records: Schmidt is in category 2, Weber in 3 and the other three in
        // 1.
        EXPECT_EQ(categories, (std::vector<int>{1, 2, 3, 1, 1}));
    }
}

TEST_F(AddressExport, TheFieldsOfOneRecord)
{
    for (const bool german : {false, true}) {
        hotsync::Handheld handheld(dir_.sub(german ? "de" : "en"));
        ASSERT_EQ(exportFor(kAnna, handheld, german), ExportEnd::Done);
        const conduit::PdbDatabase db = load(handheld);
        ASSERT_EQ(db.records.size(), 2u);
        conduit::UnpackedAddress address;
        std::string error;
        ASSERT_TRUE(conduit::unpackAddressRecord(db.records[0].data, address, error)) << error;
        EXPECT_EQ(address.options, conduit::kAddressOptions);
        // Fields not set here stay empty, so the comparison also fails when the export fills a
        // field it should leave out. Only the date in the third custom field depends on the
        // language.
        conduit::AddressFields expected;
        expected[conduit::kLastName] = "Müller";
        expected[conduit::kFirstName] = "Jürgen";
        expected[conduit::kCompany] = "Müller GmbH";
        expected[conduit::kPhone1] = "030 1234";
        expected[conduit::kPhone5] = "jm@mueller.example";
        expected[conduit::kAddress] = "Hauptstraße 1";
        expected[conduit::kCity] = "Berlin";
        expected[conduit::kZip] = "10115";
        expected[conduit::kCustom3] = german ? "31.03.1960" : "03/31/1960";
        expected[conduit::kNote] = "Address-Info:\nStammkunde\nseit 1999\n";
        EXPECT_EQ(address.fields, expected);
        EXPECT_EQ(db.records[0].uniqueId, 1u);
        // The id follows the place in this export: the same person is the fifth record when kAdmin
        // exports, but the second here.
        EXPECT_EQ(db.records[1].uniqueId, 2u);
    }
}

TEST_F(AddressExport, AFailedWriteStopsTheRunAndKeepsTheRecordsBeforeIt)
{
    hotsync::Handheld handheld(dir_.sub("handheld"));
    // The third write fails. Two records are then on the handheld, and the call count of three
    // shows that the run neither tried that record again nor went on to the remaining two.
    handheld.FailRecordWrite(3);
    EXPECT_EQ(exportFor(kAdmin, handheld), ExportEnd::WriteFailed);
    EXPECT_EQ(lastNames(load(handheld)), (std::vector<std::string>{"Müller", "Schmidt"}));
    EXPECT_EQ(std::count(handheld.Calls().begin(), handheld.Calls().end(), "writeRecord"), 3);
    EXPECT_FALSE(win::namedEventExists(morlakon::kExportEvent));
}

}  // namespace
}  // namespace conduittest
