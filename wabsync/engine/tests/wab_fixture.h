// Fixture of the address-book mirror's tests: temporary program, registry and runtime folders, a
// copy of the built address database registered as the data source "DARedavadu", an office of
// users with every mix of read rights, and an address-book folder.
#pragma once

#include "base/testsupport/address_database.h"
#include "base/testsupport/temp_dir.h"
#include "platform/data/wtransaction.h"
#include "platform/win/registry.h"
#include "wabsync/engine/sync_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace wabtest {

// The users of the office.
enum User : int {
    kAnna = 2,   // own and group read, in group 2
    kBernd = 3,  // all read
    kCarl = 4,   // group read, in no group
    kDora = 5,   // no read right
    kOwner = 9,  // owns the addresses nobody else may read
};

class WabFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        databaseFile_ = testsupport::installAddressDatabase(dir_);
        win::regSetValue(win::Hive::LocalMachine, wabsync::kProductKey, wabsync::kFolderValue,
                         win::RegValue::ofText(folder_));
        connection_.SetDatabaseFile(databaseFile_);
        ASSERT_TRUE(connection_.Connect());
        const auto user = [](int id, const char* name, int own, int group, int all) {
            return "INSERT INTO KONTAKTUSER (USERID, USERNAME, RIGHTOWNREAD, RIGHTGROUPREAD, RIGHTALLREAD) VALUES (" +
                   std::to_string(id) + ", '" + name + "', " + std::to_string(own) + ", " + std::to_string(group) +
                   ", " + std::to_string(all) + ");\n";
        };
        std::string sql = user(kAnna, "anna", 1, 1, 0) + user(kBernd, "bernd", 0, 0, 1) + user(kCarl, "carl", 0, 1, 0) +
                          user(kDora, "dora", 0, 0, 0) + user(kOwner, "owner", 1, 0, 0);
        sql += "INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (2, 'Vertrieb'), (3, 'Technik');\n"
               "INSERT INTO GROUP_USER_REL (GROUPID, USERID) VALUES (2, 2), (3, 9);\n";
        run(sql);
    }
    void TearDown() override { win::regCloseStores(); }

    void run(const std::string& sql)
    {
        ASSERT_TRUE(connection_.ExecuteDirect(sql)) << connection_.GetErrors().front().Message << "\n" << sql;
    }

    // `readable` addresses that anna may read (every other one by her own id, the rest by her
    // group) with `perAddress` persons each, then `hidden` addresses of another user and group
    // with one person each. Status flags: new on even addresses, mailing on every third,
    // mailing once on every fifth, active on every seventh. Person ids count from 1000.
    void addOffice(int readable, int perAddress, int hidden)
    {
        std::string sql;
        int personId = 1000;
        for (int a = 1; a <= readable + hidden; ++a) {
            const bool mine = a <= readable;
            const int userId = mine ? (a % 2 ? kAnna : kOwner) : kOwner;
            const int groupId = mine ? (a % 2 ? 3 : 2) : 3;
            sql += "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, STREET, ZIP_STREET, CITY, CCODEID, "
                   "WWW, INFO, STATUSNEW, STATUSMAILING, STATUSMAILINGONCE, STATUSACTIVE) VALUES (" +
                   std::to_string(a) + ", " + std::to_string(userId) + ", " + std::to_string(groupId) +
                   ", 'Firma " + std::to_string(a) + " GmbH', 'Straße " + std::to_string(a) + "', '" +
                   std::to_string(10000 + a) + "', 'Köln', 1, 'https://firma" + std::to_string(a) +
                   ".example', 'Notiz; mit, Zeichen\\nzweite Zeile', " + std::to_string(a % 2 == 0) + ", " +
                   std::to_string(a % 3 == 0) + ", " + std::to_string(a % 5 == 0) + ", " + std::to_string(a % 7 == 0) +
                   ");\n";
            for (int p = 0; p < (mine ? perAddress : 1); ++p, ++personId) {
                sql += "INSERT INTO PERSON (PERSONID, ADDRESSID, SURNAME, FIRSTNAME, EMAIL, PHONE1, BIRTHDATE) VALUES (" +
                       std::to_string(personId) + ", " + std::to_string(a) + ", 'Müller" + std::to_string(personId) +
                       "', 'Jürgen', 'p" + std::to_string(personId) + "@firma.example', '0221 " +
                       std::to_string(personId) + "', '1970-03-15');\n";
            }
        }
        run(sql);
    }

    testsupport::TempDir dir_;
    std::string databaseFile_;
    std::string folder_ = dir_.path() + "book";  // made by the first run
    WTransaction connection_;
};

}  // namespace wabtest
