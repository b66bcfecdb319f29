// Fixture of the conduit tests: a temporary program, registry and runtime folder, a copy of the
// built address database registered as the data source "DARedavadu", and a small office in it:
// users with every mix of extract rights, groups, address types, addresses and their persons.
#pragma once

#include "base/testsupport/address_database.h"
#include "base/testsupport/temp_dir.h"
#include "conduit/rights/palm_sync_user.h"
#include "platform/data/wtransaction.h"
#include "platform/secret/password_hash.h"
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace conduittest {

// The users of the office; each one's password is his name backwards.
enum User : int {
    kAdmin = 1,   // all right (the built-in administrator)
    kAnna = 2,    // own right only
    kBernd = 3,   // own and group right, in group 2
    kCarl = 4,    // group right, in no group
    kDora = 5,    // no extract right
    kMissing = 99,
};

class ConduitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::useSystemFolders(dir_);
        databaseFile_ = testsupport::installAddressDatabase(dir_);
        connection_.SetDatabaseFile(databaseFile_);
        ASSERT_TRUE(connection_.Connect());
        const auto user = [](int id, const char* name, const char* password, int own, int group, int all) {
            return "INSERT INTO KONTAKTUSER (USERID, USERNAME, PASSWORD, RIGHTOWNEXTRACT, RIGHTGROUPEXTRACT, "
                   "RIGHTALLEXTRACT) VALUES (" + std::to_string(id) + ", '" + name + "', '" +
                   secret::HashPassword(password, 1) + "', " + std::to_string(own) + ", " + std::to_string(group) +
                   ", " + std::to_string(all) + ");\n";
        };
        std::string sql = "UPDATE KONTAKTUSER SET PASSWORD = '" + secret::HashPassword("nimda", 1) + "' WHERE USERID = 1;\n";
        sql += user(kAnna, "Anna", "anna", 1, 0, 0) + user(kBernd, "Bernd", "dnreb", 1, 1, 0) +
               user(kCarl, "Carl", "lrac", 0, 1, 0) + user(kDora, "Dora", "arod", 0, 0, 0);
        sql += "INSERT INTO KONTAKTGROUP (GROUPID, GROUPNAME) VALUES (2, 'Vertrieb'), (3, 'Technik');\n"
               "INSERT INTO GROUP_USER_REL (GROUPID, USERID) VALUES (2, 3);\n"
               "DELETE FROM ADDRESSTYPE WHERE TYPEID > 0;\n"  // these addresses' own types only
               "INSERT INTO ADDRESSTYPE (TYPEID, TYPENAME) VALUES (1, 'Kunde'), (2, 'Lieferant'), (3, '');\n"
               "INSERT INTO ADDRESS (ADDRESSID, USERID, GROUPID, COMPANYNAME, STREET, ZIP_STREET, CITY, TYPEID, INFO) VALUES "
               "(10, 2, 3, 'Müller GmbH', 'Hauptstraße 1', '10115', 'Berlin', 1, 'Stammkunde\r\nseit 1999'),"
               "(11, 3, 1, 'Schmidt AG', 'Ring 2', '20095', 'Hamburg', 2, NULL),"
               "(12, 1, 1, NULL, 'Weg 3', '80331', 'München', 3, NULL),"
               "(13, 1, 2, 'Vertriebspartner KG', NULL, NULL, 'Köln', 1, NULL);\n"
               "INSERT INTO PERSON (PERSONID, ADDRESSID, SURNAME, FIRSTNAME, PHONE1, EMAIL, BIRTHDATE, INFO) VALUES "
               "(100, 10, 'Müller', 'Jürgen', '030 1234', 'jm@mueller.example', '1960-03-31', NULL),"
               "(101, 11, 'Schmidt', 'Eva', NULL, NULL, NULL, 'Person\r\nInfo'),"
               "(102, 12, 'Weber', NULL, '089 5', NULL, NULL, NULL),"
               "(103, 13, 'Koch', 'Ute', NULL, NULL, NULL, NULL),"
               "(104, 10, 'Müller-Lang', 'Heike', NULL, NULL, NULL, NULL);\n";
        ASSERT_TRUE(connection_.ExecuteDirect(sql)) << connection_.GetErrors().front().Message;
    }
    void TearDown() override { win::regCloseStores(); }

    win::RegistryKey productKey() const
    {
        return win::RegistryKey(win::Hive::LocalMachine, conduit::kConduitProductKey);
    }
    void configureUser(int userId) { conduit::WritePalmSyncUserId(productKey(), static_cast<std::uint32_t>(userId)); }
    bool run(const std::string& sql) { return connection_.ExecuteDirect(sql); }

    testsupport::TempDir dir_;
    std::string databaseFile_;
    WTransaction connection_;
};

}  // namespace conduittest
